#!/usr/bin/env bash
# The project's goal benchmarks: each measures a whole-process ratio and holds
# it against the largest ratio the goal allows (its floor).
#
#   bench/goals.sh
#
# Prints a table: goal | floor | measured ratio | met. Exits 1 when a goal is
# not met or its benchmark failed. Environment as for the scripts it runs:
# BUILD (build folder, default "build"), R (repetitions), TMPDIR.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
export BUILD=${BUILD:-build}

rows=()
failed=0

# goal TEXT FLOOR COMMAND...: COMMAND prints the measured ratio as its last line.
goal() {
  local text=$1 floor=$2 ratio met
  shift 2
  ratio=$("$@" | tail -n 1)
  if [[ ! "$ratio" =~ ^[0-9]+(\.[0-9]+)?$ ]]; then
    ratio="failed"
    met="no"
  else
    met=$(awk -v r="$ratio" -v f="$floor" 'BEGIN { print (r <= f) ? "yes" : "no" }')
  fi
  [[ "$met" == yes ]] || failed=1
  rows+=("$text|<= ${floor}x|$ratio|$met")
}

goal "kovlib list --workspace, 10 MB suite.ini vs the sample's" 1.5 "$here/profile-list.sh" --ratio

printf '%s\n' "goal|floor|measured ratio|met" "${rows[@]}" | awk -F'|' '
  { for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } rows = NR }
  END {
    for (r = 1; r <= rows; ++r) {
      line = ""
      for (i = 1; i <= 4; ++i) line = line (i > 1 ? " | " : "") sprintf("%-" width[i] "s", cell[r, i])
      print line
      if (r == 1) { line = ""; for (i = 1; i <= 4; ++i) { d = ""; for (k = 0; k < width[i]; ++k) d = d "-"; line = line (i > 1 ? "-|-" : "") d } print line }
    }
  }'
exit "$failed"
