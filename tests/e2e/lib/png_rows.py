"""Reads the 8-bit RGB PNGs the headless host writes, for the tests' questions about them.

Rows filtered with None, Sub or Up (the filters the host's shots use) are undone with whole-row
integer arithmetic (byte-wise additions without carries across bytes); Average and Paeth rows,
which other writers use, fall back to a byte loop.
"""
import struct
import zlib

_masks = {}


def _lanes(n):
    if n not in _masks:
        _masks[n] = (int.from_bytes(b"\x7f" * n, "little"), int.from_bytes(b"\x80" * n, "little"))
    return _masks[n]


def _add_bytes(a, b, n):
    """Byte-wise (a + b) mod 256 of two n-byte little-endian integers."""
    low, high = _lanes(n)
    return ((a & low) + (b & low)) ^ ((a ^ b) & high)


def _unfilter_sub(line, bpp):
    n = len(line)
    x = int.from_bytes(line, "little")
    mask = (1 << (8 * n)) - 1
    shift = bpp
    while shift < n:  # prefix sums per channel by doubling
        x = _add_bytes(x, (x << (8 * shift)) & mask, n)
        shift *= 2
    return bytearray(x.to_bytes(n, "little"))


def _unfilter_slow(kind, line, prev, bpp):
    for i in range(len(line)):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        if kind == 3:
            line[i] = (line[i] + (a + b) // 2) & 255
        else:
            c = prev[i - bpp] if i >= bpp else 0
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
            pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            line[i] = (line[i] + pred) & 255
    return line


def read_png(path, last_row=None):
    """(width, height, rows) of an 8-bit RGB PNG without interlace: the rows 0 .. last_row (all
    of them by default) as bytes of width * 3."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, width, height = 8, [], 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body[:13])
            if depth != 8 or colour != 2 or interlace != 0:
                raise SystemExit(f"{path}: only 8-bit RGB without interlace is read")
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    stride = width * 3
    wanted = height if last_row is None else max(0, min(height, last_row + 1))
    raw = zlib.decompressobj().decompress(b"".join(idat), wanted * (stride + 1))
    if len(raw) < wanted * (stride + 1):
        raise SystemExit(f"{path}: image data too short")
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(wanted):
        kind, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        if kind == 1:
            line = _unfilter_sub(line, 3)
        elif kind == 2:
            line = bytearray(_add_bytes(int.from_bytes(line, "little"), int.from_bytes(prev, "little"),
                                        stride).to_bytes(stride, "little"))
        elif kind in (3, 4):
            line = _unfilter_slow(kind, line, prev, 3)
        elif kind != 0:
            raise SystemExit(f"{path}: unknown filter {kind}")
        rows.append(bytes(line))
        prev = line
    return width, height, rows
