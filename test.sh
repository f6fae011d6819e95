#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test.
# KOV_SANITIZE=1 ./test.sh builds into build-asan/ with ASan+UBSan instead.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
if [ "${KOV_SANITIZE:-0}" = "1" ]; then
  BUILD=build-asan; EXTRA=(-DKOV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKOV_BUILD_BENCH=OFF)
else
  BUILD=build; EXTRA=()
fi
cmake -S . -B "$BUILD" -G Ninja "${EXTRA[@]}"
cmake --build "$BUILD" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
