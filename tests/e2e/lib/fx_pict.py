#!/usr/bin/env python3
"""Writes the pictures of the transition, effect and weather fixtures into a folder.

usage: fx_pict.py DIR

Flat colours (none of them pure green, the colour key):
  fx_a.bmp, fx_b.bmp, fx_c.bmp, fx_d.bmp   800 x 600 in A, B, C, D
  fx_wide.bmp    1600 x 600, left half A, right half B (the pans)
  fx_chr.bmp     100 x 100 in E with an opaque alpha plane (the character held in place)
  fx_mask.bmp    800 x 600 grey ramp, 255 at the left edge down to 0 at the right
  fx_white.bmp   400 x 300 white (the zooming mask)
  fx_pat.bmp     four 80 x 80 cells: an opaque C square shrinking from the whole cell to nothing
  fx_scene.bmp   800 x 600 checkerboard of 50-pixel squares in P and Q (the effects' scene)
  yuki.bmp       8 x 8 white flake
  the nine leaf sheets, opaque in L, sized by their cell layout
  fx_wmask.bmp   800 x 600 weather mask: black left half, white right half
  fx_wnone.bmp   800 x 600 black (a mask that hides nothing)
"""
import struct
import sys

A = (200, 40, 40)
B = (40, 40, 200)
C = (220, 220, 40)
D = (40, 200, 200)
E = (230, 120, 230)
P = (220, 180, 60)
Q = (30, 60, 120)
L = (250, 150, 200)


def write_bmp(path, w, h, pixel, alpha=None):
    """pixel(x, y) -> (r, g, b); alpha(x, y) -> 0..255 makes a 32-bit picture with an alpha plane."""
    if alpha is None:
        stride = (w * 3 + 3) & ~3
        data = bytearray()
        for y in range(h - 1, -1, -1):
            row = bytearray()
            for x in range(w):
                r, g, b = pixel(x, y)
                row += bytes((b, g, r))
            data += row + bytes(stride - len(row))
        bits = 24
    else:
        data = bytearray()
        for y in range(h - 1, -1, -1):
            for x in range(w):
                r, g, b = pixel(x, y)
                data += bytes((b, g, r, alpha(x, y)))
        bits = 32
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def flat(colour):
    return lambda x, y: colour


def main():
    out = sys.argv[1]
    for name, colour in (("a", A), ("b", B), ("c", C), ("d", D)):
        write_bmp(f"{out}/fx_{name}.bmp", 800, 600, flat(colour))
    write_bmp(f"{out}/fx_wide.bmp", 1600, 600, lambda x, y: A if x < 800 else B)
    write_bmp(f"{out}/fx_chr.bmp", 100, 100, flat(E), lambda x, y: 255)
    ramp = lambda x, y: (255 - x * 255 // 799,) * 3
    write_bmp(f"{out}/fx_mask.bmp", 800, 600, ramp)
    write_bmp(f"{out}/fx_white.bmp", 400, 300, flat((255, 255, 255)))

    def pattern_alpha(x, y):
        k, cx = divmod(x, 80)
        border = 14 * k  # frame 3 leaves nothing (42 > 40)
        return 255 if border <= cx < 80 - border and border <= y < 80 - border else 0
    write_bmp(f"{out}/fx_pat.bmp", 320, 80, flat(C), pattern_alpha)
    write_bmp(f"{out}/fx_scene.bmp", 800, 600, lambda x, y: P if (x // 50 + y // 50) % 2 == 0 else Q)
    write_bmp(f"{out}/yuki.bmp", 8, 8, flat((255, 255, 255)))
    sheets = (("sakura00", 48, 48, 6), ("sakura01", 48, 48, 8), ("sakura02", 48, 48, 8),
              ("midoriha00", 80, 64, 6), ("midoriha01", 80, 80, 8), ("midoriha02", 112, 48, 8),
              ("chaha00", 80, 64, 6), ("chaha01", 80, 80, 8), ("chaha02", 112, 48, 8))
    for name, cw, ch, cells in sheets:
        write_bmp(f"{out}/{name}.bmp", cw * cells, ch, flat(L), lambda x, y: 255)
    write_bmp(f"{out}/fx_wmask.bmp", 800, 600, lambda x, y: (255, 255, 255) if x >= 400 else (0, 0, 0))
    write_bmp(f"{out}/fx_wnone.bmp", 800, 600, flat((0, 0, 0)))


main()
