#include "platform/frame_convert.h"

#include <algorithm>
#include <cstddef>

namespace {

using RowConverter = void (*)(const uint8_t* src, uint32_t* dst, int count);

inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }
inline uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

void Row555(const uint8_t* src, uint32_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t p = src[2 * i] | (src[2 * i + 1] << 8);
    dst[i] = Rgb(Expand5((p >> 10) & 31), Expand5((p >> 5) & 31), Expand5(p & 31));
  }
}

void Row565(const uint8_t* src, uint32_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t p = src[2 * i] | (src[2 * i + 1] << 8);
    dst[i] = Rgb(Expand5((p >> 11) & 31), Expand6((p >> 5) & 63), Expand5(p & 31));
  }
}

void Row888(const uint8_t* src, uint32_t* dst, int count) {
  for (int i = 0; i < count; ++i) dst[i] = Rgb(src[3 * i + 2], src[3 * i + 1], src[3 * i]);
}

void Row8888(const uint8_t* src, uint32_t* dst, int count) {
  for (int i = 0; i < count; ++i) dst[i] = Rgb(src[4 * i + 2], src[4 * i + 1], src[4 * i]);
}

RowConverter ConverterFor(int formatCode, int& bytesPerPixel) {
  switch (formatCode) {
    case 555: bytesPerPixel = 2; return &Row555;
    case 565: bytesPerPixel = 2; return &Row565;
    case 8888: bytesPerPixel = 4; return &Row8888;
    case 0:
    case 888: bytesPerPixel = 3; return &Row888;
    default: bytesPerPixel = 0; return nullptr;
  }
}

}  // namespace

void CopyFrameToRgb32(const PresentFrame& frame, uint32_t* image, int imageWidth, int imageHeight) {
  int bpp = 0;
  RowConverter convert = ConverterFor(frame.formatCode, bpp);
  if (!convert || !frame.pixels || !image) return;
  int left = std::max({frame.dirty.left, 0}), top = std::max(frame.dirty.top, 0);
  int right = std::min({frame.dirty.right, frame.width, imageWidth});
  int bottom = std::min({frame.dirty.bottom, frame.height, imageHeight});
  if (right <= left || bottom <= top) return;
  for (int y = top; y < bottom; ++y) {
    const uint8_t* src = frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch + left * bpp;
    convert(src, image + static_cast<ptrdiff_t>(y) * imageWidth + left, right - left);
  }
}
