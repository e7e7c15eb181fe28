#include "resources/bmp_layouts.h"

#include <vector>

namespace {

size_t RowBytes(int width, int bits) { return ((static_cast<size_t>(width) * bits + 31) / 32) * 4; }

// One row of palette indices of kBits each, most significant bits first.
template <int kBits>
void PaletteRow(const uint8_t* in, uint8_t* out, int width, const BmpColour* palette) {
  constexpr int kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1;
  for (int x = 0; x < width; ++x) {
    const int shift = 8 - kBits * (x % kPerByte + 1);
    const BmpColour& c = palette[(in[x / kPerByte] >> shift) & kMask];
    out[3 * x] = c.b;
    out[3 * x + 1] = c.g;
    out[3 * x + 2] = c.r;
  }
}

using RowFn = void (*)(const uint8_t*, uint8_t*, int, const BmpColour*);

RowFn PaletteRowFor(int bits) {
  switch (bits) {
    case 1: return &PaletteRow<1>;
    case 2: return &PaletteRow<2>;
    case 4: return &PaletteRow<4>;
    case 8: return &PaletteRow<8>;
    default: return nullptr;
  }
}

// A colour field of a 16-bit pixel: where it sits and the 0 … 255 value of each of its values.
// A field is widened by repeating its bits, as picture tools show such pixels (a 5-bit 16 is
// 132, 31 is 255); of a field wider than 8 bits the top 8 count.
struct Field {
  uint32_t mask = 0;
  int shift = 0;
  uint8_t level[256] = {};

  explicit Field(uint32_t m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    int run = 0;  // the contiguous bits from the lowest set one
    while (shift + run < 32 && ((m >> (shift + run)) & 1)) ++run;
    if (run > 8) {
      shift += run - 8;
      run = 8;
    }
    mask = ((1u << run) - 1) << shift;
    for (uint32_t v = 0; v < (1u << run); ++v) {
      uint32_t out = 0;
      for (int filled = 0; filled < 8; filled += run)
        out |= filled + run <= 8 ? v << (8 - filled - run) : v >> (filled + run - 8);
      level[v] = static_cast<uint8_t>(out);
    }
  }
  uint8_t Scale(uint32_t pixel) const { return level[(pixel & mask) >> shift]; }
};

void BitFieldRow(const uint8_t* in, uint8_t* out, int width, const Field& r, const Field& g, const Field& b) {
  for (int x = 0; x < width; ++x) {
    const uint32_t pixel = static_cast<uint32_t>(in[2 * x] | in[2 * x + 1] << 8);
    out[3 * x] = b.Scale(pixel);
    out[3 * x + 1] = g.Scale(pixel);
    out[3 * x + 2] = r.Scale(pixel);
  }
}

// Run-length codes into one index byte per pixel, rows in file order. Pixels the codes never
// reach keep index 0; data that stops early ends the picture there.
void DecodeRle(const BmpPixelSource& s, std::vector<uint8_t>& indices) {
  const bool four = s.compression == kBmpRle4;
  const int w = s.width, h = s.height;
  size_t at = 0;
  int x = 0, y = 0;
  auto put = [&](uint8_t index) {
    if (x < w && y < h) indices[static_cast<size_t>(y) * w + x] = index;
    ++x;
  };
  while (at + 2 <= s.size && y < h) {
    const int count = s.data[at], value = s.data[at + 1];
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i)
        put(static_cast<uint8_t>(four ? ((i & 1) ? value & 0x0F : value >> 4) : value));
    } else if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      break;
    } else if (value == 2) {  // move right and down
      if (at + 2 > s.size) break;
      x += s.data[at];
      y += s.data[at + 1];
      at += 2;
    } else {  // value literal pixels, padded to an even number of bytes
      const size_t bytes = four ? (static_cast<size_t>(value) + 1) / 2 : static_cast<size_t>(value);
      if (bytes > s.size - at) break;
      for (int i = 0; i < value; ++i)
        put(static_cast<uint8_t>(four ? ((i & 1) ? s.data[at + i / 2] & 0x0F : s.data[at + i / 2] >> 4)
                                      : s.data[at + i]));
      at += (bytes + 1) & ~size_t{1};
    }
  }
}

}  // namespace

bool IsConvertibleBmpLayout(int bits, int compression) {
  switch (bits) {
    case 1:
    case 2: return compression == kBmpRgb;
    case 4: return compression == kBmpRgb || compression == kBmpRle4;
    case 8: return compression == kBmpRgb || compression == kBmpRle8;
    case 16: return compression == kBmpRgb || compression == kBmpBitFields;
    default: return false;
  }
}

bool ConvertBmpPixels(const BmpPixelSource& s, uint8_t* const* rows) {
  if (!IsConvertibleBmpLayout(s.bits, s.compression) || s.width <= 0 || s.height <= 0) return false;
  const int w = s.width, h = s.height;
  auto fileRowOf = [&](int i) { return s.topDown ? i : h - 1 - i; };

  if (s.compression == kBmpRle8 || s.compression == kBmpRle4) {
    std::vector<uint8_t> indices(static_cast<size_t>(w) * h, 0);
    DecodeRle(s, indices);
    for (int i = 0; i < h; ++i)
      PaletteRow<8>(&indices[static_cast<size_t>(fileRowOf(i)) * w], rows[i], w, s.palette);
    return true;
  }

  const size_t stride = RowBytes(w, s.bits);
  if (stride * static_cast<size_t>(h) > s.size) return false;
  if (s.bits == 16) {
    // Without bit fields a 16-bit pixel is 5-5-5 with the top bit unused.
    const bool fields = s.compression == kBmpBitFields;
    const Field r(fields ? s.masks[0] : 0x7C00u), g(fields ? s.masks[1] : 0x03E0u), b(fields ? s.masks[2] : 0x001Fu);
    for (int i = 0; i < h; ++i) BitFieldRow(s.data + static_cast<size_t>(fileRowOf(i)) * stride, rows[i], w, r, g, b);
    return true;
  }
  const RowFn row = PaletteRowFor(s.bits);
  for (int i = 0; i < h; ++i) row(s.data + static_cast<size_t>(fileRowOf(i)) * stride, rows[i], w, s.palette);
  return true;
}
