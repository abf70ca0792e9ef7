#!/usr/bin/env python3
"""Writes the window icon (bitmap 1 of the program's resources) as text art.

The picture is the desktop icon's (resources/icons/brisquel_icon.py draws it):
it is rendered at 48 x 48 pixels and every pixel is put on the nearest colour
of the framework's default 256-colour palette, which is what an 8-bit bitmap
entry holds. Pixels less than half covered are transparent ('.'); white is
the bitmaps' transparent colour, so opaque white becomes the palette's
lightest grey.

    python3 tools/iconart/iconart.py resources/icons/brisquel_icon.py > art.txt
"""
import importlib.util
import sys

SIZE = 48
CUBE = [0xFF, 0xCC, 0x99, 0x66, 0x33, 0x11]
EXTRA = [0x222222, 0x444444, 0x555555, 0x777777, 0x888888, 0xAAAAAA, 0xBBBBBB,
         0xDDDDDD, 0xEEEEEE, 0xCCCCCC, 0x880000, 0x880088, 0x008800, 0x008888]
CHARS = ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
         "#$%&*+-/:;<>?@^_~!()[]{}|,'`")


def palette():
    colours = [(r << 16) | (g << 8) | b for r in CUBE for g in CUBE for b in CUBE]
    colours += EXTRA + [0x000000]
    return [c for c in colours if c != 0xFFFFFF]


def nearest(rgb, colours):
    r, g, b = rgb
    return min(colours, key=lambda c: (((c >> 16) & 255) - r) ** 2 * 3 + (((c >> 8) & 255) - g) ** 2 * 4 +
               ((c & 255) - b) ** 2 * 2)


def main():
    spec = importlib.util.spec_from_file_location("brisquel_icon", sys.argv[1])
    icon = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(icon)
    rows = icon.render(icon.picture(), SIZE)
    colours = palette()
    chars = {}
    art = []
    for row in rows:
        line = ""
        for x in range(SIZE):
            # Each row starts with its PNG filter byte.
            r, g, b, a = row[1 + 4 * x:5 + 4 * x]
            if a < 128:
                line += "."
                continue
            c = nearest((r, g, b), colours)
            if c not in chars:
                chars[c] = CHARS[len(chars)]
            line += chars[c]
        art.append(line)
    entries = " ".join(f"{ch}={c:06X}" for c, ch in sorted(chars.items(), key=lambda kv: CHARS.index(kv[1])))
    print(f'  palette ".=none {entries}"')
    for line in art:
        print(f'  "{line}"')


if __name__ == "__main__":
    main()
