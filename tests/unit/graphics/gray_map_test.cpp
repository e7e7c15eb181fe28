// Grey maps: creation, block copies with saturation, the rotating draw.
#include <gtest/gtest.h>

#include <string>

#include "resources/gray_map.h"
#include "fixtures.h"

namespace {

// Exercises CGrayMap: creating and assigning maps, clearing, clipped fills and copies, and drawing
// turned or scaled. Number stores y * 16 + x, so a pixel's value tells where it came from,
// uniquely while a map is at most 16 wide and 16 high. The operations answer 0 on success and
// other codes for refusals, which the tests compare exactly. Create does not replace an existing
// map, so a new size needs Release or a new object.
void Number(CGrayMap& m) {
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) m.Row(y)[x] = static_cast<uint8_t>(y * 16 + x);
}

TEST(GrayMap, CreateKeepsAnExistingMap) {
  CGrayMap m;
  ASSERT_EQ(m.Create(5, 3), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(m.pixels) % 8, 0u);
  m.Fill(0x1FF);
  EXPECT_EQ(m.At(4, 2), 0xFF);
  EXPECT_EQ(m.Create(9, 9), 1);
  EXPECT_EQ(m.width, 5);
  EXPECT_EQ(m.At(0, 0), 0xFF);
  m.Release();
  EXPECT_TRUE(m.Empty());
  EXPECT_EQ(m.Create(-1, 3), 2);
  // 2^20 × 2^20 is 2^40, which would wrap to 0 in 32-bit arithmetic and pass for a tiny map.
  EXPECT_EQ(m.Create(1 << 20, 1 << 20), 2);
  EXPECT_TRUE(m.Empty());
}

TEST(GrayMap, AssignFlippedAndFromRgb) {
  CGrayMap m;
  EXPECT_EQ(m.Assign(nullptr, 0), 1);
  const uint8_t rows[6] = {1, 2, 3, 4, 5, 6};
  // The first stored row becomes the bottom one: 4 5 6 on top, 1 2 3 below.
  ASSERT_EQ(m.CreateFlipped(3, 2, rows), 0);
  EXPECT_EQ(m.At(0, 0), 4);
  EXPECT_EQ(m.At(2, 1), 3);
  EXPECT_EQ(m.Assign(rows, 5), 2);
  ASSERT_EQ(m.Assign(rows, 6), 0);
  EXPECT_EQ(m.At(0, 1), 4);
  CGrayMap red;
  // Each row holds two three-byte pixels and two bytes of padding. The first byte of a pixel is
  // taken, so the 255 in third place must not appear.
  const uint8_t rgb[2 * 8] = {0, 0, 255, 0, 0, 255, 0, 0, /*row 2*/ 7, 1, 2, 9, 1, 2, 0, 0};
  ASSERT_EQ(red.FromRgb(rgb, 2, 2, 8), 0);
  EXPECT_EQ(red.At(0, 0), 0);
  EXPECT_EQ(red.At(1, 0), 0);
  EXPECT_EQ(red.At(0, 1), 7);
  EXPECT_EQ(red.At(1, 1), 9);
}

TEST(GrayMap, AClearedPlaneReadsZeroAndTakesNewValues) {
  // A large plane gives its pages back when cleared, a small one is overwritten; both must read
  // 0 throughout afterwards, keep their address and size, and hold what is written next.
  for (auto [w, h] : {std::pair{800, 600}, {5, 3}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    CGrayMap m;
    ASSERT_EQ(m.Create(w, h), 0);
    m.Fill(0xA5);
    const uint8_t* at = m.pixels;
    m.Clear();
    EXPECT_EQ(m.pixels, at);
    EXPECT_EQ(m.width, w);
    EXPECT_EQ(m.height, h);
    size_t lit = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) lit += m.At(x, y) != 0;
    EXPECT_EQ(lit, 0u);
    EXPECT_EQ(m.FillRect(1, 1, 2, 2, 7), 0);
    EXPECT_EQ(m.At(2, 2), 7);
    EXPECT_EQ(m.At(3, 2), 0);
  }
  CGrayMap empty;
  empty.Clear();
  EXPECT_TRUE(empty.Empty());
}

TEST(GrayMap, FillRectClips) {
  CGrayMap m;
  m.Create(6, 4);
  // Columns -2 to 1 and rows 2 to 10 are cut to columns 0 to 1 and rows 2 to 3.
  EXPECT_EQ(m.FillRect(-2, 2, 4, 9, 9), 0);
  EXPECT_EQ(m.At(1, 3), 9);
  EXPECT_EQ(m.At(2, 3), 0);
  EXPECT_EQ(m.At(0, 1), 0);
  EXPECT_EQ(m.FillRect(6, 0, 2, 2, 1), 1);
}

TEST(GrayMap, CopyRectClipsAgainstBothMaps) {
  CGrayMap src, empty;
  src.Create(30, 4);
  Number(src);
  const struct {
    // The source is 30 wide, the destination 20. Starting at -10 drops ten source columns, so
    // destination 0 shows source 10; a source start of -3 shifts the other way, so destination 3
    // shows source 0. Rectangles with nothing left after clipping give 4.
    int dx, dy, w, h, sx, sy, result;
    int dstX, dstY, srcX, srcY;  // one copied pixel
  } cases[] = {
      {-10, 0, 30, 4, 0, 0, 0, 0, 0, 10, 0},
      {2, -1, 5, 5, 0, 0, 0, 2, 0, 0, 1},
      {0, 0, 8, 2, -3, 0, 0, 3, 0, 0, 0},
      {0, 0, 5, 5, 30, 0, 4, 0, 0, 0, 0},
      {25, 0, 5, 5, 0, 0, 4, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    CGrayMap dst;
    dst.Create(20, 4);
    ASSERT_EQ(dst.CopyRect(c.dx, c.dy, c.w, c.h, src, c.sx, c.sy, 0), c.result) << c.dx;
    if (c.result == 0) {
      EXPECT_EQ(dst.At(c.dstX, c.dstY), src.At(c.srcX, c.srcY)) << c.dx;
    }
  }
  CGrayMap dst;
  dst.Create(4, 4);
  EXPECT_EQ(empty.CopyRect(0, 0, 1, 1, src, 0, 0, 0), 2);
  EXPECT_EQ(dst.CopyRect(0, 0, 1, 1, empty, 0, 0, 0), 3);
  // The last argument picks the mode: 0 copies, 1 adds, and 7 is refused.
  EXPECT_EQ(dst.CopyRect(0, 0, 1, 1, src, 0, 0, 7), 1);
}

TEST(GrayMap, AddingSaturatesAt255) {
  const struct {
    // 128 + 128 is 256, which would wrap to 0 without saturation; 127 + 128 just reaches 255.
    int a, b, sum;
  } cases[] = {{200, 100, 255}, {128, 128, 255}, {100, 100, 200}, {0, 255, 255}, {127, 128, 255}, {1, 0, 1}};
  for (const auto& c : cases) {
    // Rows longer than one vector step, with a tail.
    CGrayMap dst, src;
    dst.Create(37, 2);
    src.Create(37, 2);
    dst.Fill(c.a);
    src.Fill(c.b);
    ASSERT_EQ(dst.CopyRect(0, 0, 37, 2, src, 0, 0, 1), 0);
    for (int x = 0; x < 37; ++x) ASSERT_EQ(dst.At(x, 1), c.sum) << c.a << "+" << c.b << " at " << x;
  }
}

TEST(GrayMap, DrawTransformedUnturnedPutsTheCentreOnThePoint) {
  CGrayMap src, dst;
  src.Create(6, 4);
  Number(src);
  dst.Create(20, 10);
  dst.Fill(0xEE);
  // Source point (3, 2) lands on (5 + 3, 3 + 2), so the unturned map has its corner at (5, 3).
  // 1024 is the unscaled size, and pixels outside the source keep 0xEE.
  ASSERT_EQ(dst.DrawTransformed(5, 3, 3, 2, src, 0, 1024.0f), 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 11 && y >= 3 && y < 7;
      ASSERT_EQ(dst.At(x, y), inside ? src.At(x - 5, y - 3) : 0xEE) << x << "," << y;
    }
}

TEST(GrayMap, DrawTransformedTurnsAndScales) {
  CGrayMap src;
  src.Create(4, 4);
  Number(src);
  // A quarter turn: destination (u, v) reads source (cx + (v − py), cy − (u − px)).
  CGrayMap turned;
  turned.Create(12, 12);
  ASSERT_EQ(turned.DrawTransformed(2, 2, 2, 2, src, 256, 1024.0f), 0);
  for (int v = 0; v < 12; ++v)
    for (int u = 0; u < 12; ++u) {
      // 256 is the quarter turn. The centre falls on (4, 4); one step right to (5, 4) reads source
      // (2, 1), one row up.
      const int sx = 2 + (v - 4), sy = 2 - (u - 4);
      const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
      ASSERT_EQ(turned.At(u, v), inside ? src.At(sx, sy) : 0) << u << "," << v;
    }
  // Twice as large: every source pixel covers two by two.
  CGrayMap doubled;
  doubled.Create(16, 16);
  // Plain division rounds towards zero, so -1 / 2 would be 0 and the centre column three wide;
  // this gives -1 for -1 and -2, and -2 for -3.
  auto half = [](int d) { return d >= 0 ? d / 2 : -((1 - d) / 2); };  // floor(d / 2)
  ASSERT_EQ(doubled.DrawTransformed(6, 6, 2, 2, src, 0, 2048.0f), 0);
  for (int v = 0; v < 16; ++v)
    for (int u = 0; u < 16; ++u) {
      const int sx = 2 + half(u - 8), sy = 2 + half(v - 8);
      const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
      ASSERT_EQ(doubled.At(u, v), inside ? src.At(sx, sy) : 0) << u << "," << v;
    }
}

TEST(GrayMap, LoadPictureKeepsTheBlueChannel) {
  const std::vector<uint8_t> bmp = fixture::MakeBmp({.width = 5, .height = 2});
  CGrayMap m;
  ASSERT_EQ(m.LoadPicture(fixture::WriteTempFile("mask.bmp", bmp).c_str(), nullptr), 0);
  EXPECT_EQ(m.At(3, 1), fixture::PixelOf(3, 1).b);
  CGrayMap none;
  EXPECT_EQ(none.LoadPicture("/nonexistent/mask.bmp", nullptr), 1);
}

}  // namespace
