// The outlined looks checked against a direct, unoptimised reading of their rules, on
// pseudo-random glyph pictures of several sizes drawn one after another (so that nothing a
// previous character left in the canvases may leak into the next).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/pixel_format.h"
#include "graphics/surface.h"
#include "synthetic_glyphs.h"
#include "text/font_draw.h"

namespace {

struct Px {
  int r, g, b, a;
  bool operator==(const Px&) const = default;
};

// 8888 target of w × h, every pixel (r, g, b, a) = start.
std::vector<Px> Reference(const SyntheticGlyphs::Dots& dots, int style, int W, int H, int x0, int y0, int tw, int th,
                          Px start, int ir, int ig, int ib) {
  // The glyph sits 8 pixels in from the corner and is cut to 640 × 480; the larger canvas, and the
  // zero returned for lookups outside it, spare the neighbour tests any edge case.
  constexpr int CW = 660, CH = 500;
  std::vector<uint8_t> glyph(CW * CH, 0), mask(CW * CH, 0);
  for (auto [x, y] : dots)
    if (8 + x >= 0 && 8 + x < 640 && 8 + y >= 0 && 8 + y < 480) glyph[(8 + y) * CW + 8 + x] = 1;
  auto G = [&](int x, int y) { return (x >= 0 && y >= 0 && x < CW && y < CH) ? glyph[y * CW + x] : 0; };
  auto M = [&](int x, int y) { return (x >= 0 && y >= 0 && x < CW && y < CH) ? mask[y * CW + x] : 0; };
  // Twice the output size in both directions: each pixel of the 2W × H cell is later made from a
  // block of 2 × 2 here.
  std::vector<Px> scratch(4 * W * 2 * H);
  for (int v = 0; v < 2 * H; ++v)
    for (int u = 0; u < 4 * W; ++u) {
      const int gx = 8 + u, gy = 8 + v;
      Px& s = scratch[v * 4 * W + u];
      // The nearest ring wins: ink takes the text colour, its direct neighbours grey, and pixels
      // exactly two away in a straight line black. All of these count as covered in the mask; the
      // rest is black too, but uncovered.
      if (G(gx, gy)) {
        s = {ir, ig, ib, 0};
        mask[gy * CW + gx] = 1;
      } else if (G(gx - 1, gy) || G(gx + 1, gy) || G(gx, gy - 1) || G(gx, gy + 1)) {
        s = {128, 128, 128, 0};
        mask[gy * CW + gx] = 1;
      } else {
        s = {0, 0, 0, 0};
        mask[gy * CW + gx] = (G(gx - 2, gy) || G(gx + 2, gy) || G(gx, gy - 2) || G(gx, gy + 2)) ? 1 : 0;
      }
    }
  std::vector<Px> out(tw * th, start);
  for (int r = 0; r < H; ++r)
    for (int c = 0; c < 2 * W; ++c) {
      const int tx = x0 + c, ty = y0 + r;
      if (tx < 0 || ty < 0 || tx >= tw || ty >= th) continue;
      const Px q[4] = {scratch[2 * r * 4 * W + 2 * c], scratch[2 * r * 4 * W + 2 * c + 1],
                       scratch[(2 * r + 1) * 4 * W + 2 * c], scratch[(2 * r + 1) * 4 * W + 2 * c + 1]};
      // Uncovered black samples are averaged in as well, which darkens the rim: 220, 128, 0 and 0
      // give 348 >> 2 = 87.
      const Px avg{(q[0].r + q[1].r + q[2].r + q[3].r) >> 2, (q[0].g + q[1].g + q[2].g + q[3].g) >> 2,
                   (q[0].b + q[1].b + q[2].b + q[3].b) >> 2, 0};
      Px& t = out[ty * tw + tx];
      const int mx = 8 + 2 * c, my = 8 + 2 * r;
      // Style 3 has hard edges: the top left sample of the block alone decides, and the target is
      // replaced, opacity included.
      if (style == 3) {
        if (M(mx, my)) t = {avg.r, avg.g, avg.b, 255};
        continue;
      }
      const int s0 = M(mx, my);
      // Counts the sample and six neighbours, leaving out upper left and lower right; those two
      // matter only in the extra point below, given when a covered sample lies between two covered
      // opposites. So k runs from 0 to 8 and p from 0 to 255.
      int k = s0 + M(mx - 1, my) + M(mx + 1, my) + M(mx, my - 1) + M(mx, my + 1) + M(mx - 1, my + 1) + M(mx + 1, my - 1);
      if (s0 && ((M(mx - 1, my - 1) && M(mx + 1, my + 1)) || (M(mx, my - 1) && M(mx, my + 1)) ||
                 (M(mx - 1, my) && M(mx + 1, my)) || (M(mx - 1, my + 1) && M(mx + 1, my - 1))))
        ++k;
      if (!k) continue;
      const int p = (k * 255) >> 3;
      // With k = 4 over opacity 77: p = 127, S = 38, A = 165, so red 30 under 220 becomes 176. A
      // cannot be 0, as k is at least 1 here.
      const int S = t.a * (255 - p) / 255, A = p + S;
      t = {(t.r * S + avg.r * p) / A, (t.g * S + avg.g * p) / A, (t.b * S + avg.b * p) / A, A};
    }
  return out;
}

TEST(OutlineReference, MatchesTheRulesOnRandomGlyphs) {
  SyntheticGlyphs glyphs;
  CFontDraw font;
  font.Init(&glyphs);
  uint32_t seed = 12345;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  // Some positions push the cell over the left, right or bottom edge of the 48 × 24 target, to
  // test the clipping.
  struct Size { int w, h, x, y; } sizes[] = {{12, 12, 3, 2}, {5, 9, -4, 1}, {21, 21, 20, 10}, {3, 4, 0, 0}, {16, 8, 40, 18}};
  for (int round = 0; round < 120; ++round) {
    const Size sz = sizes[round % 5];
    SyntheticGlyphs::Dots dots;
    const int n = round % 3 == 0 ? 600 : static_cast<int>(next() % 60);  // dense ones leave full canvases behind
    // A patch somewhere in (or partly outside) the doubled cell, so that the glyph's edges
    // fall on every column and row parity.
    const int pw = 1 + static_cast<int>(next() % (4 * sz.w + 8)), ph = 1 + static_cast<int>(next() % (2 * sz.h + 8));
    const int ox = static_cast<int>(next() % (4 * sz.w + 8)) - 4, oy = static_cast<int>(next() % (2 * sz.h + 8)) - 4;
    for (int i = 0; i < n; ++i)
      dots.emplace_back(ox + static_cast<int>(next() % pw), oy + static_cast<int>(next() % ph));
    glyphs.Set('A', dots);
    // The letter gets a new picture each round, and sizes come back every five rounds, so a cached
    // one would be stale.
    font.Cache().Clear();
    for (int style : {3, 4}) {
      CDirectDrawSurface s;
      ASSERT_EQ(s.CreateInFormat(48, 24, CDirectDrawSurface::kCapsSystemMemory, kFormat8888), 0);
      s.FillRect(0, 0, 48, 24, 30, 60, 90);
      s.alpha.Fill(round % 2 ? 255 : 77);
      const Px start{30, 60, 90, round % 2 ? 255 : 77};
      font.SetStyle(style);
      font.SetSize(sz.w, sz.h);
      font.SetPos(sz.x, sz.y);
      font.SetColor(220, 180, 40);
      font.DrawString(&s, "A");
      const auto expected = Reference(dots, style, sz.w, sz.h, sz.x, sz.y, 48, 24, start, 220, 180, 40);
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x) {
          const uint8_t* p = s.Row(y) + 4 * x;
          const Px got{p[2], p[1], p[0], s.alpha.At(x, y)};
          ASSERT_EQ(got, expected[y * 48 + x]) << "round " << round << " style " << style << " at " << x << "," << y;
        }
    }
  }
}

}  // namespace
