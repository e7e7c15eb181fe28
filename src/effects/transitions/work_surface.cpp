/*
 * Creates the transitions' off-screen surfaces, whole or as a band, through one shared helper that
 * takes width and format from the screen.
 */
#include "effects/transitions/work_surface.h"

#include <algorithm>

#include "graphics/surface.h"

namespace {

std::unique_ptr<CDirectDrawSurface> MakeRowsLike(CDirectDrawSurface* screen, int rows, bool writtenAtOnce) {
  if (!screen || !screen->HasPixels() || rows <= 0) return nullptr;
  auto work = std::make_unique<CDirectDrawSurface>();
  // Any result but 0 is a failure; the half-made surface is freed on return.
  if (work->CreateInFormat(screen->Width(), rows, CDirectDrawSurface::kCapsSystemMemory, screen->FormatCode(),
                           writtenAtOnce) != 0)
    return nullptr;
  return work;
}

}  // namespace

std::unique_ptr<CDirectDrawSurface> MakeSurfaceLike(CDirectDrawSurface* screen, bool writtenAtOnce) {
  return screen ? MakeRowsLike(screen, screen->Height(), writtenAtOnce) : nullptr;
}

std::unique_ptr<CDirectDrawSurface> MakeBandLike(CDirectDrawSurface* screen, int rows) {
  // The null test must precede Height().
  return screen ? MakeRowsLike(screen, std::min(rows, screen->Height()), false) : nullptr;
}
