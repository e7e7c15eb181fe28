// YUV 4:2:0 pictures (studio range, BT.601) into rows of the output pixel layouts, scaled to the
// output size. Unscaled, every picture row is converted as it is with each chroma sample shared
// by its 2 × 2 pixels; scaled, each plane is filtered with a triangle (bilinear when enlarging,
// widened to the footprint of an output pixel when reducing, so that fine detail does not alias),
// chroma sited between its luma samples as MPEG-1 places it. Each layout has a row function of its
// own, chosen once per configuration.
#pragma once
#include <cstdint>
#include <vector>

#include "resources/movie_stream.h"

struct YuvPicture;

class CYuvConverter {
 public:
  // The largest output side accepted.
  static constexpr int kMaxSide = 16384;

  // False (and nothing configured) for sizes out of range.
  bool Configure(int sourceWidth, int sourceHeight, int outWidth, int outHeight, MoviePixels layout);
  bool Configured() const { return row_ != nullptr; }
  bool Fits(const YuvPicture& picture) const;
  // Writes the picture (of the configured source size) into outHeight rows `pitch` bytes apart.
  void Convert(const YuvPicture& picture, uint8_t* pixels, int pitch);

  using RowFunction = void (*)(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* out);

 private:
  // Where each output sample is taken from: `size` source samples from start[i] on, with weights
  // that add up to 256 (weights[i * size + k]); indices always inside the plane.
  struct Filter {
    int size = 1;
    std::vector<int> start;
    std::vector<int> weights;
    bool doubled = false;  // unscaled chroma: sample i / 2 for output i
  };
  static Filter MakeFilter(int sourceSize, int outSize, bool chroma);
  // Rows filtered vertically: out = the rows from `first` on (pitch apart) weighted.
  static void FilterRows(const uint8_t* first, size_t pitch, const int* weights, int taps, int width, uint8_t* out);
  static void FilterColumns(const uint8_t* row, const Filter& f, uint8_t* out);

  int sourceWidth_ = 0, sourceHeight_ = 0, outWidth_ = 0, outHeight_ = 0;
  RowFunction row_ = nullptr;
  Filter lumaColumns_, lumaRows_, chromaColumns_, chromaRows_;
  // Rows blended between two picture rows, and rows spread to the output width.
  std::vector<uint8_t> blendY_, blendU_, blendV_, outY_, outU_, outV_;
};
