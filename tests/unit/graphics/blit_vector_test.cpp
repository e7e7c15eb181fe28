// The blends that have a vector path, in every format and with the flag forced each way,
// against plain per-pixel models of their formulas on random pictures.
#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"

namespace {

using fixture::GetPixel;
using fixture::ScopedMmx;

// The share of v at weight a out of 255, rounded down.
int ModelS(int v, int a) { return v * a / 255; }
// The complementary share. Two shares rounded down can fall one short of v, and the missing unit
// is given to this one, so both add up to v exactly. For v = 100 and a = 77 they are 30 and 69;
// since 99 is not 100, the result is 70.
int ModelD(int v, int a) {
  int d = v * (255 - a) / 255;
  return ModelS(v, a) + d != v ? d + 1 : d;
}
// Because the two shares of a value add up to it, blending a value with itself changes nothing.
// For s = 200, d = 100 and a = 77 this gives 60 + 70 = 130.
int ModelTable(int s, int d, int a) { return ModelS(s, a) + ModelD(d, a); }

struct Field {
  int shift;
  int max;
};
// Anything other than 555 is taken as 565, so call this for 16-bit formats only.
std::vector<Field> FieldsOf(int format) {
  if (format == kFormat555) return {{10, 31}, {5, 31}, {0, 31}};
  return {{11, 31}, {5, 63}, {0, 31}};
}
// Per field (s·ws + d·wd) >> 8.
uint32_t ModelMix16(int format, uint32_t s, uint32_t d, uint32_t ws, uint32_t wd) {
  // With weights that add up to 256 equal pixels stay as they are, and a field cannot overflow
  // into the next. With a sum of 255 they darken slightly: a field of 31 becomes 31 · 255 >> 8 =
  // 30.
  uint32_t out = 0;
  for (Field f : FieldsOf(format))
    out |= ((((s >> f.shift) & f.max) * ws + ((d >> f.shift) & f.max) * wd) >> 8) << f.shift;
  return out;
}

bool Is16(int format) { return format == kFormat555 || format == kFormat565; }
int Bytes(int format) { return BytesPerPixel(format); }

// Applies a byte-wise function to pixel (x, y) of a row of bytes.
uint8_t* At(std::vector<uint8_t>& img, int w, int B, int x, int y) { return img.data() + (static_cast<size_t>(y) * w + x) * B; }

// A destination corner, a size and a source corner. Each rectangle must lie inside the 61 × 11
// surfaces, because the models index the snapshots without clipping.
struct Rect {
  int dx, dy, w, h, sx, sy;
};
// The mix of widths and starting columns covers runs with a remainder after the vector steps,
// starts at odd offsets, and a width of 1, which is less than one step. Several of them end
// exactly at the right or bottom edge.
const Rect kRects[] = {{0, 0, 61, 11, 0, 0}, {3, 1, 37, 7, 5, 2}, {5, 2, 1, 3, 0, 0}, {1, 0, 17, 5, 40, 6}, {2, 3, 58, 8, 1, 0}};

// Paths: 0 scalar (flag off), 1 vector with plain SSE2, 2 vector with AVX2/SSSE3 where present.
class VectorPaths : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  int format() const { return std::get<0>(GetParam()); }
  bool mmx() const { return std::get<1>(GetParam()) != 0; }
  // Path 2 also turns mmx() on, so the wide code is a variant of the vector path and the models
  // need only look at mmx().
  bool wide() const { return std::get<1>(GetParam()) == 2; }
};

// ---- InnerAlphaBlt ----

void ModelAlphaRow(int format, bool mmx, uint8_t* d, const uint8_t* s, const uint8_t* a, int w) {
  const int B = Bytes(format);
  if (Is16(format)) {
    for (int x = 0; x < w; ++x) {
      uint32_t sv = s[2 * x] | s[2 * x + 1] << 8, dv = d[2 * x] | d[2 * x + 1] << 8, out;
      // Alpha 0 and 255 are taken out first because the general weights would miss them: alpha 0
      // would still give the source a weight of 1. In between, the weights a + 1 and 255 − a add
      // up to 256, such as 129 and 127 for alpha 128.
      if (a[x] == 0) out = dv;
      else if (a[x] == 255) out = sv;
      else out = ModelMix16(format, sv, dv, a[x] + 1u, 255u - a[x]);
      d[2 * x] = static_cast<uint8_t>(out), d[2 * x + 1] = static_cast<uint8_t>(out >> 8);
    }
    return;
  }
  const int n = w * B;
  int done = 0;
  if (mmx) {
    // The vector path works in steps of eight bytes, not in pixels, so with three bytes per pixel
    // a step can begin or end inside a pixel, and a / B finds the alpha of each byte. done
    // remembers where the last full step ended.
    for (int step = 0; step + 8 <= n; step += 8, done = step) {
      bool all0 = true, all255 = true;
      // The exact skip and copy apply only if all eight bytes agree. In a mixed step even a byte
      // with alpha 255 goes through the formula, where a source of 200 becomes 255 · 200 >> 8 =
      // 199.
      for (int k = 0; k < 8; ++k) all0 &= a[(step + k) / B] == 0, all255 &= a[(step + k) / B] == 255;
      for (int k = 0; k < 8; ++k) {
        const int i = step + k, wt = a[i / B];
        if (all0) continue;
        // This rounds differently from the table used for the tail: for s = 200, d = 100 and alpha
        // 128 it gives 38300 >> 8 = 149, while ModelTable gives 150. The model must therefore know
        // which bytes belong to full steps.
        d[i] = all255 ? s[i] : static_cast<uint8_t>(((255 - wt) * d[i] + wt * s[i]) >> 8);
      }
    }
  }
  // Covers the whole row on the scalar path, where done is still 0, and the remaining bytes after
  // the last full step on the vector path.
  for (int i = done; i < n; ++i) d[i] = static_cast<uint8_t>(ModelTable(s[i], d[i], a[i / B]));
}

TEST_P(VectorPaths, InnerAlphaBltMatchesItsFormula) {
  ScopedMmx flag(mmx(), wide());
  std::mt19937 rng(7 + format());
  for (const Rect& r : kRects) {
    CDirectDrawSurface dst, src;
    ASSERT_EQ(dst.CreateInFormat(61, 11, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
    ASSERT_EQ(src.CreateInFormat(61, 11, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
    fixture::Randomize(dst, rng);
    fixture::Randomize(src, rng);
    std::vector<uint8_t> expected = fixture::Snapshot(dst), from = fixture::Snapshot(src);
    const int B = Bytes(format());
    // The model blends in place on the snapshot of the destination, so pixels outside the
    // rectangle keep their old values there. The comparison of whole pictures then also catches a
    // blit that writes past its rectangle.
    for (int j = 0; j < r.h; ++j)
      ModelAlphaRow(format(), mmx(), At(expected, 61, B, r.dx, r.dy + j), At(from, 61, B, r.sx, r.sy + j),
                    src.alpha.Row(r.sy + j) + r.sx, r.w);
    // Mode 2 takes the alpha blend through the general Blt entry; the next test calls
    // InnerAlphaBlt directly.
    ASSERT_EQ(dst.Blt(r.dx, r.dy, r.w, r.h, &src, r.sx, r.sy, 2), 0);
    EXPECT_EQ(fixture::FirstDifference(fixture::Snapshot(dst), expected), "") << "rect " << r.dx << "," << r.dy << " " << r.w << "x" << r.h;
    EXPECT_EQ(dst.GetDirty(), (DirtyRect{r.dx, r.dy, r.dx + r.w, r.dy + r.h}));
  }
}

TEST_P(VectorPaths, InnerAlphaBltWithAlphaZeroOrFull) {
  ScopedMmx flag(mmx(), wide());
  std::mt19937 rng(3);
  CDirectDrawSurface dst, src;
  ASSERT_EQ(dst.CreateInFormat(45, 6, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
  ASSERT_EQ(src.CreateInFormat(45, 6, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
  fixture::Randomize(dst, rng);
  fixture::Randomize(src, rng);
  const std::vector<uint8_t> before = fixture::Snapshot(dst);
  src.alpha.Fill(0);
  ASSERT_EQ(dst.InnerAlphaBlt(0, 0, 45, 6, &src, 0, 0), 0);
  EXPECT_EQ(fixture::Snapshot(dst), before);
  src.alpha.Fill(255);
  // Full alpha must give an exact copy in each path, without the loss of one that the mixed
  // formula would bring.
  ASSERT_EQ(dst.InnerAlphaBlt(0, 0, 45, 6, &src, 0, 0), 0);
  EXPECT_EQ(fixture::Snapshot(dst), fixture::Snapshot(src));
  // A surface cannot be blended onto itself, and the call says so with an error code of its own.
  EXPECT_EQ(dst.InnerAlphaBlt(0, 0, 45, 6, &dst, 0, 0), CDirectDrawSurface::kSelf);
}

// ---- BlendConst ----

TEST_P(VectorPaths, BlendConstMatchesItsFormula) {
  ScopedMmx flag(mmx(), wide());
  std::mt19937 rng(11 + format());
  const int B = Bytes(format());
  // 0 and 255 are absent because they do not follow the formula; the next test covers them.
  for (int alphaValue : {1, 77, 128, 254}) {
    for (const Rect& r : kRects) {
      CDirectDrawSurface dst, back, front;
      for (CDirectDrawSurface* s : {&dst, &back, &front}) {
        ASSERT_EQ(s->CreateInFormat(61, 11, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
        fixture::Randomize(*s, rng);
      }
      std::vector<uint8_t> expected = fixture::Snapshot(dst), b = fixture::Snapshot(back), f = fixture::Snapshot(front);
      for (int j = 0; j < r.h; ++j)
        for (int i = 0; i < r.w; ++i) {
          uint8_t* out = At(expected, 61, B, r.dx + i, r.dy + j);
          // The back is read at the destination's position, while the front has its own corner sx,
          // sy.
          const uint8_t* bp = At(b, 61, B, r.dx + i, r.dy + j);
          const uint8_t* fp = At(f, 61, B, r.sx + i, r.sy + j);
          if (Is16(format())) {
            uint32_t bv = bp[0] | bp[1] << 8, fv = fp[0] | fp[1] << 8, v;
            // The 16-bit weights depend on path and format. For alpha 128 they are 128 and 128 in
            // the vector path, 128 and 127 in scalar 555, and 129 and 127 in scalar 565. The
            // scalar 555 sum of 255 can lose one unit per field even when back and front are
            // equal.
            if (mmx()) v = ModelMix16(format(), fv, bv, alphaValue, 256 - alphaValue);
            else if (format() == kFormat555) v = ModelMix16(format(), fv, bv, alphaValue, 255 - alphaValue);
            else v = ModelMix16(format(), fv, bv, alphaValue + 1, 255 - alphaValue);
            out[0] = static_cast<uint8_t>(v), out[1] = static_cast<uint8_t>(v >> 8);
          } else {
            // Byte formats use the table in the scalar and vector paths alike, unlike
            // InnerAlphaBlt.
            for (int k = 0; k < B; ++k) out[k] = static_cast<uint8_t>(ModelTable(fp[k], bp[k], alphaValue));
          }
        }
      ASSERT_EQ(dst.BlendConst(r.dx, r.dy, r.w, r.h, &back, &front, r.sx, r.sy, alphaValue), 0);
      ASSERT_EQ(fixture::FirstDifference(fixture::Snapshot(dst), expected), "") << "alpha " << alphaValue << " rect " << r.dx << "," << r.dy;
    }
  }
}

TEST_P(VectorPaths, BlendConstZeroWritesNothingAndFullCopiesFront) {
  ScopedMmx flag(mmx(), wide());
  std::mt19937 rng(5);
  CDirectDrawSurface dst, back, front;
  for (CDirectDrawSurface* s : {&dst, &back, &front}) {
    ASSERT_EQ(s->CreateInFormat(33, 4, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
    fixture::Randomize(*s, rng);
  }
  const std::vector<uint8_t> before = fixture::Snapshot(dst);
  // Alpha 0 does not copy the back: the destination keeps whatever it held and is not marked
  // dirty. It shows the back only if the back was already there.
  ASSERT_EQ(dst.BlendConst(0, 0, 33, 4, &back, &front, 0, 0, 0), 0);
  EXPECT_EQ(fixture::Snapshot(dst), before);
  EXPECT_FALSE(dst.IsDirty());
  ASSERT_EQ(dst.BlendConst(0, 0, 33, 4, &back, &front, 0, 0, 255), 0);
  EXPECT_EQ(fixture::Snapshot(dst), fixture::Snapshot(front));
}

// The back taken from a band of its own (the rows of the destination's rectangle and no
// more) gives what the back in place gives; a rectangle outside any of the three draws nothing.
TEST_P(VectorPaths, BlendConstWithTheBackElsewhereMatchesTheBackInPlace) {
  ScopedMmx flag(mmx(), wide());
  std::mt19937 rng(17 + format());
  for (int alphaValue : {0, 1, 128, 254, 255}) {
    for (const Rect& r : kRects) {
      CDirectDrawSurface dst, back, front, want, band;
      for (CDirectDrawSurface* s : {&dst, &back, &front}) {
        ASSERT_EQ(s->CreateInFormat(61, 11, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
        fixture::Randomize(*s, rng);
      }
      ASSERT_EQ(want.CreateInFormat(61, 11, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
      // want starts as a copy of dst, so the pixels outside the rectangle agree, and so does the
      // whole picture at alpha 0, where nothing is written.
      want.Blt(0, 0, 61, 11, &dst, 0, 0, 0);
      want.BlendConst(r.dx, r.dy, r.w, r.h, &back, &front, r.sx, r.sy, alphaValue);
      // The band has room for the back at (2, 1) and not one column or row more, so a bounds check
      // that is too strict by one would refuse the call. The shifted corner also gives the back
      // another alignment than the destination.
      ASSERT_EQ(band.CreateInFormat(r.w + 2, r.h + 1, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
      band.Blt(2, 1, r.w, r.h, &back, r.dx, r.dy, 0);
      ASSERT_EQ(dst.BlendConst(r.dx, r.dy, r.w, r.h, &band, 2, 1, &front, r.sx, r.sy, alphaValue), 0);
      ASSERT_EQ(fixture::FirstDifference(fixture::Snapshot(dst), fixture::Snapshot(want)), "")
          << "alpha " << alphaValue << " rect " << r.dx << "," << r.dy;
    }
  }
  struct Outside {
    int dx, dy, bx, by, sx, sy, w, h;
  };
  // All three are 61 × 11: each case reaches past one of them by a row or a column (or is empty).
  const Outside outside[] = {{-1, 0, 0, 0, 0, 0, 5, 5}, {0, 0, 0, 7, 0, 0, 5, 5}, {0, 0, 0, 0, 57, 0, 5, 5},
                             {0, 7, 0, 0, 0, 0, 5, 5},  {0, 0, 0, 0, 0, -2, 5, 5}, {0, 0, 57, 0, 0, 0, 5, 5},
                             {0, 0, 0, 0, 0, 0, 0, 5}};
  CDirectDrawSurface dst, band, front;
  ASSERT_EQ(dst.CreateInFormat(61, 11, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
  ASSERT_EQ(band.CreateInFormat(61, 11, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
  ASSERT_EQ(front.CreateInFormat(61, 11, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
  for (CDirectDrawSurface* s : {&dst, &band, &front}) fixture::Randomize(*s, rng);
  const std::vector<uint8_t> before = fixture::Snapshot(dst);
  // Marks left by filling the surface would make the final IsDirty check meaningless.
  dst.ClearDirty();
  // This overload does not clip; it refuses a rectangle that does not fit. A back starting at row
  // 7 with height 5 would end at 12, past the 11 rows, and a front at column 57 with width 5 at
  // 62, past the 61 columns. Alpha 100 keeps the special cases of 0 and 255 out of it.
  for (const Outside& o : outside) {
    EXPECT_EQ(dst.BlendConst(o.dx, o.dy, o.w, o.h, &band, o.bx, o.by, &front, o.sx, o.sy, 100),
              CDirectDrawSurface::kFailed)
        << o.dx << "," << o.dy << " back " << o.bx << "," << o.by << " front " << o.sx << "," << o.sy;
  }
  EXPECT_EQ(fixture::Snapshot(dst), before);
  EXPECT_FALSE(dst.IsDirty());
}

// ---- CrossFadeMask ----

TEST_P(VectorPaths, CrossFadeMaskMatchesItsFormula) {
  ScopedMmx flag(mmx(), wide());
  std::mt19937 rng(13 + format());
  const int B = Bytes(format());
  for (int width : {61, 64, 1, 19}) {
    CDirectDrawSurface dst, before, after;
    for (CDirectDrawSurface* s : {&dst, &before, &after}) {
      ASSERT_EQ(s->CreateInFormat(width, 5, CDirectDrawSurface::kCapsSystemMemory, format()), 0);
      fixture::Randomize(*s, rng);
    }
    CGrayMap mask;
    ASSERT_EQ(mask.Create(width, 5), 0);
    // Of every seven mask values one is 0 and one is 255, so both ends are certain to occur among
    // the random ones, except at width 1, where there are only five values in total.
    for (int i = 0; i < width * 5; ++i) mask.pixels[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : i % 7 == 1 ? 255 : rng());
    std::vector<uint8_t> expected(static_cast<size_t>(width) * 5 * B), b = fixture::Snapshot(before), a = fixture::Snapshot(after);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < width; ++x) {
        const int m = mask.Row(y)[x];
        uint8_t* out = At(expected, width, B, x, y);
        const uint8_t* bp = At(b, width, B, x, y);
        const uint8_t* ap = At(a, width, B, x, y);
        if (Is16(format())) {
          // Raising any weight but 0 by one makes the ends exact: 0 gives 0 and 256, a pure copy
          // of before, and 255 gives 256 and 0, a pure copy of after. In between, 128 gives 129
          // and 127.
          const uint32_t wt = m ? m + 1 : 0;
          uint32_t v = ModelMix16(format(), ap[0] | ap[1] << 8, bp[0] | bp[1] << 8, wt, 256 - wt);
          out[0] = static_cast<uint8_t>(v), out[1] = static_cast<uint8_t>(v >> 8);
        } else {
          // At the ends the table is exact as well: with m = 255 the share of before is 0, and
          // with m = 0 that of after is.
          for (int k = 0; k < B; ++k) out[k] = static_cast<uint8_t>(ModelTable(ap[k], bp[k], m));
        }
      }
    ASSERT_EQ(dst.CrossFadeMask(&before, &after, &mask), 0);
    EXPECT_EQ(fixture::FirstDifference(fixture::Snapshot(dst), expected), "") << "width " << width;
    EXPECT_EQ(dst.GetDirty(), (DirtyRect{0, 0, width, 5}));
  }
}

// googletest allows only letters, digits and underscores in these names, and they must be unique.
// The format number and the path suffix together ensure both.
std::string ParamName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  static const char* const kPaths[] = {"_scalar", "_sse2", "_wide"};
  return "F" + std::to_string(std::get<0>(info.param)) + kPaths[std::get<1>(info.param)];
}

// Combines each format with paths 0, 1 and 2. A further path needs a suffix in kPaths too, since
// ParamName uses the number as an index.
INSTANTIATE_TEST_SUITE_P(AllFormats, VectorPaths,
                         ::testing::Combine(::testing::ValuesIn(fixture::kAllFormats), ::testing::Values(0, 1, 2)), ParamName);

}  // namespace
