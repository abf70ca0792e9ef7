#!/usr/bin/env python3
"""Draws the Brisquel icon: an apple over a rising week line on a green tile.

The picture is a list of simple shapes on a 256 x 256 canvas. The same list is
written as brisquel.svg and rasterised, with 6 x 6 samples per pixel, into
brisquel-48.png, brisquel-128.png and brisquel-256.png beside this script.
Only the Python standard library is used.

    python3 resources/icons/brisquel_icon.py [output folder]
"""
import math
import os
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 6


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


class Shape:
    def __init__(self, colour, alpha=1.0):
        self.colour = colour
        self.alpha = alpha

    def paint(self, x, y):
        """RGB at (x, y), or None outside the shape."""
        return hex_rgb(self.colour) if self.inside(x, y) else None


class RoundRect(Shape):
    def __init__(self, x, y, w, h, r, top, bottom):
        super().__init__(top)
        self.x, self.y, self.w, self.h, self.r = x, y, w, h, r
        self.top, self.bottom = top, bottom

    def inside(self, px, py):
        cx = min(max(px, self.x + self.r), self.x + self.w - self.r)
        cy = min(max(py, self.y + self.r), self.y + self.h - self.r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= self.r ** 2 and \
            self.x <= px <= self.x + self.w and self.y <= py <= self.y + self.h

    def paint(self, px, py):
        if not self.inside(px, py):
            return None
        t = (py - self.y) / self.h
        a, b = hex_rgb(self.top), hex_rgb(self.bottom)
        return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))

    def svg(self):
        return (f'<defs><linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">'
                f'<stop offset="0" stop-color="{self.top}"/>'
                f'<stop offset="1" stop-color="{self.bottom}"/></linearGradient></defs>\n'
                f'<rect x="{self.x}" y="{self.y}" width="{self.w}" height="{self.h}" '
                f'rx="{self.r}" fill="url(#tile)"/>')


class Ellipse(Shape):
    def __init__(self, cx, cy, rx, ry, angle, colour, alpha=1.0):
        super().__init__(colour, alpha)
        self.cx, self.cy, self.rx, self.ry, self.angle = cx, cy, rx, ry, angle

    def inside(self, px, py):
        a = math.radians(self.angle)
        dx, dy = px - self.cx, py - self.cy
        u = dx * math.cos(a) + dy * math.sin(a)
        v = -dx * math.sin(a) + dy * math.cos(a)
        return (u / self.rx) ** 2 + (v / self.ry) ** 2 <= 1.0

    def svg(self):
        opacity = f' fill-opacity="{self.alpha}"' if self.alpha < 1 else ''
        return (f'<ellipse cx="{self.cx}" cy="{self.cy}" rx="{self.rx}" ry="{self.ry}" '
                f'transform="rotate({self.angle} {self.cx} {self.cy})" '
                f'fill="{self.colour}"{opacity}/>')


class Line(Shape):
    """A polyline of round joins and caps."""

    def __init__(self, points, width, colour):
        super().__init__(colour)
        self.points, self.width = points, width

    def inside(self, px, py):
        r2 = (self.width / 2) ** 2
        for (ax, ay), (bx, by) in zip(self.points, self.points[1:]):
            dx, dy = bx - ax, by - ay
            t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
            t = min(max(t, 0.0), 1.0)
            if (px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2 <= r2:
                return True
        return False

    def svg(self):
        pts = ' '.join(f'{x},{y}' for x, y in self.points)
        return (f'<polyline points="{pts}" fill="none" stroke="{self.colour}" '
                f'stroke-width="{self.width}" stroke-linecap="round" stroke-linejoin="round"/>')


def apple_lobes(colour, grow=0):
    return [Ellipse(100, 132, 58 + grow, 62 + grow, 0, colour),
            Ellipse(156, 132, 58 + grow, 62 + grow, 0, colour),
            Ellipse(128, 166, 54 + grow, 40 + grow, 0, colour)]


def picture():
    shapes = [RoundRect(8, 8, 240, 240, 52, '#43B581', '#1E7A52')]
    shapes += apple_lobes('#8E1B1B', grow=5)          # outline
    shapes += apple_lobes('#E2453C')
    shapes += [
        Ellipse(92, 112, 20, 34, 25, '#FFFFFF', alpha=0.35),   # shine
        Line([(128, 76), (136, 44)], 11, '#6B4226'),            # stem
        Ellipse(166, 56, 28, 12, -28, '#9BE36A'),               # leaf
        Line([(36, 214), (84, 188), (124, 200), (170, 160), (220, 128)], 22, '#1E5A3E'),
        Line([(36, 214), (84, 188), (124, 200), (170, 160), (220, 128)], 12, '#FFFFFF'),
    ]
    return shapes


def write_svg(path, shapes):
    body = '\n'.join(s.svg() for s in shapes)
    with open(path, 'w', encoding='ascii') as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
                f'viewBox="0 0 {SIZE} {SIZE}">\n<title>Brisquel</title>\n{body}\n</svg>\n')


def render(shapes, px):
    scale = SIZE / px
    rows = []
    for y in range(px):
        row = bytearray([0])   # PNG filter byte
        for x in range(px):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    fx = (x + (sx + 0.5) / SAMPLES) * scale
                    fy = (y + (sy + 0.5) / SAMPLES) * scale
                    rgb, a = None, 0.0
                    for s in shapes:
                        c = s.paint(fx, fy)
                        if c is None:
                            continue
                        if rgb is None:
                            rgb, a = c, s.alpha
                        else:
                            k = s.alpha
                            rgb = tuple(rgb[i] * (1 - k) + c[i] * k for i in range(3))
                            a = a + (1 - a) * k
                    if rgb is not None:
                        for i in range(3):
                            acc[i] += rgb[i] * a
                        acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                colour = [round(acc[i] / acc[3]) for i in range(3)]
            else:
                colour = [0, 0, 0]
            row += bytes(colour + [round(alpha * 255)])
        rows.append(bytes(row))
    return rows


def write_png(path, px, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    header = struct.pack('>IIBBBBB', px, px, 8, 6, 0, 0, 0)
    data = zlib.compress(b''.join(rows), 9)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', data) +
                chunk(b'IEND', b''))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    shapes = picture()
    write_svg(os.path.join(out, 'brisquel.svg'), shapes)
    for px in (48, 128, 256):
        write_png(os.path.join(out, f'brisquel-{px}.png'), px, render(shapes, px))


if __name__ == '__main__':
    main()
