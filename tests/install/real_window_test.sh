#!/usr/bin/env bash
# Runs the built program in a real window on a virtual X display (Xvfb) and
# checks the window the user gets: one window, mapped once at its saved place
# and size, with the main form drawn; a resize by the user reaches the
# program (the form is laid out again over the new part, and the new size is
# saved); the window manager's close ends the program, which saves its place.
# A second start on a desktop at 200 % (Xft.dpi 192) opens at twice the size.
# A key pressed the moment the window appears is not lost. Started by a
# launcher with startup notification, the window carries the launch's id and
# the launch is ended once it is up.
#
#   real_window_test.sh <program> <brisquel_xwatch> <brisquel_scenario>
set -uo pipefail
program=$1
watch=$2
scenario=$3
here=$(cd "$(dirname "$0")" && pwd)
xwd2png=$here/../../scripts/xwd2png.py
for tool in xvfb-run xwd xprop python3; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
work=$(mktemp -d /tmp/brisquel_realwindow_XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A data folder with one food, so that the main screen comes up without an alert.
printf 'fooditem 1 "Apple" 52\nform Main\n' > "$work/seed.scn"
"$scenario" "$work/seed.scn" "$work/seed" "$work/shots" > /dev/null || { echo "FAIL: the seed scenario"; exit 1; }
prepare() {
  rm -rf "$work/home"
  mkdir -p "$work/home/Documents"
  cp -r "$work/seed/Documents/Brisquel" "$work/home/Documents/Brisquel"
  rm -f "$work/home/Documents/Brisquel/Brisquel.lock"
  printf '40 30 760 450 ' > "$work/home/Documents/Brisquel/Window_Preferences_Brsq"
}
prefs=$work/home/Documents/Brisquel/Window_Preferences_Brsq

# run <name> <screen> [Xft.dpi] [watch options]: the program under the watch,
# resized to 900 x 560 once shown (unless other options are given), the
# screen dumped after the resize has been answered, then closed by the window
# manager's close.
run() {
  xvfb-run -a -s "-screen 0 ${2}x24 -noreset" bash -c '
    watch=$1; program=$2; work=$3; name=$4; dpi=$5; options=${7:---resize 900x560}
    [ -z "$dpi" ] || xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"
    HOME=$work/home LSAN_OPTIONS="suppressions=$6/lsan_libraries.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
      "$watch" --settle 3000 $options --hold 1500 --close --timeout 60000 -- "$program" \
      > "$work/$name.txt" 2> "$work/$name.err" &
    pid=$!
    # The dump is taken once the window has been up for the settle time and
    # the resize (half way through it) has been drawn.
    for _ in $(seq 600); do grep -q "^map " "$work/$name.txt" 2>/dev/null && break; sleep 0.1; done
    sleep 3.5
    xwd -root -silent > "$work/$name.xwd"
    wait $pid
  ' _ "$watch" "$program" "$work" "$1" "${3:-}" "$here" "${4:-}"
}
field() { awk -v k="$2" '$1 == k { $1 = ""; sub(/^ /, ""); print }' "$work/$1.txt"; }

# pixels <name> x,y ...: the dumped screen's colours there, as rrggbb.
pixels() {
  local name=$1; shift
  python3 - "$xwd2png" "$work/$name.xwd" "$@" <<'PY'
import importlib.util, sys
spec = importlib.util.spec_from_file_location("xwd2png", sys.argv[1])
xwd = importlib.util.module_from_spec(spec)
spec.loader.exec_module(xwd)
width, height, rows = xwd.read(sys.argv[2])
out = []
for at in sys.argv[3:]:
    x, y = map(int, at.split(","))
    r = rows[y][x * 3: x * 3 + 3]
    out.append(r.hex())
print(" ".join(out))
PY
}

prepare
DESKTOP_STARTUP_ID='launcher/brisquel "1"_TIME42' run plain 1024x768
[ "$(field plain maps)" = "1 unmaps 0 windows 1" ] || fail "windows mapped: $(field plain maps)"
[ "$(field plain geometry)" = "760x450+40+30" ] || fail "first shown as $(field plain geometry), not 760x450+40+30"
[ "$(field plain close-ms | awk '{print $3}')" = 0 ] || fail "after the close: $(field plain close-ms)"
[ "$(cat "$prefs")" = "40 30 900 560 " ] || fail "saved place and size: '$(cat "$prefs")', not '40 30 900 560 '"
# The title bar's left end, a point of the form inside the first size, one
# in the part the resize added, and the screen outside the window.
read -r title inside added outside <<< "$(pixels plain 45,35 400,250 900,570 1000,700)"
[ "$outside" = 000000 ] || fail "the screen outside the window is $outside, not black"
for p in title inside added; do
  [ "${!p}" != 000000 ] || fail "the window shows black at its $p point"
done
[ "$title" != "$inside" ] || fail "the title bar and the form have one colour ($title): nothing was drawn"
[ ! -s "$work/plain.err" ] || fail "stderr: $(cat "$work/plain.err")"
[ "$(field plain startup-id)" = 'launcher/brisquel "1"_TIME42' ] || fail "the window's startup id: $(field plain startup-id)"
[ "$(field plain startup-message)" = 'remove: ID="launcher/brisquel \"1\"_TIME42"' ] ||
  fail "the launch was not ended: '$(field plain startup-message)'"

# At 200 % the saved size (in 100 % units) opens twice as large.
prepare
run scaled 1920x1200 192
[ "$(field scaled geometry)" = "1520x900+40+30" ] || fail "at 200 % first shown as $(field scaled geometry), not 1520x900+40+30"
[ "$(field scaled close-ms | awk '{print $3}')" = 0 ] || fail "at 200 %, after the close: $(field scaled close-ms)"
[ "$(field scaled startup-id)" = none ] || fail "without a launch the window has the startup id $(field scaled startup-id)"

# Tab pressed as the window is mapped (before the window system library has
# started) moves the focus to the first button: its red ring is drawn.
prepare
run key 1024x768 "" "--key-at-map Tab"
read -r ring <<< "$(pixels key 55,226)"
[ "$ring" = ff0000 ] || fail "a Tab at the first frame was lost: the Food button's corner is $ring, not the focus ring's ff0000"
[ "$(field key close-ms | awk '{print $3}')" = 0 ] || fail "with the key, after the close: $(field key close-ms)"

if [ $failures -gt 0 ]; then
  for f in "$work"/*.txt; do echo "== $f"; cat "$f"; done
  exit 1
fi
echo "real window: all checks passed"
