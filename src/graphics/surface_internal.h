// Shared pieces of the blitter files: per-format pixel access and field arithmetic, the
// checks every two-surface operation makes, and the one-switch format dispatch.
#pragma once
#include <cstdint>
#include <cstring>

#include "graphics/blend_tables.h"
#include "base/clip.h"
#include "graphics/pixel_format.h"
#include "graphics/surface.h"

namespace blit {

// DIB mode shares the 888 memory layout and arithmetic.
inline int LayoutOf(int code) { return code == kFormatDib ? kFormat888 : code; }

template <int F>
constexpr int kBytes = F == kFormat8888 ? 4 : F == kFormat888 ? 3 : 2;

template <int F>
inline uint32_t Load(const uint8_t* p) {
  if constexpr (F == kFormat8888) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else if constexpr (F == kFormat888) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16;
  } else {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
}

template <int F>
inline void Store(uint8_t* p, uint32_t v) {
  if constexpr (F == kFormat8888) {
    std::memcpy(p, &v, 4);
  } else if constexpr (F == kFormat888) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
  } else {
    uint16_t s = static_cast<uint16_t>(v);
    std::memcpy(p, &s, 2);
  }
}

template <int F>
inline bool IsKey(uint32_t v) {
  if constexpr (F == kFormat555) return v == kKey555;
  else if constexpr (F == kFormat565) return v == kKey565;
  else return (v & 0xFFFFFF) == kKey24;
}

// Colour fields of the 16-bit formats: shift and maximum of red, green, blue.
template <int F>
struct Fields16 {
  static constexpr int shift[3] = {F == kFormat565 ? 11 : 10, 5, 0};
  static constexpr uint32_t max[3] = {31, F == kFormat565 ? 63u : 31u, 31};
};

// Per field: (s·ws + d·wd) >> 8.
template <int F>
inline uint32_t Mix16(uint32_t s, uint32_t d, uint32_t ws, uint32_t wd) {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const int sh = Fields16<F>::shift[i];
    const uint32_t m = Fields16<F>::max[i];
    uint32_t f = (((s >> sh) & m) * ws + ((d >> sh) & m) * wd) >> 8;
    out |= (f & m) << sh;
  }
  return out;
}

// The 16-bit weight of an 8-bit weight: w + 1 when w > 0, else 0.
inline uint32_t Weight16(uint32_t w) { return w ? w + 1 : 0; }

// Colour channels of an 8-bit value in a 16-bit format's fields (top bits kept).
template <int F>
inline uint32_t FieldOf(int channel, int value8) {
  const int bits = Fields16<F>::max[channel] == 63 ? 6 : 5;
  return (static_cast<uint32_t>(value8) & 0xFF) >> (8 - bits);
}

inline bool SameLayout(const CDirectDrawSurface* a, const CDirectDrawSurface* b) {
  return LayoutOf(a->formatCode) == LayoutOf(b->formatCode);
}

// Common checks of two-surface operations: 3 without pixels, 5 for different formats.
inline int CheckPair(const CDirectDrawSurface* dst, const CDirectDrawSurface* src) {
  if (!src || !dst->HasPixels() || !src->HasPixels()) return CDirectDrawSurface::kNoSurface;
  if (!SameLayout(dst, src)) return CDirectDrawSurface::kFormatMismatch;
  return 0;
}

// Calls fn.template operator()<F>() for the surface's layout; false for an unknown code.
template <typename Fn>
inline bool Dispatch(int code, Fn&& fn) {
  switch (LayoutOf(code)) {
    case kFormat555: fn.template operator()<kFormat555>(); return true;
    case kFormat565: fn.template operator()<kFormat565>(); return true;
    case kFormat888: fn.template operator()<kFormat888>(); return true;
    case kFormat8888: fn.template operator()<kFormat8888>(); return true;
    default: return false;
  }
}

inline uint8_t* PixelAt(CDirectDrawSurface* s, int x, int y, int bytes) {
  return s->Row(y) + static_cast<ptrdiff_t>(x) * bytes;
}
inline const uint8_t* PixelAt(const CDirectDrawSurface* s, int x, int y, int bytes) {
  return s->Row(y) + static_cast<ptrdiff_t>(x) * bytes;
}

// floor(x / 255), exact for 0 <= x <= 65025 (every product of two bytes).
inline uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

}  // namespace blit
