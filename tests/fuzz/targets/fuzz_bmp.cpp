// BMP pictures of every layout (24 and 32 bits, palette pictures plain and run-length coded,
// 16 bits, OS/2 headers, top-down rows): any bytes parse or are refused, and a parsed picture
// has every row and alpha byte it claims.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "resources/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CDIB dib;
  if (dib.Parse(data, size) != CDIB::kOk) return 0;
  if (!dib.loaded || dib.width <= 0 || dib.height <= 0) fuzz::Fail("a parsed picture without pixels");
  if (static_cast<int>(dib.rows.size()) < dib.height) fuzz::Fail("fewer rows than the height");
  unsigned sum = 0;
  // Touch the first and last byte of every row and of the alpha plane: the sanitizer sees any
  // row that lies outside the pixel memory.
  for (int y = 0; y < dib.height; ++y) {
    sum += dib.rows[y][0] + dib.rows[y][3 * dib.width - 1];
    sum += dib.alpha.At(0, y) + dib.alpha.At(dib.width - 1, y);
  }
  if (sum == 0xFFFFFFFFu) fuzz::Fail("unreachable: keeps the reads");
  dib.Release();
  return 0;
}
