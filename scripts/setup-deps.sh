#!/usr/bin/env bash
# Installs the Debian packages Brisquel needs to build, run and test.
set -euo pipefail
pkgs=(build-essential cmake pkg-config clang libclang-rt-dev
      libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev fonts-dejavu-core
      libgtest-dev libgmock-dev googletest
      libpalm-pdb-perl libpalm-perl xvfb xauth x11-apps python3
      libsqlite3-dev)   # the SQLite comparison of bench/interchange only
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
