// AlphaC's frame mask drawn row by row against the grey map's transformed draw onto a cleared
// mask: the same bytes for pictures smaller and larger than the mask, odd sizes, angles around
// the turn and scales from a point to far beyond the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effects/transitions/mask_transitions.h"
#include "resources/gray_map.h"

namespace {

void Fill(CGrayMap& map, int w, int h, uint32_t seed) {
  ASSERT_EQ(map.Create(w, h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) map.Row(y)[x] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
}

std::vector<uint8_t> Bytes(const CGrayMap& map) {
  std::vector<uint8_t> out;
  for (int y = 0; y < map.height; ++y) out.insert(out.end(), map.Row(y), map.Row(y) + map.width);
  return out;
}

TEST(ZoomedMask, RowsCutToThePictureGiveTheTransformedDrawOnACleanMask) {
  struct Size {
    int mw, mh, pw, ph;
  } sizes[] = {{160, 120, 160, 120}, {61, 37, 13, 9}, {40, 30, 301, 207}, {33, 17, 1, 1}};
  const float scales[] = {0.5f, 1.0f, 100.0f, 1023.75f, 1024.0f, 3000.0f, 100000.0f};
  for (const Size& z : sizes)
    for (int angle : {0, 1, 255, 256, 600, 1023})
      for (float scale : scales) {
        SCOPED_TRACE(testing::Message() << z.mw << "x" << z.mh << " picture " << z.pw << "x" << z.ph << " angle "
                                        << angle << " scale " << scale);
        CGrayMap picture, fast, reference;
        Fill(picture, z.pw, z.ph, 17);
        Fill(fast, z.mw, z.mh, 3);  // what the mask held before must not show through
        Fill(reference, z.mw, z.mh, 3);
        DrawZoomedMask(fast, picture, angle, scale);
        reference.Fill(0);
        const int halfW = picture.width / 2, halfH = picture.height / 2;
        reference.DrawTransformed(z.mw / 2 - halfW, z.mh / 2 - halfH, halfW, halfH, picture, angle, scale);
        ASSERT_EQ(Bytes(fast), Bytes(reference));
      }
}

TEST(ZoomedMask, NoPictureOrNoScaleLeavesTheMaskClear) {
  CGrayMap empty, picture, mask;
  Fill(picture, 8, 8, 1);
  for (float scale : {0.0f, -5.0f, 1024.0f}) {
    mask.Release();
    Fill(mask, 10, 6, 2);
    DrawZoomedMask(mask, scale > 0 ? empty : picture, 0, scale);
    EXPECT_EQ(Bytes(mask), std::vector<uint8_t>(60, 0)) << scale;
  }
}

}  // namespace
