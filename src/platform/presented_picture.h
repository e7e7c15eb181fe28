// The picture a host shows: the presented frames' changed parts kept in the frame's own format
// (row copies, no per-pixel conversion), turned into 0xFFRRGGBB pixels only when they are asked
// for (a screenshot). 8888 frames are kept as 0xFFRRGGBB at once, which is a copy that sets the
// unused byte. In the other formats no 0xFFRRGGBB copy is kept until Rgb32() asks for one;
// CopyRgb32 converts the kept pixels without keeping one.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host.h"

class PresentedPicture {
 public:
  PresentedPicture(int width, int height);

  // Keeps the frame's dirty part (clipped to the picture). A frame in another format than the
  // last one first brings the kept pixels over into its format.
  void Store(const PresentFrame& frame);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The kept pixels: format code (8888 before the first frame), rows top-down.
  int FormatCode() const { return format_; }
  const uint8_t* Pixels() const;
  int Pitch() const;

  // The whole picture as 0xFFRRGGBB pixels; from then on kept up to date as frames come.
  const std::vector<uint32_t>& Rgb32() const;
  // The same pixels into `out`, without keeping a converted copy where none is kept yet.
  void CopyRgb32(std::vector<uint32_t>& out) const;

 private:
  void ConvertKept(const HostRect& dirty, uint32_t* out) const;
  void Settle() const;
  void MakeRgb32() const;
  void EncodeFromRgb32();

  int width_, height_;
  int format_ = 8888;
  std::vector<uint8_t> raw_;  // the kept pixels of a format other than 8888
  // Empty while none is needed: before the first frame (a black picture) and while raw_ holds
  // the whole picture, up to the first Rgb32().
  mutable std::vector<uint32_t> rgb32_;
  mutable HostRect pending_;  // where raw_ is newer than rgb32_ (while rgb32_ is kept)
  bool reencoded_ = false;    // raw_ was made from rgb32_ at a change of format
};
