// BMP pixel layouts other than 24 and 32 bits, as picture tools write them, turned into 24-bit
// rows: palette pictures of 1, 2, 4 and 8 bits per pixel (8 and 4 bits also run-length coded)
// and 16-bit pictures (5-5-5, or colour bit fields such as 5-6-5). The result is opaque.
#pragma once
#include <cstddef>
#include <cstdint>

struct BmpColour {
  uint8_t b = 0, g = 0, r = 0;
};

struct BmpPixelSource {
  const uint8_t* data = nullptr;  // from the pixel offset of the file
  size_t size = 0;                // bytes from there to the end of the file
  int width = 0, height = 0;
  bool topDown = false;
  int bits = 0;                   // 1, 2, 4, 8 or 16
  int compression = 0;            // kBmpRgb, kBmpRle8, kBmpRle4 or kBmpBitFields
  BmpColour palette[256];         // entries the file does not give stay black
  uint32_t masks[3] = {};         // red, green, blue bits of a 16-bit pixel
};

constexpr int kBmpRgb = 0;
constexpr int kBmpRle8 = 1;
constexpr int kBmpRle4 = 2;
constexpr int kBmpBitFields = 3;

// True when the source's bit count and compression form a layout that ConvertBmpPixels reads.
bool IsConvertibleBmpLayout(int bits, int compression);

// Writes the picture into rows (top-down, 3 × width bytes each, blue first). False when the
// uncompressed pixel data is shorter than the picture; run-length data that ends early leaves
// the rest of the picture in palette colour 0, as pixels the codes skip are.
bool ConvertBmpPixels(const BmpPixelSource& source, uint8_t* const* rows);
