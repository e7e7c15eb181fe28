// The whirl's twist of one block row: where each 2 × 2 block takes its pixels from (turned by
// its distance from the centre, wrapped into the screen), and the copy of the blocks. A plain
// and a vector version with identical results.
#pragma once
#include <cstddef>
#include <cstdint>

struct WhirlRow {
  const uint16_t* distance = nullptr;  // distance of each block of the row from the centre
  const int* sine = nullptr;           // 1024 entries, values × 1024
  const int* cosine = nullptr;
  // sine in the low and cosine in the high 16 bits, for the vector version (one lookup).
  const uint32_t* sineCosine = nullptr;
  int blocks = 0;                      // blocks in the row; block i starts at x = 2i
  int y = 0;                           // the row's top pixel row
  int width = 0, height = 0;           // the screen, at least 4 × 4
};

// u[i], v[i]: top-left source pixel of block i at twist b, inside [0, width − 2] ×
// [0, height − 2].
void WhirlSourcesPlain(const WhirlRow& row, uint32_t b, int* u, int* v);

// Pixels of the old picture (from, row.width × row.height) and the work rows (to, row.width
// wide, holding the pixel rows from toTop on), bytesPerPixel 2, 3 or 4.
struct WhirlPixels {
  const uint8_t* from = nullptr;
  ptrdiff_t fromPitch = 0;
  uint8_t* to = nullptr;
  ptrdiff_t toPitch = 0;
  int toTop = 0;
  int bytesPerPixel = 0;
};

// Every block of the row copied from its source; u and v (row.blocks entries each) are
// scratch space.
void WhirlTwistRowPlain(const WhirlRow& row, uint32_t b, const WhirlPixels& pixels, int* u, int* v);
// The same with eight blocks at a time where the processor has AVX2 (16- and 32-bit pixels).
void WhirlTwistRowAvx2(const WhirlRow& row, uint32_t b, const WhirlPixels& pixels, int* u, int* v);
// The vector version when the vector paths are on and it applies, else the plain one.
void WhirlTwistRow(const WhirlRow& row, uint32_t b, const WhirlPixels& pixels, int* u, int* v);
