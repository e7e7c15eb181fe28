// Turned and scaled copies between pixel rows with nearest-neighbour sampling, walked in 16.16
// fixed point through the 1024-step sine and cosine tables: the source's centre lands on the
// destination's centre.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/step_span.h"

class CDIB;
class CDirectDrawSurface;

// A view of pixel rows: bytes per pixel 2, 3 or 4.
struct PixelRows {
  uint8_t* pixels = nullptr;
  ptrdiff_t pitch = 0;
  int width = 0, height = 0, bytes = 0;
  uint8_t* Row(int y) const { return pixels + y * pitch; }
  uint8_t* At(int x, int y) const { return Row(y) + static_cast<ptrdiff_t>(x) * bytes; }
};

PixelRows RowsOf(CDIB& dib);
PixelRows RowsOf(CDirectDrawSurface& surface);

// Rows [y0, y1) of dst = src turned by angle (0 … 1023) and scaled by scale / 1024 about both
// centres; pixels that map outside src keep their value. Both views have the same bytes per
// pixel. The spans version cuts each row to the pixels that land inside src once; the plain
// one tests every pixel; RotateRows takes the spans version when the vector paths are on.
void RotateRows(const PixelRows& dst, const PixelRows& src, int angle, float scale, int y0, int y1);
void RotateRowsSpans(const PixelRows& dst, const PixelRows& src, int angle, float scale, int y0, int y1);
void RotateRowsPlain(const PixelRows& dst, const PixelRows& src, int angle, float scale, int y0, int y1);

// work = src turned by angle and scaled by scale / 1024 about both centres (where it does not
// land, work keeps its pixels), then screen = work; band by band, so that each band is shown
// while it is in the cache. The same pixels as the surface's rotating blit followed by a copy.
// Work and screen have one size and format; src has that format.
void TurnIntoWorkAndShow(CDirectDrawSurface* work, CDirectDrawSurface* screen, CDirectDrawSurface* src, int angle,
                         int scale);
