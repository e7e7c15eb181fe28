/*
 * Converts single colours and whole pixel rows between 24-bit B, G, R bytes and the surface
 * formats. Each row function picks its branch by format code, and 16-bit narrowing goes through
 * PackColor, so a row pixel and a single colour come out with the same value. No state is kept;
 * the caller must supply w pixels of room on both sides.
 */
#include "graphics/pixel_convert.h"

#include <cstring>

#include "graphics/pixel_format.h"

namespace {
// 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132; a plain shift would stop at 248.
inline uint8_t Widen5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
inline uint8_t Widen6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
}  // namespace

uint32_t PackColor(int format, int red, int green, int blue) {
  // Only the low byte of each channel counts, so 256 acts as 0 instead of being clamped to 255.
  unsigned r = static_cast<unsigned>(red) & 0xFF, g = static_cast<unsigned>(green) & 0xFF,
           b = static_cast<unsigned>(blue) & 0xFF;
  switch (format) {
    case kFormat555: return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case kFormat565: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    default: return r << 16 | g << 8 | b;
  }
}

void RowFrom24(int format, uint8_t* dst, const uint8_t* src, int w) {
  switch (format) {
    case kFormat555:
    case kFormat565: {
      for (int x = 0; x < w; ++x) {
        uint16_t v = static_cast<uint16_t>(PackColor(format, src[3 * x + 2], src[3 * x + 1], src[3 * x]));
        // memcpy lets dst sit at any address, even an odd one.
        std::memcpy(dst + 2 * x, &v, 2);
      }
      break;
    }
    case kFormatDib:
    case kFormat888: std::memmove(dst, src, static_cast<size_t>(w) * 3); break;
    case kFormat8888:
      for (int x = 0; x < w; ++x) {
        dst[4 * x] = src[3 * x];
        dst[4 * x + 1] = src[3 * x + 1];
        dst[4 * x + 2] = src[3 * x + 2];
        // Keeps the fourth byte equal to that of PackColor's 8888 value.
        dst[4 * x + 3] = 0;
      }
      break;
    default: break;
  }
}

void RowTo24(int format, uint8_t* dst, const uint8_t* src, int w) {
  switch (format) {
    case kFormat555:
      for (int x = 0; x < w; ++x) {
        uint16_t v;
        std::memcpy(&v, src + 2 * x, 2);
        dst[3 * x] = Widen5(v & 31);
        dst[3 * x + 1] = Widen5((v >> 5) & 31);
        dst[3 * x + 2] = Widen5((v >> 10) & 31);
      }
      break;
    case kFormat565:
      for (int x = 0; x < w; ++x) {
        uint16_t v;
        std::memcpy(&v, src + 2 * x, 2);
        dst[3 * x] = Widen5(v & 31);
        dst[3 * x + 1] = Widen6((v >> 5) & 63);
        dst[3 * x + 2] = Widen5((v >> 11) & 31);
      }
      break;
    case kFormatDib:
    case kFormat888: std::memmove(dst, src, static_cast<size_t>(w) * 3); break;
    case kFormat8888:
      for (int x = 0; x < w; ++x) {
        dst[3 * x] = src[4 * x];
        dst[3 * x + 1] = src[4 * x + 1];
        dst[3 * x + 2] = src[4 * x + 2];
      }
      break;
    default: break;
  }
}
