// The vector paths of the tints, brightening, the negative and the additive unscaled blit give
// the scalar paths' bytes in every format, on odd widths and clipped areas; nearest scaling
// (which repeats rows and precomputes its columns) against a plain model.
#include <gtest/gtest.h>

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
const Size kSizes[] = {{1, 1}, {7, 3}, {17, 5}, {33, 4}, {50, 3}, {64, 2}};

uint32_t KeyOf(int format) {
  return format == kFormat555 ? kKey555 : format == kFormat565 ? kKey565 : kKey24;
}

// Random pictures with some key pixels; the same seed gives the same pictures.
void Fill(CDirectDrawSurface& s, unsigned seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      uint32_t v = fixture::RandomPixel(s.formatCode, rng);
      if (rng() % 5 == 0) v = KeyOf(s.formatCode) | (s.formatCode == kFormat8888 ? v & 0xFF000000u : 0);
      SetPixel(s, x, y, v);
    }
}

using Operation = std::function<void(CDirectDrawSurface& dst, CDirectDrawSurface& src, const CGrayMap& mask)>;

struct Case {
  std::string name;
  Operation run;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (int level : {0, 1, 100, 255})
    cases.push_back({"Brighten " + std::to_string(level),
                     [level](CDirectDrawSurface& d, CDirectDrawSurface& s, const CGrayMap&) { d.Brighten(&s, level); }});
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
                     d.BltScaledAdd(-1, 0, s.Width() * 2, s.Height() * 2, &s, nullptr);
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
          ScopedMmx flag(path != 0, path == 2);
          CDirectDrawSurface dst, src;
          Make(dst, size.w, size.h, format);
          Make(src, size.w, size.h, format);
          Fill(dst, 1);
          Fill(src, 2);
          CGrayMap mask;
          mask.Create(size.w, size.h);
          std::mt19937 rng(3);
          for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) mask.Row(y)[x] = rng() % 3 == 0 ? 0 : 255;
          c.run(dst, src, mask);
          results[path] = Snapshot(dst);
        }
        const std::string where = c.name + ", format " + std::to_string(format) + ", " + std::to_string(size.w) + "x" +
                                  std::to_string(size.h);
        EXPECT_EQ(FirstDifference(results[1], results[0]), "") << where << " (SSE2)";
        EXPECT_EQ(FirstDifference(results[2], results[0]), "") << where << " (wide)";
      }
    }
  }
}

TEST(VectorRows, NearestScalingMatchesItsModel) {
  struct Scale {
    int dx, dy, dw, dh;
  };
  // Enlarged (rows repeat), unscaled, reduced, odd factors, clipped on every side.
  const Scale scales[] = {{0, 0, 34, 10}, {0, 0, 17, 5}, {0, 0, 8, 2}, {-3, -2, 40, 13}, {5, 1, 23, 7}, {-9, 3, 50, 4}};
  for (int format : fixture::kAllFormats) {
    for (const Scale& sc : scales) {
      for (bool masked : {false, true}) {
        CDirectDrawSurface dst, src;
        Make(dst, 31, 9, format);
        Make(src, 17, 5, format);
        Fill(dst, 4);
        Fill(src, 5);
        CGrayMap mask;
        mask.Create(31, 9);
        for (int y = 0; y < 9; ++y)
          for (int x = 0; x < 31; ++x) mask.Row(y)[x] = (x + 2 * y) % 3 == 0 ? 255 : 0;
        std::vector<uint32_t> before(31 * 9);
        for (int y = 0; y < 9; ++y)
          for (int x = 0; x < 31; ++x) before[y * 31 + x] = GetPixel(dst, x, y);
        ASSERT_EQ(masked ? dst.BltScaledMasked(sc.dx, sc.dy, sc.dw, sc.dh, &src, &mask)
                         : dst.BltScaled(sc.dx, sc.dy, sc.dw, sc.dh, &src),
                  CDirectDrawSurface::kOk);
        const long long stepX = (17LL << 16) / sc.dw, stepY = (5LL << 16) / sc.dh;
        for (int y = 0; y < 9; ++y)
          for (int x = 0; x < 31; ++x) {
            const bool inside = x >= sc.dx && x < sc.dx + sc.dw && y >= sc.dy && y < sc.dy + sc.dh;
            const bool drawn = inside && !(masked && mask.Row(y)[x] != 0);
            const uint32_t want = drawn ? GetPixel(src, static_cast<int>(((x - sc.dx) * stepX) >> 16),
                                                   static_cast<int>(((y - sc.dy) * stepY) >> 16))
                                        : before[y * 31 + x];
            ASSERT_EQ(GetPixel(dst, x, y), want) << "format " << format << " scale " << sc.dw << "x" << sc.dh
                                                 << " at " << sc.dx << "," << sc.dy << (masked ? " masked" : "")
                                                 << ": pixel " << x << "," << y;
          }
      }
    }
  }
}
