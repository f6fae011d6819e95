#!/usr/bin/env bash
# Fails when a file under src/ includes a header from a folder above its own,
# so that the layers cannot decay:
#   ui -> explorer -> subsystems -> host -> controls, support -> kernel
# A subsystem may use another only where the table below says so.
#   check_layers.sh [SOURCE_ROOT]   check the tree (default: this repository)
#   check_layers.sh --self-test     check that the check catches an upward include
set -euo pipefail

# What each folder may include besides itself ("kovexplr" is the public header
# folder, which holds the kernel interface that hosts pass in).
allowed() {
  case "$1" in
    kernel)   echo "kovexplr" ;;
    support)  echo "kernel" ;;
    controls) echo "kernel" ;;
    # KiCad libraries mapped to library objects, for kovlib's import.
    kicad)    echo "support kernel" ;;
    host)     echo "controls support kernel kovexplr" ;;
    catalogue|dialogs|preview|partsdb)
              echo "host controls support kernel kovexplr" ;;
    # The transfer, delete and rename list and select through the catalogue.
    maintenance)
              echo "catalogue partsdb host controls support kernel kovexplr" ;;
    explorer) echo "catalogue dialogs maintenance partsdb preview host controls support kernel kovexplr" ;;
    ui)       echo "explorer catalogue dialogs maintenance partsdb preview host controls support kernel kovexplr" ;;
    *)        echo "?" ;;
  esac
}

check_tree() {
  local root="$1" failures=0 file folder target line
  local known=" kernel support kicad controls host catalogue dialogs maintenance partsdb preview explorer ui kovexplr "
  while IFS= read -r file; do
    folder="${file#"$root"/src/}"
    folder="${folder%%/*}"
    local ok
    ok=" $(allowed "$folder") "
    if [ "$ok" = " ? " ]; then
      echo "$file: folder src/$folder has no place in the layers" >&2
      failures=$((failures + 1))
      continue
    fi
    while IFS= read -r line; do
      target="${line#*#include \"}"
      target="${target%%/*}"
      [ "$target" = "$folder" ] && continue
      case "$known" in *" $target "*) ;; *) continue ;; esac
      case "$ok" in
        *" $target "*) ;;
        *) echo "$file: includes $target/ from src/$folder: ${line#*#include }" >&2
           failures=$((failures + 1)) ;;
      esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"/]+/' "$file" | sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+/#include /' || true)
  done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
  # The public headers stand alone.
  while IFS= read -r file; do
    if grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" | grep -qv '"kovexplr/'; then
      echo "$file: a public header includes a private one" >&2
      failures=$((failures + 1))
    fi
  done < <(find "$root/include" -type f -name '*.h' 2>/dev/null | sort)
  [ "$failures" -eq 0 ]
}

self_test() {
  local tmp
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' RETURN
  mkdir -p "$tmp/src/host" "$tmp/src/catalogue" "$tmp/include/kovexplr"
  printf '#include "host/Services.h"\n#include "controls/Form.h"\n' > "$tmp/src/catalogue/Good.cpp"
  printf '#include "kernel/Kernel.h"\n' > "$tmp/src/host/Good.h"
  check_tree "$tmp" 2>/dev/null || { echo "self-test: a clean tree was refused" >&2; return 1; }
  printf '#include "catalogue/ExplorerTree.h"\n' > "$tmp/src/host/Bad.cpp"
  if check_tree "$tmp" 2>/dev/null; then echo "self-test: an upward include was accepted" >&2; return 1; fi
  rm "$tmp/src/host/Bad.cpp"
  printf '#include "dialogs/frmOptions.h"\n' > "$tmp/src/catalogue/Bad.cpp"
  if check_tree "$tmp" 2>/dev/null; then echo "self-test: one subsystem including another was accepted" >&2; return 1; fi
  rm "$tmp/src/catalogue/Bad.cpp"
  printf '#include "host/Desktop.h"\n' > "$tmp/include/kovexplr/Bad.h"
  if check_tree "$tmp" 2>/dev/null; then echo "self-test: a public header with a private include was accepted" >&2; return 1; fi
  echo "self-test passed"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
else
  root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
  check_tree "$root" && echo "layers OK"
fi
