#!/usr/bin/env bash
# Whole-process timing of a library listing with a large profile against the
# same listing with the sample's own profile.
#
#   bench/profile-list.sh [--ratio]
#
# Two sample workspaces, written once by `kovlib sample` and reused while they
# are there: ${TMPDIR:-/tmp}/kov-bench-profile-sample keeps the sample's own
# suite.ini; ${TMPDIR:-/tmp}/kov-bench-profile-10mb has a section [BULK] of
# about 110,000 keys appended, which makes its suite.ini 10 MB. The command
#   kovlib list --workspace WS BULK.PART
# runs once untimed in each, then R interleaved repetitions (each repetition
# runs both, the starting one alternating), every run counted. Printed: the
# median wall time of each and the median (min, max) of the per-repetition
# ratios large / sample; with --ratio only the median ratio.
#
# Environment: BUILD (build folder, default "build"; binaries in $BUILD/bin),
# R (repetitions, default 15), TMPDIR. A command that fails stops the script.
set -euo pipefail

BUILD=${BUILD:-build}
R=${R:-15}
KOVLIB="$BUILD/bin/kovlib"
ROOT="${TMPDIR:-/tmp}"
BULK_BYTES=$((10 * 1024 * 1024))

only_ratio=0
case "${1:-}" in
  --ratio) only_ratio=1 ;;
  "") ;;
  *)
    echo "usage: bench/profile-list.sh [--ratio]" >&2
    exit 2
    ;;
esac
if [[ ! -x "$KOVLIB" ]]; then
  echo "profile-list.sh: no $KOVLIB (set BUILD to the build folder)" >&2
  exit 2
fi
if ! [[ "$R" =~ ^[1-9][0-9]*$ ]]; then
  echo "profile-list.sh: R must be a positive number" >&2
  exit 2
fi

small="$ROOT/kov-bench-profile-sample"
large="$ROOT/kov-bench-profile-10mb"

# Writes the sample workspace $1 unless it is there.
sample() {
  [[ -f "$1/suite.ini" && -f "$1/LIB/BULK.PART" ]] && return 0
  local force=()
  [[ -d "$1" ]] && force=(--force)
  echo "writing the sample workspace $1" >&2
  "$KOVLIB" sample "$1" "${force[@]}" >/dev/null
}

sample "$small"
if [[ ! -f "$large/suite.ini" ]] || (($(stat -c %s "$large/suite.ini") < BULK_BYTES)) ||
  ! grep -q '^\[BULK\]' "$large/suite.ini"; then
  rm -f "$large/suite.ini"
  sample "$large"
  # Lines of 95 bytes up to 10 MB.
  awk -v bytes="$BULK_BYTES" -v have="$(stat -c %s "$large/suite.ini")" 'BEGIN {
    print ""; print "[BULK]"
    for (i = 1; have < bytes; ++i) {
      line = sprintf("Key%07d=Value of bulk key %07d, padding the line of this profile section to a round size.", i, i)
      print line; have += length(line) + 1
    }
  }' >>"$large/suite.ini"
  # A profile changed within the last two seconds is read again at every
  # lookup, since file times are too coarse to show a change in the same tick.
  sleep 2
fi

# Microseconds since the epoch, from bash's own clock (no process started).
now_us() {
  local t=${EPOCHREALTIME/[.,]/}
  echo "$t"
}

run() { "$KOVLIB" list --workspace "$1" BULK.PART >/dev/null; }

for ws in "$small" "$large"; do
  if ! run "$ws"; then
    echo "profile-list.sh: kovlib list failed on $ws" >&2
    exit 1
  fi
done

runs=$(mktemp "$ROOT/kov-bench-profile.XXXXXX")
trap 'rm -f "$runs"' EXIT
for ((rep = 0; rep < R; ++rep)); do
  order=("$small" "$large")
  ((rep % 2)) && order=("$large" "$small")
  for ws in "${order[@]}"; do
    start=$(now_us)
    if ! run "$ws"; then
      echo "profile-list.sh: kovlib list failed on $ws" >&2
      exit 1
    fi
    end=$(now_us)
    kind=0
    [[ "$ws" == "$large" ]] && kind=1
    echo "$rep $kind $((end - start))" >>"$runs"
  done
done

awk -v only="$only_ratio" -v bytes="$(stat -c %s "$large/suite.ini")" '
  function median(a, m,   i, j, t) {  # sorts a[1..m] in place
    for (i = 2; i <= m; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t }
    return (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
  }
  { wall[$1, $2] = $3; if ($1 + 1 > reps) reps = $1 + 1 }
  END {
    lo = ""; hi = ""
    for (r = 0; r < reps; ++r) {
      s[r + 1] = wall[r, 0]; l[r + 1] = wall[r, 1]; q[r + 1] = wall[r, 1] / wall[r, 0]
      if (lo == "" || q[r + 1] < lo) lo = q[r + 1]
      if (hi == "" || q[r + 1] > hi) hi = q[r + 1]
    }
    ratio = median(q, reps)
    if (only) { printf "%.2f\n", ratio; exit }
    printf "kovlib list --workspace WS BULK.PART, R=%d\n", reps
    printf "  %-26s %10s\n", "suite.ini", "median ms"
    printf "  %-26s %10.2f\n", "sample", median(s, reps) / 1000
    printf "  %-26s %10.2f\n", sprintf("10 MB (%d bytes)", bytes), median(l, reps) / 1000
    printf "  ratio 10 MB / sample: median %.2f (min %.2f, max %.2f)\n", ratio, lo, hi
  }' "$runs"
