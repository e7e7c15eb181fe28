// The source row of a nearest-neighbour scale laid out as the destination row needs it: pixel i
// of the result is the source pixel at column[i]. The scaled blitters gather a row once per
// source row they use and then run the same row code as their unscaled forms.
#pragma once
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace blit {

// w pixels of B bytes from a source row of rowWidth pixels. out must have room for w · B + 1
// bytes: a 24-bit pixel is moved as four bytes, except the row's last pixel, whose fourth byte
// would lie past the row.
template <int B>
inline void GatherPixels(uint8_t* out, const uint8_t* row, int rowWidth, const int* column, int w) {
  for (int i = 0; i < w; ++i) {
    if constexpr (B == 3) {
      const uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(column[i]);
      if (column[i] + 1 < rowWidth) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        std::memcpy(out + 3 * i, &v, 4);
      } else {
        std::memcpy(out + 3 * i, p, 3);
      }
    } else if constexpr (B == 4) {
      uint32_t v;
      std::memcpy(&v, row + 4 * static_cast<std::ptrdiff_t>(column[i]), 4);
      std::memcpy(out + 4 * i, &v, 4);
    } else {
      uint16_t v;
      std::memcpy(&v, row + 2 * static_cast<std::ptrdiff_t>(column[i]), 2);
      std::memcpy(out + 2 * i, &v, 2);
    }
  }
}

// w bytes of a single-channel row (an alpha plane).
inline void GatherBytes(uint8_t* out, const uint8_t* row, const int* column, int w) {
  for (int i = 0; i < w; ++i) out[i] = row[column[i]];
}

// 32-bit pixels and their weights in one walk over the columns.
inline void GatherPixelsAndBytes(uint8_t* out, uint8_t* outBytes, const uint8_t* row, const uint8_t* byteRow,
                                 const int* column, int w) {
  for (int i = 0; i < w; ++i) {
    uint32_t v;
    std::memcpy(&v, row + 4 * static_cast<std::ptrdiff_t>(column[i]), 4);
    std::memcpy(out + 4 * i, &v, 4);
    outBytes[i] = byteRow[column[i]];
  }
}

// The gathered row of an exact doubling, where pixel i of the result is source column
// first + (phase + i) / 2 (phase 0 or 1): each source pixel is read once and stored twice.
// Same room as GatherPixels; nothing past the last source pixel named is read.
template <int B>
inline void GatherPixelsDoubled(uint8_t* out, const uint8_t* row, int first, int phase, int w) {
  const uint8_t* p = row + static_cast<std::ptrdiff_t>(first) * B;
  int i = 0;
  if (phase != 0 && w > 0) {
    std::memcpy(out, p, B);
    p += B;
    i = 1;
  }
  if constexpr (B == 4) {
    for (; i + 8 <= w; i += 8, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_unpacklo_epi32(v, v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i + 16), _mm_unpackhi_epi32(v, v));
    }
  } else if constexpr (B == 2) {
    for (; i + 16 <= w; i += 16, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi16(v, v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi16(v, v));
    }
  }
  for (; i + 2 <= w; i += 2, p += B) {
    std::memcpy(out + B * i, p, B);
    std::memcpy(out + B * (i + 1), p, B);
  }
  if (i < w) std::memcpy(out + B * i, p, B);
}

// GatherBytes for an exact doubling, as GatherPixelsDoubled.
inline void GatherBytesDoubled(uint8_t* out, const uint8_t* row, int first, int phase, int w) {
  const uint8_t* p = row + first;
  int i = 0;
  if (phase != 0 && w > 0) {
    out[0] = *p++;
    i = 1;
  }
  for (; i + 32 <= w; i += 32, p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16), _mm_unpackhi_epi8(v, v));
  }
  for (; i + 2 <= w; i += 2, ++p) out[i] = out[i + 1] = *p;
  if (i < w) out[i] = *p;
}

// Room for gathered rows, kept between calls so that many small scaled blits (falling snow) do
// not allocate each time. Main thread only, like every blitter.
inline std::vector<uint8_t>& GatherScratch(int which) {
  static std::vector<uint8_t> scratch[2];
  return scratch[which];
}

}  // namespace blit
