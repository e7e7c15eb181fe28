#!/usr/bin/env python3
"""Reads an 8-bit RGB PNG (as the headless host writes them) and prints facts about a region.

usage: png_stats.py FILE [X Y W H]
prints: "mean R G B", "distinct N" (number of distinct colours, up to 10000) and "bright N"
(pixels whose three channels are all above 230) for the region.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                raise SystemExit(f"{path}: only 8-bit RGB is read")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def main():
    width, height, rows = read_png(sys.argv[1])
    x, y, w, h = (int(v) for v in sys.argv[2:6]) if len(sys.argv) >= 6 else (0, 0, width, height)
    total, sums, colours, bright = 0, [0, 0, 0], set(), 0
    for row in rows[y:y + h]:
        for i in range(x, min(x + w, width)):
            px = tuple(row[3 * i:3 * i + 3])
            for k in range(3):
                sums[k] += px[k]
            if min(px) > 230:
                bright += 1
            if len(colours) < 10000:
                colours.add(px)
            total += 1
    total = max(total, 1)
    print("mean %d %d %d" % tuple(s // total for s in sums))
    print("distinct %d" % len(colours))
    print("bright %d" % bright)


main()
