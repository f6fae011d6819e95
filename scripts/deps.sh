#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
#   deps.sh [PACKAGE...]   the given packages instead of the build's
set -euo pipefail
PKGS=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      libsqlite3-dev nlohmann-json3-dev libcli11-dev qt6-base-dev)
[ $# -eq 0 ] || PKGS=("$@")
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run as root (apt-get) or install them first." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
