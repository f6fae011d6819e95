#!/usr/bin/env bash
# Installs what is missing, builds into build/, creates the sample workspace
# under build/sample and shows what it holds.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j"$(nproc)"
rm -rf build/sample
build/bin/kovlib sample build/sample
echo
echo "Libraries in build/sample/LIB:"
for f in build/sample/LIB/*; do
  case "$f" in
    *.PART|*.SYMBOL|*.PACKAGE|*.PADSTACK) echo "  $(basename "$f"): $(build/bin/kovlib list "$f" --per-page 0 | head -n 1)";;
  esac
done
build/bin/kovlib check build/sample/LIB/*.PART build/sample/LIB/*.SYMBOL build/sample/LIB/*.PACKAGE build/sample/LIB/*.PADSTACK
echo
echo "First page of the large element library:"
build/bin/kovlib list build/sample/LIB/BULK.PART --page 1 --per-page 10
