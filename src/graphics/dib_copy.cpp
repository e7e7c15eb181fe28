/*
 * Converts a whole picture row by row between a 24-bit bitmap and a surface, in either direction,
 * and returns 1 before touching a pixel if the two do not match.
 */
#include "graphics/dib_copy.h"

#include "graphics/pixel_convert.h"
#include "graphics/surface.h"
#include "resources/dib.h"

int CopyDibToSurface(const CDIB& dib, CDirectDrawSurface* surface) {
  if (!surface || !dib.loaded || dib.bitCount != 24 || !surface->HasPixels() ||
      surface->Width() != dib.width || surface->Height() != dib.height)
    return 1;
  if (surface->memory == dib.bits) return 0;  // a DIB-mode surface is its own bitmap
  for (int y = 0; y < dib.height; ++y)
    RowFrom24(surface->formatCode, surface->Row(y), dib.rows[static_cast<size_t>(y)], dib.width);
  // Presenting outside DIB mode sends just the dirty area, so without this the copied picture
  // might not reach the screen.
  surface->AddDirty(0, 0, dib.width, dib.height);
  return 0;
}

int CopySurfaceToDib(CDIB& dib, const CDirectDrawSurface* surface) {
  if (!surface || !dib.loaded || dib.bitCount != 24 || !surface->HasPixels() ||
      surface->Width() != dib.width || surface->Height() != dib.height)
    return 1;
  if (surface->memory == dib.bits) return 0;
  for (int y = 0; y < dib.height; ++y)
    RowTo24(surface->formatCode, dib.rows[static_cast<size_t>(y)], surface->Row(y), dib.width);
  return 0;
}
