#!/usr/bin/env bash
# Installs the Debian packages Brisquel needs to build, run and test.
set -euo pipefail
pkgs=(build-essential cmake pkg-config clang libclang-rt-dev
      libsdl2-dev libxcb1-dev libxcb-randr0-dev libx11-dev libfreetype-dev libfontconfig-dev libpng-dev fonts-dejavu-core
      libgtest-dev libgmock-dev googletest
      libpalm-pdb-perl libpalm-perl xvfb xauth x11-apps x11-utils python3
      desktop-file-utils   # desktop-file-validate for the install test
      libsqlite3-dev)   # the SQLite comparison of bench/interchange only
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The USDA SR24 food table for the food starter database: the data file of
# the Debian package cronometer, taken from the package without installing
# it or running anything of it. Failure is not an error: the build then ships
# no food starter database.
usda_dir="$(cd "$(dirname "$0")/.." && pwd)/.cache/usda"
if [ ! -s "$usda_dir/usda_sr24.jar" ]; then
  (
    set +e
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    cd "$work" || exit 0
    if apt-get download cronometer >/dev/null 2>&1 || { $sudo apt-get update >/dev/null 2>&1 && apt-get download cronometer >/dev/null 2>&1; }; then
      deb="$(ls cronometer_*.deb 2>/dev/null | head -n 1)"
      if [ -n "$deb" ] && dpkg-deb -x "$deb" x && [ -s x/usr/share/cronometer/usda_sr24.jar ]; then
        mkdir -p "$usda_dir"
        cp x/usr/share/cronometer/usda_sr24.jar "$usda_dir/usda_sr24.jar.part" &&
          mv "$usda_dir/usda_sr24.jar.part" "$usda_dir/usda_sr24.jar"
        dpkg-deb -f "$deb" Package Version > "$usda_dir/source.txt"
        echo "USDA SR24 food table taken from $deb"
      fi
    fi
    [ -s "$usda_dir/usda_sr24.jar" ] || echo "note: could not fetch the USDA food table; no food starter database will be built" >&2
  )
fi
