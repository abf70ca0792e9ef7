#!/usr/bin/env bash
# Photographs the real program's window on a virtual X display (Xvfb):
#
#   scripts/real-window-shot.sh <program> <out.png> [program folder to copy] [seconds]
#
# The program runs with HOME set to a fresh temporary folder; a program folder
# given (for example a scenario's data/<name>/Documents/Brisquel) is copied
# into its Documents first. The whole screen (1024 x 768) is dumped after the
# given seconds (4 by default) and converted with xwd2png.py.
#
# SHOT_SCREEN=WxH sets another screen size; SHOT_XFT_DPI=192 sets the X
# resource Xft.dpi before the program starts, as a desktop at 200 % does
# (with xrdb when it is installed, else by writing the root window's
# RESOURCE_MANAGER property with xprop, which is what xrdb does; the server
# is kept from resetting, which would clear it, when that client ends).
set -euo pipefail
screen=${SHOT_SCREEN:-1024x768}
xftdpi=${SHOT_XFT_DPI:-}
program=$(realpath "$1")
out=$2
seed=${3:-}
wait=${4:-4}
here=$(dirname "$(realpath "$0")")
home=$(mktemp -d /tmp/brisquel_xshot_XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents"
if [ -n "$seed" ]; then
  cp -r "$seed" "$home/Documents/Brisquel"
  rm -f "$home/Documents/Brisquel/Brisquel.lock"
fi
dump="$home/screen.xwd"
xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" bash -c '
  if [ -n "$5" ]; then
    if command -v xrdb >/dev/null; then
      echo "Xft.dpi: $5" | xrdb -merge
    else
      xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$5"
    fi
  fi
  HOME="$1" "$2" >/dev/null 2>&1 &
  pid=$!
  sleep "$3"
  xwd -root -silent > "$4"
  kill $pid
  wait $pid 2>/dev/null || true
' _ "$home" "$program" "$wait" "$dump" "$xftdpi"
python3 "$here/xwd2png.py" "$dump" "$out"
echo "wrote $out"
