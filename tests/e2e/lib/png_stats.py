#!/usr/bin/env python3
"""Reads an 8-bit RGB PNG (as the headless host writes them) and prints facts about a region.

usage: png_stats.py FILE [X Y W H]
prints: "mean R G B", "distinct N" (number of distinct colours, up to 10000) and "bright N"
(pixels whose three channels are all above 230) for the region.
"""
import sys

from png_rows import read_png

BRIGHT = bytes(1 if v > 230 else 0 for v in range(256))
MOST_COLOURS = 10000


def main():
    region = [int(v) for v in sys.argv[2:6]] if len(sys.argv) >= 6 else None
    last_row = region[1] + region[3] - 1 if region else None
    width, height, rows = read_png(sys.argv[1], last_row)
    x, y, w, h = region if region else (0, 0, width, height)
    x0, x1 = max(0, x), min(x + w, width)
    total, sums, colours, bright = 0, [0, 0, 0], set(), 0
    for row in rows[max(0, y):y + h]:
        seg = row[3 * x0:3 * x1] if x1 > x0 else b""
        if not seg:
            continue
        r, g, b = seg[0::3], seg[1::3], seg[2::3]
        sums[0] += sum(r)
        sums[1] += sum(g)
        sums[2] += sum(b)
        total += len(r)
        t = seg.translate(BRIGHT)  # 1 for a channel above 230
        lit = int.from_bytes(t[0::3], "little") & int.from_bytes(t[1::3], "little") & int.from_bytes(t[2::3], "little")
        bright += bin(lit).count("1")
        if len(colours) < MOST_COLOURS:
            colours.update(zip(r, g, b))
    total = max(total, 1)
    print("mean %d %d %d" % tuple(s // total for s in sums))
    print("distinct %d" % min(len(colours), MOST_COLOURS))
    print("bright %d" % bright)


main()
