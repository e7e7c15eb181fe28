// Packing of one pixel in each surface format, as the text routines need it: 8-bit channels
// in and out (16-bit fields widened by shifting left, narrowed by dropping the low bits) and
// the four-sample average taken on the packed fields.
#pragma once
#include <cstdint>
#include <cstring>

namespace text_pixels {

// Five bits for each channel, red at bit 10 and blue at bit 0; Pack leaves bit 15 clear.
struct F555 {
  static constexpr int kBytes = 2;
  static uint32_t Read(const uint8_t* p) {
    uint16_t v;
    // Copied bytewise because p need not be aligned for a 16-bit access.
    std::memcpy(&v, p, 2);
    return v;
  }
  static void Write(uint8_t* p, uint32_t v) {
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
  }
  static uint32_t Pack(int r, int g, int b) {
    // Channels must lie in 0 to 255, as a larger value would spill into the next field. (255, 128,
    // 64) packs to 0x7E08 and unpacks to (248, 128, 64).
    return static_cast<uint32_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
  }
  static void Unpack(uint32_t v, int& r, int& g, int& b) {
    r = static_cast<int>((v >> 10) & 31) << 3;
    g = static_cast<int>((v >> 5) & 31) << 3;
    b = static_cast<int>(v & 31) << 3;
  }
  static uint32_t Average(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    constexpr uint32_t kR = 0x7C00, kG = 0x03E0, kB = 0x001F;
    // The fields are summed in place, which fits in 32 bits, as four full reds make 0x1F000. The
    // last mask removes the remainder bits that the shift pushes into the field below. Blues of
    // 31, 31, 0 and 0 give 62 >> 2 = 15.
    return (((a & kR) + (b & kR) + (c & kR) + (d & kR)) >> 2 & kR) |
           (((a & kG) + (b & kG) + (c & kG) + (d & kG)) >> 2 & kG) |
           (((a & kB) + (b & kB) + (c & kB) + (d & kB)) >> 2 & kB);
  }
};

// Green has six bits here, so it moves in steps of 4 and reaches 252, while red and blue stop at
// 248.
struct F565 {
  static constexpr int kBytes = 2;
  static uint32_t Read(const uint8_t* p) { return F555::Read(p); }
  static void Write(uint8_t* p, uint32_t v) { F555::Write(p, v); }
  static uint32_t Pack(int r, int g, int b) {
    // (255, 128, 64) packs to 0xFC08.
    return static_cast<uint32_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
  }
  static void Unpack(uint32_t v, int& r, int& g, int& b) {
    r = static_cast<int>((v >> 11) & 31) << 3;
    g = static_cast<int>((v >> 5) & 63) << 2;
    b = static_cast<int>(v & 31) << 3;
  }
  static uint32_t Average(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    constexpr uint32_t kR = 0xF800, kG = 0x07E0, kB = 0x001F;
    return (((a & kR) + (b & kR) + (c & kR) + (d & kR)) >> 2 & kR) |
           (((a & kG) + (b & kG) + (c & kG) + (d & kG)) >> 2 & kG) |
           (((a & kB) + (b & kB) + (c & kB) + (d & kB)) >> 2 & kB);
  }
};

// Byte channels, packed as 0x00RRGGBB.
struct FBytes {
  static uint32_t Pack(int r, int g, int b) {
    return static_cast<uint32_t>(r << 16 | g << 8 | b);
  }
  static void Unpack(uint32_t v, int& r, int& g, int& b) {
    r = static_cast<int>((v >> 16) & 255);
    g = static_cast<int>((v >> 8) & 255);
    b = static_cast<int>(v & 255);
  }
  static uint32_t Average(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Each channel is moved down before adding, so its sum of up to 1020 cannot carry into a
    // neighbour; 255, 255, 255 and 0 average to 191, rounded down.
    const uint32_t r = (((a >> 16) & 255) + ((b >> 16) & 255) + ((c >> 16) & 255) + ((d >> 16) & 255)) >> 2;
    const uint32_t g = (((a >> 8) & 255) + ((b >> 8) & 255) + ((c >> 8) & 255) + ((d >> 8) & 255)) >> 2;
    const uint32_t bl = ((a & 255) + (b & 255) + (c & 255) + (d & 255)) >> 2;
    return r << 16 | g << 8 | bl;
  }
};

// Format 0 and 888: bytes blue, green, red.
struct F888 : FBytes {
  static constexpr int kBytes = 3;
  static uint32_t Read(const uint8_t* p) {
    // Built from single bytes, so the packed value does not depend on the machine's byte order.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  }
  static void Write(uint8_t* p, uint32_t v) {
    // Touches exactly three bytes; a four-byte store would damage the next pixel's blue.
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
  }
};

// 8888: blue, green, red and a zero top byte.
struct F8888 : FBytes {
  static constexpr int kBytes = 4;
  static uint32_t Read(const uint8_t* p) {
    uint32_t v;
    // Unlike F888, this takes the machine's byte order, and blue comes first in memory on a
    // little-endian one.
    std::memcpy(&v, p, 4);
    // Whatever the fourth byte holds is dropped, so equal colours read as equal values.
    return v & 0x00FFFFFFu;
  }
  static void Write(uint8_t* p, uint32_t v) {
    v &= 0x00FFFFFFu;
    std::memcpy(p, &v, 4);
  }
};

}  // namespace text_pixels
