/*
 * Expands a row of palette indices or 16-bit pixels into blue-green-red bytes. BmpPaletteRow picks
 * one PaletteRow per bit count, so the choice is made once and not for each pixel, while BmpField
 * works out a 256-entry table in advance, so that BmpBitFieldRow needs only a mask, a shift and a
 * lookup per channel.
 */
#include "resources/bmp_rows.h"

namespace {

// One row of palette indices of kBits each, most significant bits first.
template <int kBits>
void PaletteRow(const uint8_t* in, uint8_t* out, int width, const BmpColour* palette) {
  constexpr int kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1;
  for (int x = 0; x < width; ++x) {
    // With 4 bits, x = 0 gives shift 4 (the high half of the byte) and x = 1 gives shift 0.
    const int shift = 8 - kBits * (x % kPerByte + 1);
    const BmpColour& c = palette[(in[x / kPerByte] >> shift) & kMask];
    out[3 * x] = c.b;
    out[3 * x + 1] = c.g;
    out[3 * x + 2] = c.r;
  }
}

}  // namespace

BmpRowFn BmpPaletteRow(int bits) {
  switch (bits) {
    case 1: return &PaletteRow<1>;
    case 2: return &PaletteRow<2>;
    case 4: return &PaletteRow<4>;
    case 8: return &PaletteRow<8>;
    default: return nullptr;
  }
}

BmpField::BmpField(uint32_t m) {
  if (!m) return;
  while (!((m >> shift) & 1)) ++shift;
  int run = 0;  // the contiguous bits from the lowest set one
  while (shift + run < 32 && ((m >> (shift + run)) & 1)) ++run;
  if (run > 8) {
    // Raising shift drops the low bits of a wide field, which keeps every value inside level.
    shift += run - 8;
    run = 8;
  }
  mask = ((1u << run) - 1) << shift;
  for (uint32_t v = 0; v < (1u << run); ++v) {
    uint32_t out = 0;
    // A 5-bit 16 gives 16 << 3 = 128 and then 16 >> 2 = 4, together 132.
    for (int filled = 0; filled < 8; filled += run)
      out |= filled + run <= 8 ? v << (8 - filled - run) : v >> (filled + run - 8);
    level[v] = static_cast<uint8_t>(out);
  }
}

void BmpBitFieldRow(const uint8_t* in, uint8_t* out, int width, const BmpField& r, const BmpField& g,
                    const BmpField& b) {
  for (int x = 0; x < width; ++x) {
    const uint32_t pixel = static_cast<uint32_t>(in[2 * x] | in[2 * x + 1] << 8);
    out[3 * x] = b.Scale(pixel);
    out[3 * x + 1] = g.Scale(pixel);
    out[3 * x + 2] = r.Scale(pixel);
  }
}
