#!/usr/bin/env python3
"""Answers questions about regions of the 8-bit RGB PNGs the headless host writes, fast enough
for dozens of full 800 x 600 frames per test.

usage: fx_png.py FILE QUERY...      one output line per query; a region is X,Y,W,H
       fx_png.py --batch            lines "FILE|QUERY" on standard input, "FILE|QUERY<TAB>answer" out
  flat:REGION               "R,G,B" when every pixel of the region has that colour, else "mixed"
  count:R,G,B:REGION        number of pixels of exactly that colour
  other:R,G,B:REGION        number of pixels of any other colour
  diff:FILE2:REGION         number of pixels that differ between FILE and FILE2
  extra:FILE2:R,G,B:REGION  pixels where FILE shows something other than R,G,B while FILE2 shows
                            R,G,B (what FILE adds to a flat background beyond FILE2)
  blend:R,G,B:R,G,B:REGION  the level L (0..255) at which the flat region is the blend
                            first x (256 - L) / 256 + second x L / 256, "none" or "mixed"
  brighten:R,G,B:REGION     the level L at which the flat region is min(255, colour + L)
"""
import sys

from png_rows import read_png

def region(text, width, height):
    x, y, w, h = (int(v) for v in text.split(","))
    x0, y0 = max(0, x), max(0, y)
    return x0, y0, max(0, min(width, x + w) - x0), max(0, min(height, y + h) - y0)


def colour(text):
    return bytes(int(v) for v in text.split(","))


def count(rows, px, x, y, w, h):
    whole, n = px * w, 0
    for row in rows[y:y + h]:
        part = row[3 * x:3 * (x + w)]
        if part == whole:
            n += w
        elif px in part:
            n += sum(1 for i in range(0, 3 * w, 3) if part[i:i + 3] == px)
    return n


def differing(rows, other, x, y, w, h):
    n = 0
    for yy in range(y, y + h):
        a, b = rows[yy][3 * x:3 * (x + w)], other[yy][3 * x:3 * (x + w)]
        if a != b:
            n += sum(1 for i in range(0, 3 * w, 3) if a[i:i + 3] != b[i:i + 3])
    return n


def added(rows, other, background, x, y, w, h):
    n = 0
    for yy in range(y, y + h):
        a, b = rows[yy][3 * x:3 * (x + w)], other[yy][3 * x:3 * (x + w)]
        if a != b:
            n += sum(1 for i in range(0, 3 * w, 3) if b[i:i + 3] == background and a[i:i + 3] != background)
    return n


def blend_levels(seen, a, b):
    """Levels L at which the two-source blend of a and b gives seen (either rounding)."""
    for level in range(256):
        whole = tuple((x * (256 - level) + y * level) // 256 for x, y in zip(a, b))
        parts = tuple(x * (256 - level) // 256 + y * level // 256 for x, y in zip(a, b))
        if seen in (whole, parts):
            yield level


class Frames:
    def __init__(self):
        self.cache = {}

    def load(self, path):
        if path not in self.cache:
            self.cache[path] = read_png(path)
        return self.cache[path]

    def flat(self, path, area):
        width, height, rows = self.load(path)
        x, y, w, h = region(area, width, height)
        first = rows[y][3 * x:3 * x + 3]
        same = all(r[3 * x:3 * (x + w)] == first * w for r in rows[y:y + h])
        return tuple(first) if same else None

    def answer(self, path, query):
        width, height, rows = self.load(path)
        parts = query.split(":")
        what = parts[0]
        if what == "flat":
            seen = self.flat(path, parts[1])
            return ",".join(str(v) for v in seen) if seen else "mixed"
        if what in ("count", "other"):
            x, y, w, h = region(parts[2], width, height)
            n = count(rows, colour(parts[1]), x, y, w, h)
            return str(n if what == "count" else w * h - n)
        if what == "diff":
            x, y, w, h = region(parts[2], width, height)
            return str(differing(rows, self.load(parts[1])[2], x, y, w, h))
        if what == "extra":
            x, y, w, h = region(parts[3], width, height)
            return str(added(rows, self.load(parts[1])[2], colour(parts[2]), x, y, w, h))
        if what in ("blend", "brighten"):
            seen = self.flat(path, parts[-1])
            if not seen:
                return "mixed"
            if what == "blend":
                levels = list(blend_levels(seen, tuple(colour(parts[1])), tuple(colour(parts[2]))))
            else:
                base = tuple(colour(parts[1]))
                levels = [v for v in range(256) if tuple(min(255, c + v) for c in base) == seen]
            return str(levels[0]) if levels else "none"
        raise SystemExit(f"unknown query {query}")


def main():
    frames = Frames()
    if sys.argv[1:] == ["--batch"]:
        for line in sys.stdin:
            key = line.rstrip("\n")
            if key:
                path, query = key.split("|", 1)
                try:
                    value = frames.answer(path, query)
                except (OSError, ValueError, SystemExit) as error:
                    value = f"error {error}"
                print(f"{key}\t{value}", flush=True)
        return
    for query in sys.argv[2:]:
        print(frames.answer(sys.argv[1], query))


main()
