// The turn the spinning and zooming kinds draw with, against the surface's rotating blit
// followed by a copy: the same work and screen pixels in every pixel format, on odd sizes,
// for angles around the turn and scales from a point to far beyond the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "effects/transitions/turn_rows.h"
#include "graphics/cpu_features.h"
#include "graphics/surface.h"

namespace {

std::unique_ptr<CDirectDrawSurface> Noisy(int format, int w, int h, uint32_t seed) {
  auto s = std::make_unique<CDirectDrawSurface>();
  EXPECT_EQ(s->CreateInFormat(w, h, CDirectDrawSurface::kCapsSystemMemory, format), 0);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w * BytesPerPixel(format); ++i)
      s->Row(y)[i] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return s;
}

bool SamePixels(const CDirectDrawSurface& a, const CDirectDrawSurface& b) {
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), static_cast<size_t>(a.Width()) * BytesPerPixel(a.FormatCode())) != 0)
      return false;
  return true;
}

TEST(TurnRows, TurnIntoWorkAndShowEqualsTheRotatingBlitAndACopy) {
  struct Size {
    int w, h, sw, sh;
  } sizes[] = {{160, 120, 160, 120}, {37, 23, 29, 41}};
  for (int format : {kFormat555, kFormat565, kFormat888, kFormat8888})
    for (const Size& z : sizes)
      for (int angle : {0, 3, 256, 500, 1023})
        for (int scale : {0, 1, 500, 1024, 1800, 70000}) {
          SCOPED_TRACE(testing::Message() << format << " " << z.w << "x" << z.h << " angle " << angle << " scale "
                                          << scale);
          auto src = Noisy(format, z.sw, z.sh, 3);
          auto work = Noisy(format, z.w, z.h, 8), screen = Noisy(format, z.w, z.h, 9);
          auto workRef = Noisy(format, z.w, z.h, 8), screenRef = Noisy(format, z.w, z.h, 9);
          TurnIntoWorkAndShow(work.get(), screen.get(), src.get(), angle, scale);
          workRef->BltRotated(0, 0, z.w, z.h, src.get(), angle, scale);
          screenRef->Blt(0, 0, z.w, z.h, workRef.get(), 0, 0, 0);
          ASSERT_TRUE(SamePixels(*work, *workRef));
          ASSERT_TRUE(SamePixels(*screen, *screenRef));
          EXPECT_EQ(screen->GetDirty(), (DirtyRect{0, 0, z.w, z.h}));
        }
}

}  // namespace
