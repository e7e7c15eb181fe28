#include "effects/transitions/block_distances.h"

#include <cmath>
#include <cstdint>

namespace {

// One block row. Along a row the distance changes by at most two from one block to the next,
// so it is followed in whole numbers: d is the largest whole number whose square is at most
// dx² + dy², which is exactly trunc(√(dx² + dy²)) as Of computes it (the square root in double
// precision is correctly rounded, and the distances are far below 2²⁶).
void DistanceRow(uint16_t* out, int blocks, int cx, int dy) {
  const int64_t dy2 = static_cast<int64_t>(dy) * dy;
  int64_t d = static_cast<int64_t>(std::sqrt(static_cast<double>(static_cast<int64_t>(cx) * cx + dy2)));
  for (int i = 0; i < blocks; ++i) {
    const int64_t dx = cx - 2 * i;
    const int64_t n = dx * dx + dy2;
    while (d * d > n) --d;
    while ((d + 1) * (d + 1) <= n) ++d;
    out[i] = static_cast<uint16_t>(d);
  }
}

}  // namespace

int CBlockDistances::Of(int width, int height, int x, int y) {
  const double dx = width / 2 - x, dy = y - height / 2;
  return static_cast<int>(std::trunc(std::sqrt(dx * dx + dy * dy)));
}

bool CBlockDistances::Make(int width, int height) {
  if (MadeFor(width, height)) return true;
  Release();
  // Larger screens would need more than 16 bits for a distance.
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return false;
  const int blocksX = (width + 1) / 2, blocksY = (height + 1) / 2;
  memory_ = AllocateZeroed(static_cast<size_t>(blocksX) * blocksY * sizeof(uint16_t), true);
  if (!memory_) return false;
  width_ = width;
  height_ = height;
  blocksX_ = blocksX;
  uint16_t* out = reinterpret_cast<uint16_t*>(memory_.get());
  for (int j = 0; j < blocksY; ++j, out += blocksX) DistanceRow(out, blocksX, width / 2, 2 * j - height / 2);
  return true;
}

void CBlockDistances::Release() {
  memory_.reset();
  width_ = height_ = blocksX_ = 0;
}
