// Pictures made by the tests themselves: BMP files in memory, random surfaces, temporary files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/cpu_features.h"

#include "graphics/pixel_format.h"
#include "graphics/surface.h"

namespace fixture {

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Colour of test pixel (x, y) as B, G, R, A.
struct Bgra {
  uint8_t b, g, r, a;
};
inline Bgra PixelOf(int x, int y) {
  return Bgra{static_cast<uint8_t>(x * 16 + y), static_cast<uint8_t>(x * 3 + y * 40 + 1),
              static_cast<uint8_t>(200 - x - y), static_cast<uint8_t>(x * 31 + y * 7)};
}

struct BmpOptions {
  int width = 5;
  int height = 3;
  int bits = 24;             // 24 or 32 (any value is written as is)
  bool trailingAlpha = false;  // 24-bit: alpha plane after the pixels, bfReserved1 = 1
  bool topDown = false;        // negative biHeight
};

// A BMP whose pixel (x, y) (top-down) is PixelOf(x, y).
inline std::vector<uint8_t> MakeBmp(const BmpOptions& o) {
  const int bpp = o.bits / 8 > 0 ? o.bits / 8 : 1;
  const size_t stride = (static_cast<size_t>(o.width) * bpp + 3) & ~size_t{3};
  const size_t pixels = stride * o.height;
  const size_t alpha = o.trailingAlpha ? static_cast<size_t>(o.width) * o.height : 0;
  std::vector<uint8_t> b(54 + pixels + alpha, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put16(b, 6, o.trailingAlpha ? 1 : 0);
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(o.width));
  Put32(b, 22, static_cast<uint32_t>(o.topDown ? -o.height : o.height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<uint32_t>(o.bits));
  for (int y = 0; y < o.height; ++y) {
    const int fileRow = o.topDown ? y : o.height - 1 - y;
    for (int x = 0; x < o.width; ++x) {
      Bgra p = PixelOf(x, y);
      uint8_t* at = b.data() + 54 + fileRow * stride + static_cast<size_t>(x) * bpp;
      if (bpp >= 3) {
        at[0] = p.b, at[1] = p.g, at[2] = p.r;
        if (bpp == 4) at[3] = p.a;
      }
      if (o.trailingAlpha) b[54 + pixels + static_cast<size_t>(fileRow) * o.width + x] = p.a;
    }
  }
  return b;
}

inline std::string WriteTempFile(const std::string& stem, const std::vector<uint8_t>& bytes) {
  std::string path = ::testing::TempDir() + stem;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

constexpr int kAllFormats[] = {kFormatDib, kFormat555, kFormat565, kFormat888, kFormat8888};

// A valid random pixel value of a format (555 keeps its unused top bit clear).
inline uint32_t RandomPixel(int format, std::mt19937& rng) {
  uint32_t v = rng();
  switch (format) {
    case kFormat555: return v & 0x7FFF;
    case kFormat565: return v & 0xFFFF;
    default: return v & (format == kFormat8888 ? 0xFFFFFFFFu : 0xFFFFFFu);
  }
}

// Creates s in system memory and returns it, for use inside an expression.
inline CDirectDrawSurface* Make(CDirectDrawSurface& s, int w, int h, int format) {
  EXPECT_EQ(s.CreateInFormat(w, h, CDirectDrawSurface::kCapsSystemMemory, format), 0);
  return &s;
}

inline void SetPixel(CDirectDrawSurface& s, int x, int y, uint32_t v) {
  const int b = BytesPerPixel(s.formatCode);
  std::memcpy(s.Row(y) + x * b, &v, static_cast<size_t>(b));
}
inline uint32_t GetPixel(const CDirectDrawSurface& s, int x, int y) {
  const int b = BytesPerPixel(s.formatCode);
  uint32_t v = 0;
  std::memcpy(&v, s.Row(y) + x * b, static_cast<size_t>(b));
  return v;
}

// A random alpha plane in which about a quarter of the weights are 0 or 255, so that the special
// cases of the blends are met as well.
inline void RandomizeAlpha(CDirectDrawSurface& s, std::mt19937& rng) {
  for (int y = 0; y < s.alpha.height; ++y)
    for (int x = 0; x < s.alpha.width; ++x) {
      uint32_t r = rng() % 9;
      s.alpha.Row(y)[x] = r == 0 ? 0 : r == 1 ? 255 : static_cast<uint8_t>(rng());
    }
  // Runs of equal weights, as real pictures have them.
  for (int y = 0; y < s.alpha.height; y += 3)
    for (int x = 0; x + 20 < s.alpha.width; x += 40) {
      const uint8_t v = (x / 40) % 2 ? 255 : 0;
      std::memset(s.alpha.Row(y) + x, v, 20);
    }
}

// Random pixels and a random alpha plane (RandomizeAlpha).
inline void Randomize(CDirectDrawSurface& s, std::mt19937& rng) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) SetPixel(s, x, y, RandomPixel(s.formatCode, rng));
  RandomizeAlpha(s, rng);
}

inline std::vector<uint8_t> Snapshot(const CDirectDrawSurface& s) {
  std::vector<uint8_t> out;
  const size_t rowBytes = static_cast<size_t>(s.Width()) * BytesPerPixel(s.formatCode);
  for (int y = 0; y < s.Height(); ++y) out.insert(out.end(), s.Row(y), s.Row(y) + rowBytes);
  return out;
}

// Empty when equal, else where the first difference is.
inline std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " vs " + std::to_string(want.size());
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      return "byte " + std::to_string(i) + ": " + std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
  return "";
}

// Forces the vector flag (and, with wide = false, the plain SSE2 code inside the vector paths)
// for the lifetime of the object.
class ScopedMmx {
 public:
  explicit ScopedMmx(bool on, bool wide = true) : old_(IsMmxEnabled()) {
    SetMmxEnabled(on);
    SetWideVectorsEnabled(wide);
  }
  ~ScopedMmx() {
    SetMmxEnabled(old_);
    SetWideVectorsEnabled(true);
  }

 private:
  bool old_;
};

}  // namespace fixture
