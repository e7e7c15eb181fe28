#!/usr/bin/env python3
"""Questions about many dumped frames at once, reading only the rows a question needs.

usage: frame_scan.py QUESTION FILE...
questions (x, y, w, h name a region):
  diff:x,y,w,h          the pixels that differ between the first two files in the region
  mean:x,y,w,h          per file: "R G B", the mean colour of the region
  count:x,y,w,h:R,G,B;R,G,B...
                        per file: how many pixels of the region have one of the colours
"""
import sys

from png_rows import read_png


def read_rows(path, last_row):
    """The rows 0 .. last_row of an 8-bit RGB PNG, as bytes of width * 3."""
    return read_png(path, last_row)[2]


def segments(rows, x, y, w, h):
    """The region's part of each of its rows."""
    for row in rows[y:y + h]:
        yield row[x * 3:(x + w) * 3]


def triples(segment):
    return zip(segment[0::3], segment[1::3], segment[2::3])


def main():
    question, files = sys.argv[1], sys.argv[2:]
    kind, rest = question.split(":", 1)
    parts = rest.split(":")
    x, y, w, h = (int(v) for v in parts[0].split(","))
    if kind == "diff":
        a, b = (read_rows(f, y + h - 1) for f in files[:2])
        print(sum(sum(1 for p, q in zip(triples(s), triples(t)) if p != q)
                  for s, t in zip(segments(a, x, y, w, h), segments(b, x, y, w, h)) if s != t))
        return
    for f in files:
        region = list(segments(read_rows(f, y + h - 1), x, y, w, h))
        if kind == "mean":
            n = max(1, sum(len(s) // 3 for s in region))
            print(" ".join(str(sum(sum(s[i::3]) for s in region) // n) for i in range(3)))
        elif kind == "count":
            colours = {tuple(int(v) for v in c.split(",")) for c in parts[1].split(";")}
            print(sum(sum(1 for p in triples(s) if p in colours) for s in region))


main()
