#!/usr/bin/env bash
# The whole KiCad import against the floor of the job, in fresh processes.
#
#   bench/kicad-import.sh [KICAD_FOLDER]   (default /usr/share/kicad)
#
#   baseline   kicad_tokenise SYMBOLS FOOTPRINTS   (read() every file, cut it
#              into tokens, keep nothing)
#   import     kovlib import-kicad --workspace NEW SYMBOLS FOOTPRINTS
#              (into a fresh workspace each time, removed afterwards)
# Both run once untimed first (the page cache warmed alike), then R interleaved
# repetitions, the starting command alternating; no run is dropped. Printed:
# median wall times, the median (min, max) of the per-repetition ratios
# import / baseline, the import's largest max RSS, the largest input file, and
# the max RSS of `kovlib --help` (what the program costs before it reads a file).
# Skipped with a message when the KiCad libraries are not installed
# (scripts/import-kicad-demo.sh installs them).
#
# Environment: BUILD (default "build"), R (default 5), TMPDIR.
set -euo pipefail

BUILD=${BUILD:-build}
R=${R:-5}
KICAD=${1:-/usr/share/kicad}
KOVLIB="$BUILD/bin/kovlib"
TOKENISE="$BUILD/bin/kicad_tokenise"
TIME=/usr/bin/time

if [[ ! -d "$KICAD/symbols" || ! -d "$KICAD/footprints" ]]; then
  echo "kicad-import.sh: skipped: no KiCad libraries in $KICAD (apt-get install kicad-symbols kicad-footprints)"
  exit 0
fi
for b in "$KOVLIB" "$TOKENISE" "$TIME"; do
  [[ -x "$b" ]] || { echo "kicad-import.sh: $b is missing (set BUILD; apt-get install time)" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/kov-kicad-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

now_us() { local t=${EPOCHREALTIME/[.,]/}; echo "$t"; }

# run NAME: one run under /usr/bin/time; sets elapsed (µs) and rss (KiB).
run() {
  local start end
  start=$(now_us)
  case "$1" in
    baseline) "$TIME" -f %M -o "$work/rss" "$TOKENISE" "$KICAD/symbols" "$KICAD/footprints" > "$work/tokens" ;;
    import)
      rm -rf "$work/ws"
      "$TIME" -f %M -o "$work/rss" "$KOVLIB" import-kicad --workspace "$work/ws" "$KICAD/symbols" \
        "$KICAD/footprints" > "$work/import.txt" || { echo "import failed (see below)" >&2; tail "$work/import.txt" >&2; }
      ;;
  esac
  end=$(now_us)
  elapsed=$((end - start))
  rss=$(tail -n 1 "$work/rss")
}

run baseline
run import
echo "baseline: $(cat "$work/tokens")"
echo "import:   $(grep -E '^(Imported|Files refused)' "$work/import.txt" | tr '\n' ' ')"

declare -a base imp ratios
maxrss=0
for ((i = 0; i < R; i++)); do
  if ((i % 2 == 0)); then order=(baseline import); else order=(import baseline); fi
  for name in "${order[@]}"; do
    run "$name"
    if [[ $name == baseline ]]; then b=$elapsed; else c=$elapsed; ((rss > maxrss)) && maxrss=$rss; fi
  done
  base+=("$b"); imp+=("$c")
  ratios+=("$(awk -v c="$c" -v b="$b" 'BEGIN { printf "%.3f", c / b }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest=$(sed -E 's/.*largest file ([0-9]+) bytes.*/\1/' "$work/tokens")
"$TIME" -f %M -o "$work/rss" "$KOVLIB" --help > /dev/null
idle=$(tail -n 1 "$work/rss")
printf 'baseline median %.2f s, import median %.2f s, R=%d\n' "$(median "${base[@]}" | awk '{ print $1 / 1e6 }')" \
  "$(median "${imp[@]}" | awk '{ print $1 / 1e6 }')" "$R"
echo "ratio import/baseline: median $(median "${ratios[@]}") (min $(printf '%s\n' "${ratios[@]}" | sort -g | head -1), max $(printf '%s\n' "${ratios[@]}" | sort -g | tail -1))"
awk -v m="$maxrss" -v l="$largest" -v i="$idle" 'BEGIN {
  printf "import max RSS %.1f MB; largest input file %.1f MB; ratio %.2f (kovlib --help alone %.1f MB; above it %.2f)\n",
         m / 1024, l / 1048576, m * 1024 / l, i / 1024, (m - i) * 1024 / l }'
