#include "effects/transitions/work_surface.h"

#include "graphics/surface.h"

std::unique_ptr<CDirectDrawSurface> MakeSurfaceLike(CDirectDrawSurface* screen) {
  if (!screen || !screen->HasPixels()) return nullptr;
  auto work = std::make_unique<CDirectDrawSurface>();
  if (work->CreateInFormat(screen->Width(), screen->Height(), CDirectDrawSurface::kCapsSystemMemory,
                           screen->FormatCode()) != 0)
    return nullptr;
  return work;
}
