#include "effects/transitions/block_distances.h"

#include <cmath>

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
  for (int j = 0; j < blocksY; ++j, out += blocksX)
    for (int i = 0; i < blocksX; ++i) out[i] = static_cast<uint16_t>(Of(width, height, 2 * i, 2 * j));
  return true;
}

void CBlockDistances::Release() {
  memory_.reset();
  width_ = height_ = blocksX_ = 0;
}
