#!/usr/bin/env python3
"""Questions about many dumped frames at once, reading only the rows a question needs.

usage: frame_scan.py QUESTION FILE...
questions (x, y, w, h name a region):
  diff:x,y,w,h          the pixels that differ between the first two files in the region
  mean:x,y,w,h          per file: "R G B", the mean colour of the region
  count:x,y,w,h:R,G,B;R,G,B...
                        per file: how many pixels of the region have one of the colours
"""
import struct
import sys
import zlib


def read_rows(path, last_row):
    """The rows 0 .. last_row of an 8-bit RGB PNG, as bytearrays of width * 3."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                raise SystemExit(f"{path}: only 8-bit RGB is read")
            last_row = min(last_row, height - 1)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    stride = width * 3
    raw = zlib.decompressobj().decompress(idat, (last_row + 1) * (stride + 1))
    rows, prev = [], bytearray(stride)
    for y in range(last_row + 1):
        p = y * (stride + 1)
        kind, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                c = prev[i - 3] if i >= 3 else 0
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return rows


def pixels(rows, x, y, w, h):
    for yy in range(y, y + h):
        row = rows[yy]
        for xx in range(x, x + w):
            yield tuple(row[xx * 3:xx * 3 + 3])


def main():
    question, files = sys.argv[1], sys.argv[2:]
    kind, rest = question.split(":", 1)
    parts = rest.split(":")
    x, y, w, h = (int(v) for v in parts[0].split(","))
    if kind == "diff":
        a, b = (list(pixels(read_rows(f, y + h - 1), x, y, w, h)) for f in files[:2])
        print(sum(1 for p, q in zip(a, b) if p != q))
        return
    for f in files:
        region = list(pixels(read_rows(f, y + h - 1), x, y, w, h))
        if kind == "mean":
            n = max(1, len(region))
            print(" ".join(str(sum(p[i] for p in region) // n) for i in range(3)))
        elif kind == "count":
            colours = {tuple(int(v) for v in c.split(",")) for c in parts[1].split(";")}
            print(sum(1 for p in region if p in colours))


main()
