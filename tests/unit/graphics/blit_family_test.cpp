// The other blitters: tints, screen blend, brightening, lines, scales, rotations, mirror.
#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"
#include "graphics/pixel_convert.h"

namespace {

using fixture::GetPixel;
using fixture::Make;
using fixture::SetPixel;
// The DIB format shares the colour layout of kFormat888, so the helpers below and PackColor need
// no case of their own for it.
int LayoutOf(int f) { return f == kFormatDib ? kFormat888 : f; }
// The colour key is full green with red and blue at 0, which is 31 << 5 = 0x03E0 with five green
// bits and 63 << 5 = 0x07E0 with six.
uint32_t KeyOf(int f) {
  f = LayoutOf(f);
  return f == kFormat555 ? 0x03E0 : f == kFormat565 ? 0x07E0 : 0x00FF00;
}
// The fields of a pixel as (red, green, blue) and their maxima.
struct Rgb {
  uint32_t c[3];
};
// Bits outside the three fields are dropped, so a fourth byte in a 32-bit pixel has no influence.
// For example 0x07E0 in 565 gives (0, 63, 0).
Rgb Split(int f, uint32_t v) {
  f = LayoutOf(f);
  if (f == kFormat555) return {{(v >> 10) & 31, (v >> 5) & 31, v & 31}};
  if (f == kFormat565) return {{(v >> 11) & 31, (v >> 5) & 63, v & 31}};
  return {{(v >> 16) & 255, (v >> 8) & 255, v & 255}};
}
Rgb MaxOf(int f) {
  f = LayoutOf(f);
  if (f == kFormat555) return {{31, 31, 31}};
  if (f == kFormat565) return {{31, 63, 31}};
  return {{255, 255, 255}};
}
// The inverse of Split. The fields are not masked, so a value above its maximum would run into the
// neighbouring field.
uint32_t Join(int f, Rgb p) {
  f = LayoutOf(f);
  if (f == kFormat555) return p.c[0] << 10 | p.c[1] << 5 | p.c[2];
  if (f == kFormat565) return p.c[0] << 11 | p.c[1] << 5 | p.c[2];
  return p.c[0] << 16 | p.c[1] << 8 | p.c[2];
}

// The parameter is a pixel format, and each test below runs once for each entry of
// fixture::kAllFormats.
class Family : public ::testing::TestWithParam<int> {};

TEST_P(Family, TintedCopyAtFullStrengthGivesTheColour) {
  const int f = GetParam();
  std::mt19937 rng(1);
  CDirectDrawSurface src, dst;
  Make(src, 9, 2, f);
  Make(dst, 9, 2, f);
  fixture::Randomize(src, rng);
  // The one key pixel must leave the destination as it was. The loop below expects the tint at all
  // other positions, so the random picture must not contain the key elsewhere.
  SetPixel(src, 4, 1, KeyOf(f));
  dst.FillRect(0, 0, 9, 2, 1, 2, 3);
  const uint32_t background = GetPixel(dst, 4, 1);
  ASSERT_EQ(dst.BltTinted(0, 0, 9, 2, &src, 0, 0, 200, 40, 120, 255), 0);
  const uint32_t colour = PackColor(LayoutOf(f), 200, 40, 120);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 9; ++x) {
      // Only the colour bits are compared; the top byte of a 32-bit pixel is left out.
      const uint32_t got = GetPixel(dst, x, y) & 0xFFFFFF;
      EXPECT_EQ(got, (x == 4 && y == 1) ? background : colour) << x << "," << y;
    }
  // Strength 0 is a plain colour-key copy.
  CDirectDrawSurface plain;
  Make(plain, 9, 2, f);
  ASSERT_EQ(plain.BltTinted(0, 0, 9, 2, &src, 0, 0, 200, 40, 120, 0), 0);
  // The key pixel was skipped, so plain still holds its initial 0 there. Setting the source pixel
  // to 0 as well lets the two snapshots be compared whole.
  SetPixel(src, 4, 1, 0);
  EXPECT_EQ(fixture::Snapshot(plain), fixture::Snapshot(src));
}

TEST_P(Family, ScreenBlendFormulaAndKey) {
  const int f = GetParam();
  std::mt19937 rng(2);
  CDirectDrawSurface src, dst;
  Make(src, 17, 3, f);
  Make(dst, 17, 3, f);
  fixture::Randomize(src, rng);
  fixture::Randomize(dst, rng);
  SetPixel(src, 0, 0, KeyOf(f));
  const std::vector<uint8_t> before = fixture::Snapshot(dst);
  CDirectDrawSurface old;
  Make(old, 17, 3, f);
  // The blend overwrites its destination, so the formula needs this copy of the old pixels.
  old.Blt(0, 0, 17, 3, &dst, 0, 0, 0);
  ASSERT_EQ(dst.BltScreen(0, 0, 17, 3, &src, 0, 0), 0);
  const Rgb max = MaxOf(f);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 17; ++x) {
      const uint32_t d = GetPixel(old, x, y), s = GetPixel(src, x, y);
      if (x == 0 && y == 0) {
        EXPECT_EQ(GetPixel(dst, x, y), d);
        continue;
      }
      Rgb sd = Split(f, s), dd = Split(f, d), want;
      // The source adds a share of the room left up to the maximum. With bytes, d = 100 and s =
      // 200 give 100 + 200 · 155 / 256 = 221. Dividing by max + 1 keeps the result from passing
      // the maximum, so no clamp is needed.
      for (int i = 0; i < 3; ++i) want.c[i] = dd.c[i] + sd.c[i] * (max.c[i] - dd.c[i]) / (max.c[i] + 1);
      EXPECT_EQ(Split(f, GetPixel(dst, x, y)).c[0], want.c[0]);
      EXPECT_EQ(GetPixel(dst, x, y) & 0xFFFFFF, Join(f, want)) << x << "," << y;
    }
}

TEST_P(Family, BrightenSaturates) {
  const int f = GetParam();
  CDirectDrawSurface src, dst;
  Make(src, 3, 1, f);
  Make(dst, 3, 1, f);
  // Red saturates, as 250 + 16 is above 255. The other amounts, 8, 16 and 24, are multiples of 8
  // and so survive the five-bit fields without rounding, which lets one expected colour serve all
  // formats.
  SetPixel(src, 0, 0, PackColor(LayoutOf(f), 250, 8, 0));
  SetPixel(src, 1, 0, PackColor(LayoutOf(f), 0, 0, 0));
  ASSERT_EQ(dst.Brighten(&src, 16), 0);
  EXPECT_EQ(GetPixel(dst, 0, 0), PackColor(LayoutOf(f), 255, 24, 16));
  EXPECT_EQ(GetPixel(dst, 1, 0), PackColor(LayoutOf(f), 16, 16, 16));
  EXPECT_EQ(dst.GetDirty(), (DirtyRect{0, 0, 3, 1}));
}

TEST_P(Family, TintRectPullsTowardTheColour) {
  const int f = GetParam();
  CDirectDrawSurface s;
  Make(s, 6, 4, f);
  s.FillRect(0, 0, 6, 4, 255, 255, 255);
  const uint32_t white = GetPixel(s, 0, 0);
  // The rectangle starts at x 2 and is 10 wide on a surface of 6, so it has to be cut at the right
  // edge. (1, 1) lies just left of it and must stay white; (3, 2) lies inside.
  ASSERT_EQ(s.TintRect(2, 1, 10, 2, 128, 0, 0, 0), 0);
  EXPECT_EQ(s.GetDirty(), (DirtyRect{0, 0, 6, 4}));  // from the fill
  EXPECT_EQ(GetPixel(s, 1, 1), white);
  const Rgb max = MaxOf(f);
  Rgb got = Split(f, GetPixel(s, 3, 2));
  for (int i = 0; i < 3; ++i) {
    // 16-bit: (0·128 + max·128) >> 8; bytes: D[255][128]
    const uint32_t want = LayoutOf(f) == kFormat555 || LayoutOf(f) == kFormat565 ? max.c[i] * 128 / 256 : 127;
    EXPECT_EQ(got.c[i], want) << i;
  }
  ASSERT_EQ(s.TintAll(0, 9, 9, 9), 0);
  EXPECT_EQ(GetPixel(s, 0, 0), white);  // weight 0 changes nothing
}

TEST_P(Family, LinesLightenOnlyWhereTheMaskIsClear) {
  const int f = GetParam();
  CDirectDrawSurface s;
  Make(s, 10, 10, f);
  CGrayMap mask;
  mask.Create(10, 10);
  // Any value other than 0 blocks the line. The diagonal has ten pixels and this one is left out,
  // hence the nine lit pixels expected below.
  mask.Row(5)[5] = 1;
  ASSERT_EQ(s.DrawLineMasked(0, 0, 9, 9, 128, &mask), 0);
  int lit = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      if (GetPixel(s, x, y) != 0) {
        ++lit;
        EXPECT_EQ(x, y);
      }
  EXPECT_EQ(lit, 9);
  EXPECT_EQ(GetPixel(s, 5, 5), 0u);
  const uint32_t lightened = GetPixel(s, 2, 2);
  const uint32_t want = LayoutOf(f) == kFormat555 ? 0x3DEF   // (31·128) >> 8 = 15 per field
                        : LayoutOf(f) == kFormat565 ? PackColor(kFormat565, 128, 128, 128)
                                                    : 0x808080u;  // S[255][128]
  EXPECT_EQ(lightened, want);
  // A line from far outside is cut to the surface, and the own alpha plane masks DrawLine.
  CDirectDrawSurface t;
  Make(t, 10, 10, f);
  t.alpha.Row(3)[0] = 255;
  // The ends are 4,000,000,000 apart, more than a 32-bit int can hold, so the clipping has to
  // compute in something wider. Only row 3, covered by the alpha plane, may stay dark.
  ASSERT_EQ(t.DrawLine(0, -2000000000, 0, 2000000000, 255), 0);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(GetPixel(t, 0, y) != 0, y != 3) << y;
  // A line that misses the surface entirely is reported as failed, not as a success that drew
  // nothing.
  EXPECT_EQ(t.DrawLine(-50, -50, -10, -60, 255), CDirectDrawSurface::kFailed);
}

TEST_P(Family, ScaledCopiesPickTheNearestPixel) {
  const int f = GetParam();
  std::mt19937 rng(4);
  CDirectDrawSurface src, dst, masked, added;
  Make(src, 4, 3, f);
  Make(dst, 12, 9, f);
  fixture::Randomize(src, rng);
  ASSERT_EQ(dst.BltScaled(-2, 1, 8, 6, &src), 0);  // twice as large, partly left of the surface
  // Two columns are cut off on the left, so the sampling must start inside the source: x = 0 shows
  // source column (0 + 2) / 2 = 1, not column 0. The dirty rectangle covers just the visible part,
  // with right and bottom exclusive.
  for (int y = 1; y < 7; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(GetPixel(dst, x, y), GetPixel(src, (x + 2) / 2, (y - 1) / 2)) << x << "," << y;
  EXPECT_EQ(dst.GetDirty(), (DirtyRect{0, 1, 6, 7}));
  // Masked: only where the mask is 0.
  Make(masked, 4, 3, f);
  CGrayMap mask;
  mask.Create(4, 3);
  mask.Row(1)[2] = 9;
  ASSERT_EQ(masked.BltScaledMasked(0, 0, 4, 3, &src, &mask), 0);
  EXPECT_EQ(GetPixel(masked, 2, 1), 0u);
  EXPECT_EQ(GetPixel(masked, 3, 1), GetPixel(src, 3, 1));
  // Additive: saturating, key skipped.
  Make(added, 4, 3, f);
  added.FillRect(0, 0, 4, 3, 200, 200, 200);
  CDirectDrawSurface flake;
  Make(flake, 2, 1, f);
  SetPixel(flake, 0, 0, PackColor(LayoutOf(f), 100, 16, 0));
  SetPixel(flake, 1, 0, KeyOf(f));
  // The two source pixels are stretched to four, so x = 0 and 1 come from the first and x = 2 and
  // 3 from the key pixel. At x = 1 red is 200 + 100, cut to 255, and green 200 + 16 = 216; at x =
  // 2 the background stays.
  ASSERT_EQ(added.BltScaledAdd(0, 0, 4, 1, &flake), 0);
  EXPECT_EQ(GetPixel(added, 1, 0), PackColor(LayoutOf(f), 255, 216, 200));
  EXPECT_EQ(GetPixel(added, 2, 0), PackColor(LayoutOf(f), 200, 200, 200));
}

TEST_P(Family, ScaledAlphaAtUnitScaleIsThePerPixelBlend) {
  const int f = GetParam();
  std::mt19937 rng(6);
  CDirectDrawSurface src, a, b;
  Make(src, 21, 5, f);
  Make(a, 30, 9, f);
  Make(b, 30, 9, f);
  fixture::Randomize(src, rng);
  fixture::Randomize(a, rng);
  b.Blt(0, 0, 30, 9, &a, 0, 0, 0);
  // With the vector path on, byte formats may round differently from the scalar formula, as
  // blit_vector_test.cpp models. Forcing the scalar path makes an exact comparison of the two
  // blitters possible.
  fixture::ScopedMmx scalar(false);
  // 1024 stands for a scale of one, so the 21 × 5 source keeps its size and can be compared with
  // the unscaled blend at the same place.
  ASSERT_EQ(a.BltScaledAlpha(3, 2, &src, 1024), 0);
  ASSERT_EQ(b.InnerAlphaBlt(3, 2, 21, 5, &src, 0, 0), 0);
  EXPECT_EQ(fixture::Snapshot(a), fixture::Snapshot(b));
}

TEST_P(Family, RotationKeepsUncoveredPixelsAndTurnsExactly) {
  const int f = GetParam();
  std::mt19937 rng(8);
  CDirectDrawSurface src, same, quarter;
  Make(src, 6, 4, f);
  fixture::Randomize(src, rng);
  Make(same, 10, 8, f);
  same.FillRect(0, 0, 10, 8, 1, 1, 1);
  const uint32_t fill = GetPixel(same, 0, 0);
  ASSERT_EQ(same.BltRotated(0, 0, 10, 8, &src, 0, 1024), 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      // The 6 × 4 source is centred in the 10 × 8 area, which leaves a border of (10 − 6) / 2 = 2
      // columns and (8 − 4) / 2 = 2 rows where the fill must survive.
      const bool inside = x >= 2 && x < 8 && y >= 2 && y < 6;
      EXPECT_EQ(GetPixel(same, x, y), inside ? GetPixel(src, x - 2, y - 2) : fill) << x << "," << y;
    }
  Make(quarter, 10, 10, f);
  ASSERT_EQ(quarter.BltRotated(0, 0, 10, 10, &src, 256, 1024), 0);
  for (int v = 0; v < 10; ++v)
    for (int u = 0; u < 10; ++u) {
      // An angle of 256 is a quarter turn, and centre (5, 5) shows source (3, 2). One step right,
      // at (6, 5), shows (3, 1), one row up; one step down, at (5, 6), shows (4, 2), one column
      // on. Positions that map outside the source are not checked here.
      const int sx = 3 + (v - 5), sy = 2 - (u - 5);
      if (sx >= 0 && sx < 6 && sy >= 0 && sy < 4) {
        EXPECT_EQ(GetPixel(quarter, u, v), GetPixel(src, sx, sy)) << u << "," << v;
      }
    }
  // A sprite whose turned square is off the surface draws nothing.
  CDirectDrawSurface target;
  Make(target, 10, 10, f);
  // Being off the surface is a success here, unlike DrawLine, which returns kFailed for a line
  // outside.
  ASSERT_EQ(target.BltRotatedSprite(30, 30, &src, 6, 4, 100, 1024), 0);
  EXPECT_FALSE(target.IsDirty());
  // Without a turn the position is the sprite's top left corner: source (0, 0) lands on (2, 3) and
  // the last pixel (5, 3) on (7, 6).
  ASSERT_EQ(target.BltRotatedSprite(2, 3, &src, 6, 4, 0, 1024), 0);
  EXPECT_EQ(GetPixel(target, 2, 3), GetPixel(src, 0, 0));
  EXPECT_EQ(GetPixel(target, 7, 6), GetPixel(src, 5, 3));
}

TEST_P(Family, MirrorFlipsPixelsAndAlpha) {
  const int f = GetParam();
  CDirectDrawSurface s;
  Make(s, 5, 2, f);
  SetPixel(s, 0, 1, PackColor(LayoutOf(f), 255, 0, 0));
  // The alpha plane must move with the pixels: column x goes to 4 − x, so the 77 in column 1 ends
  // in column 3. Row 1 is used so that a swap of rows would show.
  s.alpha.Row(1)[1] = 77;
  ASSERT_EQ(s.Mirror(), 0);
  EXPECT_EQ(GetPixel(s, 4, 1), PackColor(LayoutOf(f), 255, 0, 0));
  EXPECT_EQ(GetPixel(s, 0, 1), 0u);
  EXPECT_EQ(s.alpha.At(3, 1), 77);
}

TEST_P(Family, StretchMapsRectangles) {
  const int f = GetParam();
  std::mt19937 rng(9);
  CDirectDrawSurface src, dst;
  Make(src, 8, 8, f);
  Make(dst, 8, 8, f);
  fixture::Randomize(src, rng);
  ASSERT_EQ(dst.StretchBlt(0, 0, 4, 4, &src, 0, 0, 8, 8), 0);  // halve
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dst, x, y), GetPixel(src, 2 * x, 2 * y));
  EXPECT_EQ(dst.GetDirty(), (DirtyRect{0, 0, 4, 4}));
  // An empty destination is refused; halving above shows that the scale comes from the two
  // rectangle sizes, which a width of 0 would leave undefined.
  EXPECT_EQ(dst.StretchBlt(0, 0, 0, 4, &src, 0, 0, 8, 8), CDirectDrawSurface::kFailed);
}

// A format added to kAllFormats without a branch in the helpers above is treated as one with 8-bit
// fields.
INSTANTIATE_TEST_SUITE_P(Formats, Family, ::testing::ValuesIn(fixture::kAllFormats));

}  // namespace
