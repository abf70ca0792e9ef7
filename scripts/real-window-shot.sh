#!/usr/bin/env bash
# Photographs the real program's window on a virtual X display (Xvfb):
#
#   scripts/real-window-shot.sh <program> <out.png> [program folder to copy] [seconds]
#
# The program runs with HOME set to a fresh temporary folder; a program folder
# given (for example a scenario's data/<name>/Documents/Brisquel) is copied
# into its Documents first. The whole screen (1024 x 768) is dumped after the
# given seconds (4 by default) and converted with xwd2png.py.
set -euo pipefail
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
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  HOME="$1" "$2" >/dev/null 2>&1 &
  pid=$!
  sleep "$3"
  xwd -root -silent > "$4"
  kill $pid
  wait $pid 2>/dev/null || true
' _ "$home" "$program" "$wait" "$dump"
python3 "$here/xwd2png.py" "$dump" "$out"
echo "wrote $out"
