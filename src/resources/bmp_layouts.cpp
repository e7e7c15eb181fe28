#include "resources/bmp_layouts.h"

#include <vector>

#include "resources/bmp_rows.h"

namespace {

size_t RowBytes(int width, int bits) { return ((static_cast<size_t>(width) * bits + 31) / 32) * 4; }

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
      BmpPaletteRow(8)(&indices[static_cast<size_t>(fileRowOf(i)) * w], rows[i], w, s.palette);
    return true;
  }

  const size_t stride = RowBytes(w, s.bits);
  if (stride * static_cast<size_t>(h) > s.size) return false;
  if (s.bits == 16) {
    // Without bit fields a 16-bit pixel is 5-5-5 with the top bit unused.
    const bool fields = s.compression == kBmpBitFields;
    const BmpField r(fields ? s.masks[0] : 0x7C00u), g(fields ? s.masks[1] : 0x03E0u), b(fields ? s.masks[2] : 0x001Fu);
    for (int i = 0; i < h; ++i) BmpBitFieldRow(s.data + static_cast<size_t>(fileRowOf(i)) * stride, rows[i], w, r, g, b);
    return true;
  }
  const BmpRowFn row = BmpPaletteRow(s.bits);
  for (int i = 0; i < h; ++i) row(s.data + static_cast<size_t>(fileRowOf(i)) * stride, rows[i], w, s.palette);
  return true;
}
