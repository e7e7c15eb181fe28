// 24-bit BMP pictures for the fixtures that tests and benchmarks make themselves.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fixture {

// A 24-bit bottom-up BMP of w × h; pixel(x, y, bgr) fills the three bytes of the pixel at
// (x, y), counted from the top-left corner.
template <class PixelFn>
std::vector<uint8_t> MakeBmp24(int w, int h, PixelFn pixel) {
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t imageSize = uint32_t(stride) * uint32_t(h), fileSize = 54 + imageSize;
  std::vector<uint8_t> f(fileSize, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, fileSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  f[26] = 1;
  f[28] = 24;
  put32(34, imageSize);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixel(x, y, &f[54 + size_t(h - 1 - y) * stride + size_t(x) * 3]);
  return f;
}

// A 32-bit bottom-up BMP of w × h whose alpha plane is opaque; pixel(x, y, bgr) fills the colour
// bytes of the pixel at (x, y), counted from the top-left corner.
template <class PixelFn>
std::vector<uint8_t> MakeOpaqueBmp32(int w, int h, PixelFn pixel) {
  const uint32_t imageSize = uint32_t(w) * uint32_t(h) * 4, fileSize = 54 + imageSize;
  std::vector<uint8_t> f(fileSize, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, fileSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  f[26] = 1;
  f[28] = 32;
  put32(34, imageSize);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &f[54 + (size_t(h - 1 - y) * w + x) * 4];
      pixel(x, y, p);
      p[3] = 255;
    }
  return f;
}

inline std::vector<uint8_t> MakeFlatBmp24(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  return MakeBmp24(w, h, [&](int, int, uint8_t* p) {
    p[0] = b;
    p[1] = g;
    p[2] = r;
  });
}

inline bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace fixture
