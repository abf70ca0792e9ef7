#!/usr/bin/env bash
# Times the real window on a virtual X display (Xvfb), in one run of the
# display for every figure:
#
#   scripts/first-frame.sh [build folder] [runs]
#
# For each run: the program is started on a data folder whose food database
# exists (so the main screen comes up without an alert) and the time from its
# start to its window being mapped is taken, with the number of windows
# mapped and unmapped on the way (one and none: no flash), the window's place
# and size, and the resident memory (VmRSS) half a second later; then the
# window manager's close is sent and the time to the program's end taken.
# The minimal X client xmessage is timed the same way. At the end: the medians,
# the goals (first frame <= 150 ms, <= 1.5 x xmessage, RSS <= 40 MB), and
# whether the window's place and size were kept across runs. The processor
# time each had used when its window appeared is printed too: on a busy
# machine it shows the program's own cost apart from the waiting.
# Needs xvfb-run and xmessage (apt-get install -y xvfb x11-utils) and the
# build's brisquel, tools/scenario/brisquel_scenario and tools/xwatch/brisquel_xwatch.
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-7}
program=$build/brisquel
watch=$build/tools/xwatch/brisquel_xwatch
scenario=$build/tools/scenario/brisquel_scenario
for f in "$program" "$watch" "$scenario"; do
  [ -x "$f" ] || { echo "missing $f (build first)" >&2; exit 2; }
done
work=$(mktemp -d /tmp/brisquel_firstframe_XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# A data folder with one food, made by the scenario driver.
printf 'fooditem 1 "Apple" 52\nform Main\n' > "$work/seed.scn"
"$scenario" "$work/seed.scn" "$work/seed" "$work/shots" > /dev/null
mkdir -p "$work/home/Documents"
cp -r "$work/seed/Documents/Brisquel" "$work/home/Documents/Brisquel"
rm -f "$work/home/Documents/Brisquel/Brisquel.lock"
# A saved place and size that differ from the defaults.
printf '40 30 760 450 ' > "$work/home/Documents/Brisquel/Window_Preferences_Brsq"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  watch=$1; program=$2; work=$3; runs=$4
  prefs=$work/home/Documents/Brisquel/Window_Preferences_Brsq
  for i in $(seq "$runs"); do
    HOME=$work/home "$watch" --rss 500 --settle 600 --close -- "$program" \
      > "$work/prog$i.txt" 2>> "$work/stderr.txt"
    echo "prefs $(cat "$prefs")" >> "$work/prog$i.txt"
    "$watch" --settle 100 -- xmessage -timeout 5 first frame \
      > "$work/xmsg$i.txt" 2> /dev/null
  done
' _ "$watch" "$program" "$work" "$runs"

python3 - "$work" "$runs" <<'PY'
import statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
def fields(path):
    out = {}
    for line in open(path):
        p = line.split()
        if p and p[0] in ("first-map-ms", "rss-kb", "close-ms", "maps", "geometry", "prefs", "cpu-ms"):
            out[p[0]] = p[1:]
    return out
prog = [fields(f"{work}/prog{i}.txt") for i in range(1, runs + 1)]
xmsg = [fields(f"{work}/xmsg{i}.txt") for i in range(1, runs + 1)]
print("run  brisquel-ms (cpu)  xmessage-ms (cpu)  ratio  rss-MB  windows maps unmaps  geometry        close-ms exit")
for i, (p, x) in enumerate(zip(prog, xmsg), 1):
    b, m = float(p["first-map-ms"][0]), float(x["first-map-ms"][0])
    mp = p["maps"]
    print(f"{i:3}  {b:11.1f} {p['cpu-ms'][0]:>5}  {m:11.1f} {x['cpu-ms'][0]:>5}  {b / m:5.2f}  {int(p['rss-kb'][0]) / 1024:6.1f}  "
          f"{mp[4]:>7} {mp[0]:>4} {mp[2]:>6}  {p['geometry'][0]:15} {p['close-ms'][0]:>8} {p['close-ms'][2]}")
b = statistics.median(float(p["first-map-ms"][0]) for p in prog)
m = statistics.median(float(x["first-map-ms"][0]) for x in xmsg)
cpu = statistics.median(float(p["cpu-ms"][0]) for p in prog)
cpux = statistics.median(float(x["cpu-ms"][0]) for x in xmsg)
rss = statistics.median(int(p["rss-kb"][0]) for p in prog) / 1024
flash = any(p["maps"][0] != "1" or p["maps"][2] != "0" or p["maps"][4] != "1" for p in prog)
kept = all(p["geometry"][0] == "760x450+40+30" for p in prog) and \
    all(p["prefs"] == ["40", "30", "760", "450"] for p in prog)
print(f"median first frame   {b:7.1f} ms   goal <= 150 ms               {'ok' if b <= 150 else 'MISSED'}")
print(f"median xmessage      {m:7.1f} ms   brisquel / xmessage {b / m:.2f}, goal <= 1.50  {'ok' if b <= 1.5 * m else 'MISSED'}")
print(f"median processor time to the first frame: brisquel {cpu:.0f} ms, xmessage {cpux:.0f} ms")
print(f"median RSS           {rss:7.1f} MB   goal <= 40 MB                {'ok' if rss <= 40 else 'MISSED'}")
print(f"one window, no flash {'yes' if not flash else 'NO'}")
print(f"place and size kept  {'yes' if kept else 'NO'} (saved 40 30 760 450)")
PY
if [ -s "$work/stderr.txt" ]; then
  echo "the program wrote to stderr:"
  sort "$work/stderr.txt" | uniq -c
fi
