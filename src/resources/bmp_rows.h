// The per-pixel rows of the BMP layouts (bmp_layouts.h): palette indices and 16-bit pixels turned
// into 24-bit pixels, a row at a time. Nothing here looks at the file's headers.
#pragma once
#include <cstdint>

#include "resources/bmp_layouts.h"

// One row of `width` palette indices, most significant bits first, into 3 × width bytes.
using BmpRowFn = void (*)(const uint8_t* in, uint8_t* out, int width, const BmpColour* palette);
// The row function for 1, 2, 4 or 8 bits per index; nullptr for other counts.
BmpRowFn BmpPaletteRow(int bits);

// A colour field of a 16-bit pixel: where it sits and the 0 … 255 value of each of its values.
// A field is widened by repeating its bits, as picture tools show such pixels (a 5-bit 16 is
// 132, 31 is 255); of a field wider than 8 bits the top 8 count.
struct BmpField {
  uint32_t mask = 0;
  int shift = 0;
  uint8_t level[256] = {};

  explicit BmpField(uint32_t m);
  uint8_t Scale(uint32_t pixel) const { return level[(pixel & mask) >> shift]; }
};

// One row of `width` little-endian 16-bit pixels into 3 × width bytes, blue first.
void BmpBitFieldRow(const uint8_t* in, uint8_t* out, int width, const BmpField& r, const BmpField& g,
                    const BmpField& b);
