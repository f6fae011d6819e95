#!/usr/bin/env bash
# Installs what is missing, builds into build/, makes the sample workspace
# build/sample when it does not exist, and starts the host with the Library
# Explorer on it. Without a display the explorer runs a short script headless
# and leaves a picture of its window in build/explorer.png.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j"$(nproc)"
if [ ! -f build/sample/suite.ini ]; then
  build/bin/kovlib sample build/sample
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: running the explorer headless with a short script."
  demo="$(mktemp)"
  trap 'rm -f "$demo"' EXIT
  printf '%s\n' "dump" "screenshot build/explorer.png" "send KOVEXPLR,EX" > "$demo"
  build/bin/kovhost --workspace build/sample --script "$demo"
  exit 0
fi
exec build/bin/kovhost --workspace build/sample
