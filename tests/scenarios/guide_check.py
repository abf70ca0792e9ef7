#!/usr/bin/env python3
"""The user guide and its tour agree: every screenshot the tour takes is a
picture in docs/guide/ that docs/guide.md shows, and every picture there and
every picture the guide links to comes from the tour. Pictures are PNG files
of a window size the tour uses. Usage: guide_check.py <source folder>"""
import re
import struct
import sys
from pathlib import Path

root = Path(sys.argv[1])
tour = root / "tests" / "scenarios" / "tour_guide.scn"
guide = root / "docs" / "guide.md"
pictures = root / "docs" / "guide"

shots = [line.split()[1] for line in tour.read_text().splitlines()
         if line.startswith("shot ") and len(line.split()) > 1]
linked = re.findall(r"!\[[^\]]*\]\(guide/([^)]+)\.png\)", guide.read_text())
files = sorted(p.stem for p in pictures.glob("*.png"))

failures = []
if not shots:
    failures.append("the tour takes no screenshots")
for name in sorted({n for n in shots if shots.count(n) > 1}):
    failures.append(f"the tour takes {name} more than once")
for name in sorted(set(shots) - set(files)):
    failures.append(f"the tour's screenshot {name} is not in docs/guide/ (run scripts/guide-shots.sh)")
for name in sorted(set(files) - set(shots)):
    failures.append(f"docs/guide/{name}.png is not taken by the tour")
for name in sorted(set(shots) - set(linked)):
    failures.append(f"docs/guide.md does not show {name}")
for name in sorted(set(linked) - set(shots)):
    failures.append(f"docs/guide.md shows {name}, which the tour does not take")
for name in files:
    data = (pictures / f"{name}.png").read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        failures.append(f"docs/guide/{name}.png is not a PNG file")
        continue
    size = struct.unpack(">II", data[16:24])
    if size not in ((800, 480), (640, 480)):
        failures.append(f"docs/guide/{name}.png is {size[0]} x {size[1]}")

for f in failures:
    print("FAIL", f)
print("PASS" if not failures else f"FAIL {len(failures)} check(s)")
sys.exit(1 if failures else 0)
