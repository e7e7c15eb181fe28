// How far the 2 × 2 blocks of a screen lie from its centre: for the top-left pixel (x, y) of
// every block, trunc(√(dx² + dy²)) with dx = width / 2 − x and dy = y − height / 2. Water and
// Whirl move whole blocks by these distances. Made when such a transition starts and given back
// when it ends: making them costs a fraction of a frame.
#pragma once
#include <cstddef>
#include <cstdint>

#include "resources/zeroed_buffer.h"

class CBlockDistances {
 public:
  // Makes the table for a width × height screen (kept when it is made for that size already).
  // false when the size is not positive or the memory cannot be had (nothing is kept).
  bool Make(int width, int height);
  void Release();
  bool MadeFor(int width, int height) const { return memory_ && width == width_ && height == height_; }

  // Blocks in a row; block i starts at x = 2i.
  int BlocksX() const { return blocksX_; }
  // The distances of block row j (pixel rows 2j and 2j + 1).
  const uint16_t* Row(int j) const {
    return reinterpret_cast<const uint16_t*>(memory_.get()) + static_cast<size_t>(j) * blocksX_;
  }
  // The distance of any pixel by the same formula.
  static int Of(int width, int height, int x, int y);

 private:
  ZeroedBuffer memory_;
  int width_ = 0, height_ = 0, blocksX_ = 0;
};
