#!/usr/bin/env bash
# Installs the build folder into a temporary prefix and checks what is there:
#
#   install_test.sh <build folder> food|nofood
#
# food: the build made the food starter database, so it must be installed too.
set -uo pipefail
build=$1
food=$2
work=$(mktemp -d /tmp/brisquel_install_XXXXXX)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
prefix=$work/prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

# The program, byte for byte as built: its appended resource archive intact.
[ -x "$prefix/bin/brisquel" ] || fail "bin/brisquel is missing or not executable"
cmp -s "$build/brisquel" "$prefix/bin/brisquel" || fail "bin/brisquel differs from the built program"

# The desktop entry: valid without any remark, and naming the program and its icon.
entry=$prefix/share/applications/brisquel.desktop
if [ -f "$entry" ]; then
  remarks=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
  [ -z "$remarks" ] || fail "desktop-file-validate: $remarks"
  for line in 'Type=Application' 'Name=Brisquel' 'Exec=brisquel' 'Icon=brisquel' 'Terminal=false'; do
    grep -qx "$line" "$entry" || fail "the desktop entry lacks $line"
  done
  grep -q '^Comment=.' "$entry" || fail "the desktop entry has no comment"
  grep -q '^Categories=.*Sports;' "$entry" || fail "the desktop entry is not filed under Sports"
else
  fail "share/applications/brisquel.desktop is missing"
fi

# The icon: PNGs of the theme's sizes (the size read from the file) and the SVG.
for px in 48 128 256; do
  png=$prefix/share/icons/hicolor/${px}x${px}/apps/brisquel.png
  size=$(python3 - "$png" <<'PY' 2>/dev/null
import struct, sys
with open(sys.argv[1], 'rb') as f:
    head = f.read(24)
if head[:8] != b'\x89PNG\r\n\x1a\n' or head[12:16] != b'IHDR':
    sys.exit(1)
print('%dx%d' % struct.unpack('>II', head[16:24]))
PY
)
  [ "$size" = "${px}x${px}" ] || fail "icon $png is not a ${px}x${px} PNG (${size:-unreadable})"
done
svg=$prefix/share/icons/hicolor/scalable/apps/brisquel.svg
python3 -c 'import sys, xml.etree.ElementTree as E; sys.exit(E.parse(sys.argv[1]).getroot().tag != "{http://www.w3.org/2000/svg}svg")' "$svg" 2>/dev/null ||
  fail "scalable/apps/brisquel.svg is not an SVG picture"

# The man page.
man=$prefix/share/man/man1/brisquel.1
head -n 1 "$man" 2>/dev/null | grep -q '^\.TH BRISQUEL 1' || fail "share/man/man1/brisquel.1 is missing or has no title line"

# The user guide and every picture it shows, where Help's "Manual" looks for them.
doc=$prefix/share/doc/brisquel
src=$(dirname "$0")/../../docs
cmp -s "$src/guide.md" "$doc/guide.md" || fail "share/doc/brisquel/guide.md is missing or differs from docs/guide.md"
pictures=$(grep -o '](guide/[^)]*\.png)' "$src/guide.md" | sed 's/^](//; s/)$//' | sort -u)
[ -n "$pictures" ] || fail "the guide shows no pictures"
for pic in $pictures; do
  cmp -s "$src/$pic" "$doc/$pic" || fail "share/doc/brisquel/$pic (shown by the guide) is missing or differs"
done
for pic in "$src"/guide/*.png; do
  [ -f "$doc/guide/$(basename "$pic")" ] || fail "share/doc/brisquel/guide/$(basename "$pic") is missing"
done

# The starter databases, as the build made them.
starters="Brisquel_ActiItems"
[ "$food" = food ] && starters="Brisquel_FoodItems $starters"
for db in $starters; do
  cmp -s "$build/share/brisquel/$db" "$prefix/share/brisquel/$db" || fail "share/brisquel/$db is missing or differs"
done
[ "$food" = food ] || [ ! -e "$prefix/share/brisquel/Brisquel_FoodItems" ] || fail "a food starter was installed that the build did not make"

# A first start of the installed program (no window system needed) finds
# them beside it: they are copied into a fresh program folder.
home=$work/home
mkdir -p "$home/Documents" "$home/run"
chmod 700 "$home/run"
HOME=$home XDG_RUNTIME_DIR=$home/run SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$prefix/bin/brisquel" > "$work/run.log" 2>&1 &
pid=$!
want=$(for db in $starters; do [ "$db" = Brisquel_FoodItems ] && echo food || echo activities; done)
mark=$home/Documents/Brisquel/Starter_Databases_Brsq
for _ in $(seq 1 60); do
  [ "$(cat "$mark" 2>/dev/null)" = "$want" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
[ "$(cat "$mark" 2>/dev/null)" = "$want" ] || { cat "$work/run.log"; fail "the installed program did not install its starters (marker: $(cat "$mark" 2>/dev/null))"; }
for db in $starters; do
  cmp -s "$prefix/share/brisquel/$db" "$home/Documents/Brisquel/$db" || fail "the first start did not copy $db"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "install tree complete: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
