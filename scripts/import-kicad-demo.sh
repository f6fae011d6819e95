#!/usr/bin/env bash
# Imports every KiCad 6 symbol and footprint library of Debian's kicad-symbols
# and kicad-footprints (installed when missing) into the workspace build/kicad,
# then checks every library written. Open the explorer on it with
#   build/bin/kovhost --workspace build/kicad
#   import-kicad-demo.sh [WORKSPACE]   (default build/kicad; replaced when it exists)
set -euo pipefail
cd "$(dirname "$0")/.."
WS="${1:-build/kicad}"
KICAD=/usr/share/kicad

./scripts/deps.sh kicad-symbols kicad-footprints

if [ ! -x build/bin/kovlib ]; then
  ./scripts/deps.sh
  cmake -S . -B build -G Ninja
  cmake --build build -j"$(nproc)" --target kovlib kovhost
fi

rm -rf "$WS"
status=0
build/bin/kovlib import-kicad --workspace "$WS" --add-to-search "$KICAD/symbols" "$KICAD/footprints" || status=$?

echo "Checking every library of $WS/LIB ..."
mapfile -d '' libs < <(find "$WS/LIB" -maxdepth 1 -type f \( -name '*.PART' -o -name '*.SYMBOL' -o -name '*.PACKAGE' -o -name '*.PADSTACK' \) -print0 | sort -z)
if ! build/bin/kovlib check "${libs[@]}" > "$WS/check.txt"; then
  echo "kovlib check found faults: see $WS/check.txt" >&2
  status=1
else
  echo "${#libs[@]} libraries pass kovlib check."
fi
echo "Open the explorer on it: build/bin/kovhost --workspace $WS"
exit "$status"
