// The vector paths of the tints, brightening, the negative, the additive and masked scales and
// the scaled alpha blit give the scalar paths' bytes in every format, on odd widths and clipped
// areas; nearest scaling (which repeats or gathers rows and precomputes its columns) against a
// plain model.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "fixtures.h"
#include "resources/gray_map.h"

namespace {

using fixture::FirstDifference;
using fixture::GetPixel;
using fixture::Make;
using fixture::ScopedMmx;
using fixture::SetPixel;
using fixture::Snapshot;

struct Size {
  int w, h;
};
// Widths shorter than a vector block, one past 16 and 32, and an exact 64, so the block loops and
// the code for leftover pixels both run, each also without the other.
const Size kSizes[] = {{1, 1}, {7, 3}, {17, 5}, {33, 4}, {50, 3}, {64, 2}, {83, 5}};

// Formats other than the two 16-bit ones, kFormatDib included, share the 24-bit key.
uint32_t KeyOf(int format) {
  return format == kFormat555 ? kKey555 : format == kFormat565 ? kKey565 : kKey24;
}

// Random pictures with some key pixels; the same seed gives the same pictures.
void Fill(CDirectDrawSurface& s, unsigned seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      uint32_t v = fixture::RandomPixel(s.formatCode, rng);
      // About one pixel in five becomes a key. In 8888 it keeps its random fourth byte, so a
      // vector comparison that forgets to mask that byte shows up as a difference.
      if (rng() % 5 == 0) v = KeyOf(s.formatCode) | (s.formatCode == kFormat8888 ? v & 0xFF000000u : 0);
      SetPixel(s, x, y, v);
    }
}

using Operation = std::function<void(CDirectDrawSurface& dst, CDirectDrawSurface& src, const CGrayMap& mask)>;

// The name goes into the failure message. run draws into the first surface, and an operation that
// needs no source or mask ignores those arguments.
struct Case {
  std::string name;
  Operation run;
};

// Builds the list of drawing calls to compare. Their return codes are ignored on purpose of the
// list: on the smallest sizes a clipped call may have nothing to draw, and then the paths just
// have to agree on an unchanged picture. Lambdas capture loop values by copy because they run
// after the loop has ended.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (int level : {0, 1, 100, 255})
    cases.push_back({"Brighten " + std::to_string(level),
                     [level](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap&) { d.Brighten(&s, level); }});
  // Source and destination are the same surface here, so a path that wrote a pixel before it had
  // finished reading it would differ.
  cases.push_back({"Brighten in place", [](CDirectDrawSurface& d, CDirectDrawSurface&, const CGrayMap&) { d.Brighten(&d, 77); }});
  for (int weight : {0, 1, 128, 254, 255})
    cases.push_back({"TintAll " + std::to_string(weight), [weight](CDirectDrawSurface& d, CDirectDrawSurface&, const CGrayMap&) {
                       d.TintAll(weight, 200, 30, 255);
                     }});
  cases.push_back({"TintRect clipped left", [](CDirectDrawSurface& d, CDirectDrawSurface&, const CGrayMap&) {
                     d.TintRect(-3, 1, d.Width(), d.Height(), 100, 0, 0, 0);
                   }});
  cases.push_back({"TintRect clipped right", [](CDirectDrawSurface& d, CDirectDrawSurface&, const CGrayMap&) {
                     d.TintRect(2, -1, 100, 100, 190, 90, 250, 7);
                   }});
  cases.push_back({"Invert", [](CDirectDrawSurface& d, CDirectDrawSurface&, const CGrayMap&) { d.Invert(); }});
  cases.push_back({"BltScaledAdd unscaled", [](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap&) {
                     d.BltScaledAdd(0, 0, s.Width(), s.Height(), &s, nullptr);
                   }});
  cases.push_back({"BltScaledAdd unscaled, clipped", [](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap&) {
                     d.BltScaledAdd(-2, 1, s.Width(), s.Height(), &s, nullptr);
                   }});
  cases.push_back({"BltScaledAdd masked", [](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap& m) {
                     d.BltScaledAdd(1, 0, s.Width(), s.Height(), &s, &m);
                   }});
  cases.push_back({"BltScaledAdd doubled", [](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap&) {
                     // Starting at -1 makes the first visible column the second half of source
                     // pixel 0, so pairs of equal pixels do not line up with the start of the row.
                     // The right side is cut as well, as the drawing is twice as wide as the
                     // target.
                     d.BltScaledAdd(-1, 0, s.Width() * 2, s.Height() * 2, &s, nullptr);
                   }});
  cases.push_back({"BltScaledAdd doubled, masked", [](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap& m) {
                     d.BltScaledAdd(-1, 0, s.Width() * 2, s.Height() * 2, &s, &m);
                   }});
  cases.push_back({"BltScaledAdd reduced, masked", [](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap& m) {
                     // The + 1 keeps the width above zero: 83 becomes 56, and a width of 1 stays 1
                     // where 2 / 3 would give 0.
                     d.BltScaledAdd(2, 0, s.Width() * 2 / 3 + 1, s.Height(), &s, &m);
                   }});
  cases.push_back({"BltScaledMasked unscaled, clipped", [](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap& m) {
                     d.BltScaledMasked(-2, 1, s.Width(), s.Height(), &s, &m);
                   }});
  cases.push_back({"BltScaledMasked enlarged", [](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap& m) {
                     d.BltScaledMasked(1, -1, s.Width() * 3 / 2 + 1, s.Height() * 2, &s, &m);
                   }});
  // The scale is in 1024ths: unscaled, doubled, about 1.46 and about 0.68. The unscaled case
  // starts at the corner, the others three columns left of it, and the doubled one is also cut by
  // a row at the top.
  for (int scale : {1024, 2048, 1500, 700})
    cases.push_back({"BltScaledAlpha " + std::to_string(scale), [scale](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap&) {
                       d.BltScaledAlpha(scale == 1024 ? 0 : -3, scale == 2048 ? -1 : 0, &s, scale);
                     }});
  cases.push_back({"BltScaledAlpha unscaled, clipped", [](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap&) {
                     d.BltScaledAlpha(3, 1, &s, 1024);
                   }});
  // Doubled from an even column, cut at the right and the bottom.
  cases.push_back({"BltScaledAlpha doubled, clipped right", [](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap&) {
                     d.BltScaledAlpha(2, 1, &s, 2048);
                   }});
  return cases;
}

}  // namespace

TEST(VectorRows, VectorPathsGiveTheScalarBytes) {
  for (int format : fixture::kAllFormats) {
    for (Size size : kSizes) {
      for (const Case& c : Cases()) {
        std::vector<uint8_t> results[3];
        for (int path = 0; path < 3; ++path) {
          // Path 0 is scalar and gives the reference, path 1 turns on the vector code and path 2
          // its wide form. Surfaces, alpha and mask are rebuilt from the same seeds for each path,
          // because the operation overwrites the destination.
          ScopedMmx flag(path != 0, path == 2);
          CDirectDrawSurface dst, src;
          Make(dst, size.w, size.h, format);
          Make(src, size.w, size.h, format);
          Fill(dst, 1);
          Fill(src, 2);
          std::mt19937 rng(3);
          fixture::RandomizeAlpha(src, rng);
          // Makes columns 16 to 47 opaque in rows 1, 4 and so on, so that blocks of full alpha
          // occur next to random ones. The run ends at 16 + 32 = 48, hence the minimum width.
          for (int y = 1; y < size.h && size.w >= 48; y += 3) std::memset(src.alpha.Row(y) + 16, 255, 32);
          // Random rows, and rows written nowhere and everywhere.
          CGrayMap mask;
          mask.Create(size.w, size.h);
          // A mask value of 0 lets a pixel be written and 255 keeps the destination. Of each four
          // rows the second is all 0 and the fourth all 255; the others mix them, with about one
          // pixel in three written.
          for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) mask.Row(y)[x] = y % 4 == 1 ? 0 : y % 4 == 3 ? 255 : rng() % 3 == 0 ? 0 : 255;
          c.run(dst, src, mask);
          results[path] = Snapshot(dst);
        }
        const std::string where = c.name + ", format " + std::to_string(format) + ", " + std::to_string(size.w) + "x" +
                                  std::to_string(size.h);
        // Both vector paths are compared with the scalar result and not with each other, so the
        // message tells which one went wrong.
        EXPECT_EQ(FirstDifference(results[1], results[0]), "") << where << " (SSE2)";
        EXPECT_EQ(FirstDifference(results[2], results[0]), "") << where << " (wide)";
      }
    }
  }
}

namespace {

// Saturating add per colour field; the destination keeps the fourth byte of 8888.
uint32_t ModelAdd(int format, uint32_t s, uint32_t d) {
  if (format == kFormat555 || format == kFormat565) {
    const int shifts[3] = {format == kFormat565 ? 11 : 10, 5, 0};
    const uint32_t maxes[3] = {31, format == kFormat565 ? 63u : 31u, 31};
    uint32_t out = 0;
    // Each field is clamped on its own so that no carry reaches its neighbour: in 565 a red of 20
    // + 15 = 35 becomes 31 and leaves green alone.
    for (int i = 0; i < 3; ++i)
      out |= std::min(maxes[i], ((s >> shifts[i]) & maxes[i]) + ((d >> shifts[i]) & maxes[i])) << shifts[i];
    return out;
  }
  uint32_t out = d & 0xFF000000u;
  for (int i = 0; i < 24; i += 8) out |= std::min(255u, ((s >> i) & 255) + ((d >> i) & 255)) << i;
  return out;
}

bool IsKeyPixel(int format, uint32_t v) {
  return format == kFormat555 ? v == kKey555 : format == kFormat565 ? v == kKey565 : (v & 0xFFFFFF) == kKey24;
}

}  // namespace

// Every destination pixel of the nearest scales takes the source pixel that the 16.16 steps
// name, in the copy, the masked copy, the additive blit with and without a mask and the alpha
// blit, on every path.
TEST(VectorRows, NearestScalingMatchesItsModel) {
  // Position and size of the scaled drawing in the destination. It may reach past any edge of the
  // 71 x 9 target.
  struct Scale {
    int dx, dy, dw, dh;
  };
  constexpr int kDw = 71, kDh = 9, kSw = 17, kSh = 5;
  // Enlarged (rows repeat), unscaled, reduced, odd factors, clipped on every side; doubled with
  // the first column on either half of its source pixel and cut at the right.
  const Scale scales[] = {{0, 0, 34, 10}, {0, 0, 17, 5},  {0, 0, 8, 2},    {-3, -2, 40, 13},
                          {5, 1, 23, 7},  {-9, 3, 50, 4}, {-2, 0, 75, 9},  {3, 2, 68, 5},
                          {-1, 0, 34, 10}, {-3, -1, 34, 10}, {44, 2, 34, 10}};
  enum Kind { kCopy, kMasked, kAdd, kAddMasked, kAlpha };
  for (int format : fixture::kAllFormats) {
    for (const Scale& sc : scales) {
      for (Kind kind : {kCopy, kMasked, kAdd, kAddMasked, kAlpha}) {
        for (int path = 0; path < 3; ++path) {
          ScopedMmx flag(path != 0, path == 2);
          CDirectDrawSurface dst, src;
          Make(dst, kDw, kDh, format);
          Make(src, kSw, kSh, format);
          Fill(dst, 4);
          Fill(src, 5);
          std::mt19937 rng(9);
          fixture::RandomizeAlpha(src, rng);
          CGrayMap mask;
          mask.Create(kDw, kDh);
          // Diagonal stripes break up the rows, while columns 40 to 59 are masked throughout,
          // which gives a run of 20 pixels that must all be kept.
          for (int y = 0; y < kDh; ++y)
            for (int x = 0; x < kDw; ++x) mask.Row(y)[x] = (x + 2 * y) % 3 == 0 || x / 20 == 2 ? 255 : 0;
          // The alpha blit names its size by a scale of 1024ths; its model is the per-pixel
          // blend of the source pixel onto a copy of the destination.
          const int scale = sc.dw * 1024 / kSw;
          // The size has to be computed back from the scale, because both divisions truncate. A
          // width of 8 gives scale 8 * 1024 / 17 = 481, and 17 * 481 / 1024 is 7, so the alpha
          // blit draws 7 columns where the other kinds draw 8.
          const int dw = kind == kAlpha ? kSw * scale / 1024 : sc.dw, dh = kind == kAlpha ? kSh * scale / 1024 : sc.dh;
          CDirectDrawSurface model;
          Make(model, kDw, kDh, format);
          model.Blt(0, 0, kDw, kDh, &dst, 0, 0, 0);
          // Saved before the draw, since the expected value of pixels that are skipped, masked or
          // added to depends on the old destination.
          std::vector<uint32_t> before(kDw * kDh);
          for (int y = 0; y < kDh; ++y)
            for (int x = 0; x < kDw; ++x) before[y * kDw + x] = GetPixel(dst, x, y);
          int r = 0;
          switch (kind) {
            case kCopy: r = dst.BltScaled(sc.dx, sc.dy, sc.dw, sc.dh, &src); break;
            case kMasked: r = dst.BltScaledMasked(sc.dx, sc.dy, sc.dw, sc.dh, &src, &mask); break;
            case kAdd: r = dst.BltScaledAdd(sc.dx, sc.dy, sc.dw, sc.dh, &src, nullptr); break;
            case kAddMasked: r = dst.BltScaledAdd(sc.dx, sc.dy, sc.dw, sc.dh, &src, &mask); break;
            case kAlpha: r = dst.BltScaledAlpha(sc.dx, sc.dy, &src, scale); break;
          }
          ASSERT_EQ(r, CDirectDrawSurface::kOk);
          // Steps in 16.16 fixed point, rounded down, which keeps the last column inside the
          // source. For a width of 50 the step is 22282, and column 49 gives 1091818 >> 16 = 16,
          // the last of 17 columns. When doubled the step is 32768, so columns 2 and 3 both read
          // source column 1.
          const long long stepX = (static_cast<long long>(kSw) << 16) / dw, stepY = (static_cast<long long>(kSh) << 16) / dh;
          for (int y = 0; y < kDh; ++y)
            for (int x = 0; x < kDw; ++x) {
              const bool inside = x >= sc.dx && x < sc.dx + dw && y >= sc.dy && y < sc.dy + dh;
              const bool masked = (kind == kMasked || kind == kAddMasked) && mask.Row(y)[x] != 0;
              const uint32_t old = before[y * kDw + x];
              uint32_t want = old;
              if (inside && !masked) {
                const int sx = static_cast<int>(((x - sc.dx) * stepX) >> 16), sy = static_cast<int>(((y - sc.dy) * stepY) >> 16);
                const uint32_t value = GetPixel(src, sx, sy);
                if (kind == kCopy || kind == kMasked) {
                  want = value;
                } else if (kind == kAlpha) {
                  // The blend of this one pixel is forced onto the scalar path, so that the model
                  // does not use the vector code it is meant to check. Each model pixel is blended
                  // at most once, and therefore still holds the old destination.
                  ScopedMmx scalar(false);
                  ASSERT_EQ(model.InnerAlphaBlt(x, y, 1, 1, &src, sx, sy), CDirectDrawSurface::kOk);
                  want = GetPixel(model, x, y);
                } else if (!IsKeyPixel(format, value)) {
                  want = ModelAdd(format, value, old);
                }
              }
              ASSERT_EQ(GetPixel(dst, x, y), want) << "format " << format << " kind " << kind << " path " << path
                                                   << " scale " << dw << "x" << dh << " at " << sc.dx << "," << sc.dy
                                                   << ": pixel " << x << "," << y;
            }
        }
      }
    }
  }
}

namespace {

// The turned copies as a per-pixel walk that tests every position against the source.
struct ModelWalk {
  long long startX, startY, xu, yu, xv, yv;
  // Maps destination to source: (px, py) is the pivot in the destination and lands on (cx, cy) in
  // the source. The angle is in 1024ths of a turn and wraps. k is the inverse of the scale, so
  // enlarging shortens the steps through the source.
  ModelWalk(double cx, double cy, double px, double py, int angle, int scale) {
    const TrigTables& t = BuiltInTrigTables();
    const double s = t.sine[angle & 1023], c = t.cosine[angle & 1023], k = 1024.0 / scale;
    auto fixed = [](double v) { return static_cast<long long>(v * 65536.0); };
    // Centre and offset are converted separately, each truncated toward zero. Converting their sum
    // could differ in the last bit and pick another pixel at an edge.
    startX = fixed(cx) + fixed(k * (-px * c + -py * s) / 1024.0);
    startY = fixed(cy) + fixed(k * (-py * c + px * s) / 1024.0);
    // xu and yu are the source steps for one column to the right, xv and yv for one row down. At
    // angle 256 and scale 1024 the sine is 1024 and the cosine 0, so a step right moves one source
    // row up and a step down moves one source column right.
    xu = fixed(k * c / 1024.0), yu = fixed(k * -s / 1024.0), xv = fixed(k * s / 1024.0), yv = fixed(k * c / 1024.0);
  }
  // The source pixel of destination (u, v), or false outside a source of sw × sh.
  bool At(int u, int v, int sw, int sh, int& sx, int& sy) const {
    const long long fx = startX + xu * u + xv * v, fy = startY + yu * u + yv * v;
    // The sign is tested on the fixed-point value, so even -1, a tiny fraction left of the source,
    // is outside and does not round to column 0. sx and sy are left unset in that case.
    if (fx < 0 || fy < 0 || (fx >> 16) >= sw || (fy >> 16) >= sh) return false;
    sx = static_cast<int>(fx >> 16), sy = static_cast<int>(fy >> 16);
    return true;
  }
};

}  // namespace

TEST(TurnedCopies, EveryRowSpanMatchesThePerPixelWalk) {
  // Includes the quarter turns, where one step is zero, and angles one unit beside them, where it
  // is very small. Both are the hard cases for code that computes where a row enters and leaves
  // the source.
  const int angles[] = {0, 1, 85, 255, 256, 300, 512, 700, 768, 1023};
  const int scales[] = {300, 1024, 1229, 3000};
  for (int format : {kFormat555, kFormat565, kFormat888, kFormat8888}) {
    for (int angle : angles) {
      for (int scale : scales) {
        CDirectDrawSurface dst, src;
        Make(dst, 37, 23, format);
        Make(src, 19, 13, format);
        Fill(src, 6);
        for (bool sprite : {false, true}) {
          // Refilled for each form, as the previous one has drawn over it. The source is just read
          // and can be shared.
          Fill(dst, 7);
          std::vector<uint32_t> before(37 * 23);
          for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) before[y * 37 + x] = GetPixel(dst, x, y);
          // The whole-surface form about (3, 2, 30, 17); the sprite form at (5, 4), drawn
          // through the walk about its own centre, colour-keyed.
          const int sw = 19, sh = 13;
          // Integer division, so the source centre is the whole pixel (9, 6) and not (9.5, 6.5).
          double px, py, cx = sw / 2, cy = sh / 2;
          if (sprite) {
            ASSERT_EQ(dst.BltRotatedSprite(5, 4, &src, sw, sh, angle, scale), CDirectDrawSurface::kOk);
            // The pivot is the sprite's corner plus half its scaled size, truncated to a whole
            // pixel. At scale 1229, 19 * 1229 / 1024 / 2 is 11.4, so px = 5 + 11 = 16, and the
            // height gives py = 4 + 7 = 11.
            px = static_cast<double>(5 + static_cast<long long>(static_cast<double>(sw) * scale / 1024.0 / 2));
            py = static_cast<double>(4 + static_cast<long long>(static_cast<double>(sh) * scale / 1024.0 / 2));
          } else {
            ASSERT_EQ(dst.BltRotated(3, 2, 30, 17, &src, angle, scale), CDirectDrawSurface::kOk);
            // The pivot is the middle of the rectangle in whole pixels, (18, 10).
            px = 3 + 30 / 2, py = 2 + 17 / 2;
          }
          const ModelWalk walk(cx, cy, px, py, angle, scale);
          // Walks the whole destination and not just the rectangle passed to BltRotated. The
          // rectangle sets the pivot but does not clip, so an enlarged source is expected to draw
          // beyond it.
          for (int v = 0; v < 23; ++v)
            for (int u = 0; u < 37; ++u) {
              int sx = 0, sy = 0;
              uint32_t want = before[v * 37 + u];
              if (walk.At(u, v, sw, sh, sx, sy)) {
                const uint32_t value = GetPixel(src, sx, sy);
                const bool key = format == kFormat555 ? value == kKey555 : format == kFormat565 ? value == kKey565
                                                                                               : (value & 0xFFFFFF) == kKey24;
                // The sprite form leaves the old pixel where the source holds the key; the
                // whole-surface form copies the key as a colour.
                if (!sprite || !key) want = value;
              }
              ASSERT_EQ(GetPixel(dst, u, v), want) << "format " << format << " angle " << angle << " scale " << scale
                                                   << (sprite ? " sprite" : "") << " at " << u << "," << v;
            }
        }
      }
    }
  }
}
