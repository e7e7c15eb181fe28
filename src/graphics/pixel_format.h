// Pixel format codes of surfaces and their memory layout (little-endian):
//   555  16 bits 0RRRRRGGGGGBBBBB      565  16 bits RRRRRGGGGGGBBBBB
//   888  bytes B, G, R                 8888 bytes B, G, R, X
//   0    DIB mode: the 24-bit layout of 888
#pragma once
#include <cstdint>

constexpr int kFormatDib = 0;
constexpr int kFormat555 = 555;
constexpr int kFormat565 = 565;
constexpr int kFormat888 = 888;
constexpr int kFormat8888 = 8888;

// Colour key (pure green) as a pixel value of each format.
constexpr uint16_t kKey555 = 0x03E0;
constexpr uint16_t kKey565 = 0x07E0;
constexpr uint32_t kKey24 = 0x00FF00;  // low 24 bits of 888 / 8888

inline bool IsKnownFormat(int code) {
  return code == kFormatDib || code == kFormat555 || code == kFormat565 || code == kFormat888 ||
         code == kFormat8888;
}

// 0 for an unknown code.
inline int BytesPerPixel(int code) {
  switch (code) {
    case kFormat555:
    case kFormat565: return 2;
    case kFormatDib:
    case kFormat888: return 3;
    case kFormat8888: return 4;
    default: return 0;
  }
}

// Row length in bytes for a width: 24-bit rows are padded to four bytes like a DIB section,
// the others are width × bytes per pixel rounded up to four bytes as well.
inline int PitchFor(int code, int width) {
  return (width * BytesPerPixel(code) + 3) & ~3;
}
