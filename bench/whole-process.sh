#!/usr/bin/env bash
# Whole-process timing of a library listing against a plain read of the same file.
#
#   bench/whole-process.sh [N...]          (default: 10000 100000 1000000)
#
# For each N it uses the sample workspace ${TMPDIR:-/tmp}/kov-bench-N, written
# once by `kovlib sample DIR --elements N` and reused while its bulk library
# LIB/BULK.PART is there. Then it times, in fresh processes:
#   baseline   cat LIB/BULK.PART > /dev/null     (plain sequential read)
#   ws-p1      kovlib list --workspace WS BULK.PART --page 1
#   ws-p1000   kovlib list --workspace WS BULK.PART --page 1000
#              (the explorer's first click on the library in a fresh process,
#              through the catalogue's own listers)
#   plain-p1000 kovlib list WS/LIB/BULK.PART --page 1000
# Every command runs once untimed first (the page cache warmed alike for all),
# then R interleaved repetitions (each repetition runs every command once, the
# starting command rotating), every run counted: none is dropped. Each command
# runs under /usr/bin/time for its peak memory; the wall time is taken around
# that, so the baseline carries the same wrapper. Printed per command: the
# median wall time, the largest max RSS, and for the candidates the median
# (min, max) of the per-repetition ratios candidate / baseline.
#
# Environment: BUILD (build folder, default "build"; binaries in $BUILD/bin),
# R (repetitions, default 15), TMPDIR. A command that fails stops the script.
set -euo pipefail

BUILD=${BUILD:-build}
R=${R:-15}
KOVLIB="$BUILD/bin/kovlib"
ROOT="${TMPDIR:-/tmp}"
TIME=/usr/bin/time

if [[ ! -x "$KOVLIB" ]]; then
  echo "whole-process.sh: no $KOVLIB (set BUILD to the build folder)" >&2
  exit 2
fi
if [[ ! -x "$TIME" ]]; then
  echo "whole-process.sh: $TIME is needed for the peak memory" >&2
  exit 2
fi
if ! [[ "$R" =~ ^[1-9][0-9]*$ ]]; then
  echo "whole-process.sh: R must be a positive number" >&2
  exit 2
fi
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(10000 100000 1000000)

work=$(mktemp -d "$ROOT/kov-bench-run.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Microseconds since the epoch, from bash's own clock (no process started).
now_us() {
  local t=${EPOCHREALTIME/[.,]/}
  echo "$t"
}

names=(baseline ws-p1 ws-p1000 plain-p1000)

# Runs command number $1 for workspace $2 under /usr/bin/time; output discarded.
run_cmd() {
  local ws=$2 mem=$3
  case $1 in
    0) "$TIME" -f %M -o "$mem" cat "$ws/LIB/BULK.PART" >/dev/null ;;
    1) "$TIME" -f %M -o "$mem" "$KOVLIB" list --workspace "$ws" BULK.PART --page 1 >/dev/null ;;
    2) "$TIME" -f %M -o "$mem" "$KOVLIB" list --workspace "$ws" BULK.PART --page 1000 >/dev/null ;;
    3) "$TIME" -f %M -o "$mem" "$KOVLIB" list "$ws/LIB/BULK.PART" --page 1000 >/dev/null ;;
  esac
}

for n in "${sizes[@]}"; do
  if ! [[ "$n" =~ ^[0-9]+$ ]]; then
    echo "whole-process.sh: $n is no element count" >&2
    exit 2
  fi
  ws="$ROOT/kov-bench-$n"
  if [[ ! -f "$ws/LIB/BULK.PART" || ! -f "$ws/suite.ini" ]]; then
    force=()
    [[ -d "$ws" ]] && force=(--force)
    echo "writing the sample workspace $ws ($n elements)" >&2
    "$KOVLIB" sample "$ws" --elements "$n" "${force[@]}" >/dev/null
  fi
  bytes=$(stat -c %s "$ws/LIB/BULK.PART")

  # The untimed first run of each command.
  for c in 0 1 2 3; do
    if ! run_cmd "$c" "$ws" "$work/mem"; then
      echo "whole-process.sh: ${names[$c]} failed on $ws" >&2
      exit 1
    fi
  done

  : >"$work/runs"
  for ((rep = 0; rep < R; ++rep)); do
    for ((k = 0; k < 4; ++k)); do
      c=$(((rep + k) % 4))
      start=$(now_us)
      if ! run_cmd "$c" "$ws" "$work/mem"; then
        echo "whole-process.sh: ${names[$c]} failed on $ws" >&2
        exit 1
      fi
      end=$(now_us)
      echo "$rep $c $((end - start)) $(tail -n 1 "$work/mem")" >>"$work/runs"
    done
  done

  echo "N=$n  BULK.PART $bytes bytes  R=$R  ($ws)"
  awk -v names="${names[*]}" '
    function median(a, m,   i, j, t) {  # sorts a[1..m] in place
      for (i = 2; i <= m; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t }
      return (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    { wall[$1, $2] = $3; if ($4 > rss[$2]) rss[$2] = $4; if ($1 + 1 > reps) reps = $1 + 1 }
    END {
      split(names, name, " ")
      printf "  %-12s %12s %12s   %s\n", "command", "median ms", "max RSS KB", "ratio to baseline: median (min, max)"
      for (c = 0; c < 4; ++c) {
        for (r = 0; r < reps; ++r) w[r + 1] = wall[r, c]
        mw = median(w, reps)
        line = sprintf("  %-12s %12.2f %12d", name[c + 1], mw / 1000, rss[c])
        if (c > 0) {
          lo = ""; hi = ""
          for (r = 0; r < reps; ++r) {
            q[r + 1] = wall[r, c] / wall[r, 0]
            if (lo == "" || q[r + 1] < lo) lo = q[r + 1]
            if (hi == "" || q[r + 1] > hi) hi = q[r + 1]
          }
          line = line sprintf("   %.2f (%.2f, %.2f)", median(q, reps), lo, hi)
        }
        print line
      }
    }' "$work/runs"
done
