#!/usr/bin/env python3
"""Adds art for a higher density to bitmaps of a resource source.

    scripts/bitmap-density.py <file.rsrc> <2|4> <tag> [<tag> ...]

For each bitmap named, the rows are enlarged with the Scale2x rule (once for
density 2, twice for density 4), which keeps edges of pixel art smooth
instead of blocky, and written as a "density k { ... }" block after them. A
bitmap that already has a block of that density is left as it is. The result
is meant to be looked at and touched up by hand.
"""
import re
import sys


def scale2x(rows):
    h, w = len(rows), len(rows[0])
    out = []
    for y in range(h):
        top, bottom = [], []
        for x in range(w):
            p = rows[y][x]
            a = rows[y - 1][x] if y > 0 else p
            d = rows[y + 1][x] if y < h - 1 else p
            c = rows[y][x - 1] if x > 0 else p
            b = rows[y][x + 1] if x < w - 1 else p
            top += [a if c == a and c != d and a != b else p, b if a == b and a != c and b != d else p]
            bottom += [c if d == c and d != b and c != a else p, d if b == d and b != a and d != c else p]
        out += ["".join(top), "".join(bottom)]
    return out


def main():
    path, k, tags = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    if k not in (2, 4):
        sys.exit("density 2 or 4")
    text = open(path, encoding="utf-8").read()
    for tag in tags:
        m = re.search(r"^bitmap %s \d+ \{\n(.*?)^\}\n" % re.escape(tag), text, re.S | re.M)
        if not m:
            sys.exit("no bitmap " + tag)
        body = m.group(1)
        if re.search(r"^\s*density %d \{" % k, body, re.M):
            continue
        head = body.split("density")[0]
        art = re.findall(r'^\s*"([^"]*)"\s*$', head, re.M)
        for _ in range(1 if k == 2 else 2):
            art = scale2x(art)
        block = "  density %d {\n" % k + "".join('    "%s"\n' % r for r in art) + "  }\n"
        text = text[: m.end(1)] + block + text[m.end(1):]
    open(path, "w", encoding="utf-8").write(text)


if __name__ == "__main__":
    main()
