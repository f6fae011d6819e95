#!/usr/bin/env bash
# Runs the libFuzzer harnesses: scripts/fuzz.sh [target|all] [seconds per target]
# Targets: library, profile, design, command. Builds with clang into build-fuzz/
# (ASan+UBSan), seeds each corpus from a `kovlib sample` workspace the first
# time, and keeps what a run finds under build-fuzz/artifacts/<target>/.
# An input that found a fault belongs under fuzz/regressions/<target>/, where
# ./test.sh replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
TARGET=${1:-all}
SECONDS_EACH=${2:-60}
ALL=(library profile design command)
if [ "$TARGET" = all ]; then TARGETS=("${ALL[@]}"); else TARGETS=("$TARGET"); fi
for t in "${TARGETS[@]}"; do
  case " ${ALL[*]} " in *" $t "*) ;; *) echo "unknown target $t (${ALL[*]})" >&2; exit 2 ;; esac
done
command -v clang++ >/dev/null || { echo "clang++ is needed: apt-get install clang" >&2; exit 1; }

BUILD=build-fuzz
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKOV_BUILD_FUZZ=ON -DKOV_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target kovlib $(printf 'fuzz_%s ' "${TARGETS[@]}")

# Seeds: the sample's libraries, profile and design, and the kept command strings.
SAMPLE="$BUILD/corpus/sample"
if [ ! -d "$SAMPLE" ]; then
  "$BUILD/bin/kovlib" sample "$SAMPLE" --elements 200 >/dev/null
fi
seed() {
  local t=$1 dir="$BUILD/corpus/$1"
  [ -d "$dir" ] && return
  mkdir -p "$dir"
  case $t in
    library) cp "$SAMPLE"/LIB/*.PART "$SAMPLE"/LIB/*.SYMBOL "$SAMPLE"/LIB/*.PACKAGE "$SAMPLE"/LIB/*.PADSTACK "$dir"/ ;;
    profile)
      { cat "$SAMPLE/suite.ini"; printf '\0Tavro2K\nLibDir\n/lib'; } >"$dir/suite-write"
      { cat "$SAMPLE/suite.ini"; printf '\0Explorer General Options\nNumber\n 3'; } >"$dir/suite-quoted" ;;
    design) cp "$SAMPLE/design.json" "$dir"/ ;;
    command) cp fuzz/seeds/command/* "$dir"/ ;;
  esac
}

for t in "${TARGETS[@]}"; do
  seed "$t"
  mkdir -p "$BUILD/artifacts/$t"
  echo "== fuzz_$t for ${SECONDS_EACH}s"
  # The kept inputs join the corpus; a target without any has no folder in a clone.
  kept=()
  [ -d "fuzz/regressions/$t" ] && kept=("fuzz/regressions/$t")
  set +e
  "$BUILD/bin/fuzz_$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -timeout=30 \
    -artifact_prefix="$BUILD/artifacts/$t/" "$BUILD/corpus/$t" "${kept[@]}" 2>&1 | tail -n 25
  rc=${PIPESTATUS[0]}
  set -e
  if [ "$rc" -ne 0 ]; then
    echo "fuzz_$t found a fault: see $BUILD/artifacts/$t/ (keep the input under fuzz/regressions/$t/ once fixed)" >&2
    exit "$rc"
  fi
done
