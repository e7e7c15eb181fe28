// The pictures the two blurs mix, as raw pixel rows of 8-bit channels: in the screen's own
// layout when the screen has them (888, 8888, DIB mode), so that a frame needs no conversion,
// and as 32-bit pixels for the 16-bit formats, whose mixes are computed on 8-bit channels and
// then packed. The mix and the turn are byte for byte what they are on 24-bit images: the
// fourth byte of a 32-bit pixel stays 0 as the conversion from 24 bits leaves it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/transitions/turn_rows.h"
#include "resources/zeroed_buffer.h"

class CDirectDrawSurface;

class BlurImage {
 public:
  // The layout for a screen of this format: 3 bytes for 888 and DIB mode, else 4.
  static int BytesFor(int format);
  // A black image of the screen's size and layout; false when memory cannot be had.
  bool Create(const CDirectDrawSurface* screen);
  // The same filled with the picture (of the screen's size and format).
  bool CreateFrom(const CDirectDrawSurface* screen, const CDirectDrawSurface* picture);
  // For a picture that is only read: its own pixels when they are in the layout already
  // (screen format 888, 8888 or DIB mode; the picture must then outlive the image), else a
  // copy as CreateFrom makes it.
  bool ReadFrom(const CDirectDrawSurface* screen, CDirectDrawSurface* picture);
  // Rows [y0, y1) written to the screen, converted when it is a 16-bit format; the fourth byte
  // of a 32-bit pixel is written 0 whatever the image holds there.
  void CopyRowsTo(CDirectDrawSurface* screen, int y0, int y1) const;
  const PixelRows& Rows() const { return rows_; }

 private:
  ZeroedBuffer store_;
  PixelRows rows_;
  int format_ = 0;
};

// A row of 32-bit pixels (B, G, R, 0) as 555 or 565 pixels with the top bits of each channel,
// as the conversion from 24 bits does; vector: eight pixels at a time.
void PackRow16(int format, uint8_t* dst, const uint8_t* src, int w, bool vector);
// The way back: a row of 555 or 565 pixels as 32-bit pixels (B, G, R, 0), each channel widened
// as the conversion to 24 bits widens it; vector: eight pixels at a time.
void UnpackRow16(int format, uint8_t* dst, const uint8_t* src, int w, bool vector);

// out = a × (256 − w) / 256 + c × w / 256 per byte over width × height pixels at the given
// corners (each view's own coordinates).
void MixRows(const PixelRows& out, int ox, int oy, const PixelRows& a, int ax, int ay, const PixelRows& c,
             int cx, int cy, int width, int height, int weight);
