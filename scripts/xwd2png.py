#!/usr/bin/env python3
"""Converts an X window dump (xwd, TrueColor, 24 or 32 bits per pixel) to PNG.

    xwd2png.py shot.xwd shot.png

A 24-bit Xvfb root window dumps with three bytes per pixel inside rows of
bytes_per_line bytes; a window dumps with four. Both are read here by the
header's bits_per_pixel and colour masks.
"""
import struct
import sys
import zlib


def shift_of(mask):
    s = 0
    while mask and not mask & 1:
        mask >>= 1
        s += 1
    return s


def read(src):
    """The dump's width, height and rows of RGB bytes, top row first."""
    d = open(src, 'rb').read()
    v = struct.unpack('>25I', d[:100])
    header, width, height = v[0], v[4], v[5]
    byte_order, bpp, bpl = v[7], v[11], v[12]
    masks = v[14:17]
    ncolors = v[19]
    if bpp not in (24, 32):
        raise SystemExit('%s: %d bits per pixel not supported' % (src, bpp))
    step = bpp // 8
    shifts = [shift_of(m) for m in masks]
    off = header + ncolors * 12
    rows = []
    for y in range(height):
        line = bytearray()
        base = off + y * bpl
        for x in range(width):
            p = d[base + x * step: base + x * step + step]
            pixel = int.from_bytes(p, 'little' if byte_order == 0 else 'big')
            line += bytes(((pixel & m) >> s) & 0xFF for m, s in zip(masks, shifts))
        rows.append(bytes(line))
    return width, height, rows


def convert(src, dst):
    width, height, rows = read(src)

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))

    png = (b'\x89PNG\r\n\x1a\n' +
           chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
           chunk(b'IDAT', zlib.compress(b''.join(b'\x00' + r for r in rows))) + chunk(b'IEND', b''))
    open(dst, 'wb').write(png)


if __name__ == '__main__':
    if len(sys.argv) != 3:
        raise SystemExit('usage: xwd2png.py <in.xwd> <out.png>')
    convert(sys.argv[1], sys.argv[2])
