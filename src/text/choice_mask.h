// The mask picture of a picture choice, kept so that the exact colour of every pixel can be
// read back. Choice masks are flat areas in a handful of colours, so each pixel is kept as one
// byte, the index of its colour in a table of at most 256; a picture of more colours keeps its
// three bytes a pixel.
#pragma once
#include <cstdint>
#include <vector>

#include "resources/dib.h"
#include "resources/gray_map.h"

class CArchive;

struct MaskColour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const MaskColour&) const = default;
};

class CChoiceMask {
 public:
  static constexpr int kMaxIndexedColours = 256;

  // Reads the picture (archive, or disk when null). 1, or 0 when it cannot be read (the mask
  // is empty then).
  int Load(const char* name, CArchive* pictures);
  // Takes the colours of a loaded 24-bit picture. 1, or 0 when it holds none.
  int Take(const CDIB& picture);
  void Release();

  bool Empty() const { return width_ == 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Whether the picture is kept as colour indices (false: as 24-bit pixels).
  bool Indexed() const { return !indices_.Empty(); }
  // The colour at (x, y); false outside the mask.
  bool ColourAt(int x, int y, MaskColour& out) const;

 private:
  bool BuildIndices(const CDIB& picture);

  int width_ = 0;
  int height_ = 0;
  CGrayMap indices_;
  std::vector<MaskColour> table_;
  std::vector<uint8_t> pixels_;  // 24-bit rows, width × 3 bytes each, when not indexed
};
