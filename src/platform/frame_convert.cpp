/*
 * Turns rows of 16-, 24- or 32-bit pixels into opaque 32-bit ones. CopyFrameToRgb32 clips the
 * dirty rectangle, asks ConverterFor for one row function and runs it on each remaining row. The
 * vector versions handle blocks of pixels and hand the rest of the row to a simpler version, so a
 * change to the pixel arithmetic has to be made in both to keep their output equal. The vector
 * switch is process-wide and takes effect from the next copy.
 */
#include "platform/frame_convert.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <immintrin.h>
#define KRV_FRAME_SSE2 1
#endif

namespace {

using RowConverter = void (*)(const uint8_t* src, uint32_t* dst, int count);

inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }
// The top bits are repeated in the low ones so that the range is filled: 31 becomes 248 | 7 = 255
// and 16 becomes 128 | 4 = 132. A plain shift would leave white at 248.
inline uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

void Row555(const uint8_t* src, uint32_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    // The two bytes are joined low byte first, whatever the byte order of the machine, and the row
    // needs no alignment.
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

#if KRV_FRAME_SSE2
// Eight 16-bit pixels whose channels are already widened to 8 bits in 16-bit lanes become
// eight 0xFFRRGGBB pixels.
inline void Store8(uint32_t* dst, __m128i r, __m128i g, __m128i b) {
  const __m128i bg = _mm_or_si128(b, _mm_slli_epi16(g, 8));
  const __m128i ra = _mm_or_si128(r, _mm_set1_epi16(static_cast<short>(0xFF00)));
  // Each blue-green word goes below its alpha-red word: r 0x12, g 0x34, b 0x56 give 0x3456 and
  // 0xFF12, hence 0xFF123456. The low unpack yields pixels 0 to 3, the high one 4 to 7.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi16(bg, ra));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), _mm_unpackhi_epi16(bg, ra));
}

inline __m128i Widen5(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 3), _mm_srli_epi16(v, 2)); }
inline __m128i Widen6(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 2), _mm_srli_epi16(v, 4)); }

void Row555Sse2(const uint8_t* src, uint32_t* dst, int count) {
  const __m128i m5 = _mm_set1_epi16(31);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
    Store8(dst + i, Widen5(_mm_and_si128(_mm_srli_epi16(p, 10), m5)),
           Widen5(_mm_and_si128(_mm_srli_epi16(p, 5), m5)), Widen5(_mm_and_si128(p, m5)));
  }
  // The zero to seven pixels left over go through the scalar version, so nothing past the row is
  // read or written.
  Row555(src + 2 * i, dst + i, count - i);
}

void Row565Sse2(const uint8_t* src, uint32_t* dst, int count) {
  const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
    // Red needs no mask: the logical shift by 11 leaves just its five bits.
    Store8(dst + i, Widen5(_mm_srli_epi16(p, 11)), Widen6(_mm_and_si128(_mm_srli_epi16(p, 5), m6)),
           Widen5(_mm_and_si128(p, m5)));
  }
  Row565(src + 2 * i, dst + i, count - i);
}

void Row8888Sse2(const uint8_t* src, uint32_t* dst, int count) {
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i + 16));
    // The source bytes blue, green, red, unused already load as 0xXXRRGGBB on this little-endian
    // processor, so only the top byte has to be forced to 0xFF.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(a, opaque));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), _mm_or_si128(b, opaque));
  }
  Row8888(src + 4 * i, dst + i, count - i);
}

// The same with 32-byte registers, 16 pixels a step.
__attribute__((target("avx2"))) void Row8888Avx2(const uint8_t* src, uint32_t* dst, int count) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(a, opaque));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), _mm256_or_si256(b, opaque));
  }
  Row8888Sse2(src + 4 * i, dst + i, count - i);
}

// The target attribute permits SSSE3 in this function alone, so ConverterFor must ask the
// processor before handing it out.
__attribute__((target("ssse3"))) void Row888Ssse3(const uint8_t* src, uint32_t* dst, int count) {
  // Each -1 writes a zero byte, which opens a gap for alpha after every three colour bytes.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  // Each step reads 16 bytes for 4 pixels (12 bytes): stop while 4 more bytes are in the row.
  for (; i + 6 <= count; i += 4) {
    // With six pixels left there are 18 bytes, enough for the 16-byte load; with five there are
    // only 15.
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_shuffle_epi8(p, spread), opaque));
  }
  Row888(src + 3 * i, dst + i, count - i);
}
#endif

bool& VectorFlag() {
#if KRV_FRAME_SSE2
  static bool on = true;
#else
  static bool on = false;
#endif
  return on;
}

RowConverter ConverterFor(int formatCode) {
#if KRV_FRAME_SSE2
  // Asked once: every presented frame comes through here.
  static const bool avx2 = __builtin_cpu_supports("avx2"), ssse3 = __builtin_cpu_supports("ssse3");
  if (VectorFlag()) {
    switch (formatCode) {
      case 555: return &Row555Sse2;
      case 565: return &Row565Sse2;
      case 8888: return avx2 ? &Row8888Avx2 : &Row8888Sse2;
      case 0:
      case 888: return ssse3 ? &Row888Ssse3 : &Row888;
      default: return nullptr;
    }
  }
#endif
  switch (formatCode) {
    case 555: return &Row555;
    case 565: return &Row565;
    case 8888: return &Row8888;
    case 0:
    case 888: return &Row888;
    default: return nullptr;
  }
}

}  // namespace

int FrameBytesPerPixel(int formatCode) {
  switch (formatCode) {
    case 555:
    case 565: return 2;
    case 8888: return 4;
    case 0:
    case 888: return 3;
    default: return 0;
  }
}

void SetFrameConvertVectorised(bool on) {
#if KRV_FRAME_SSE2
  VectorFlag() = on;
#else
  (void)on;
#endif
}

bool FrameConvertVectorised() { return VectorFlag(); }

void CopyFrameToRgb32(const PresentFrame& frame, uint32_t* image, int imageWidth, int imageHeight) {
  const int bpp = FrameBytesPerPixel(frame.formatCode);
  RowConverter convert = ConverterFor(frame.formatCode);
  // An unknown format code has no converter, and the image is then left untouched.
  if (!convert || !frame.pixels || !image) return;
  int left = std::max({frame.dirty.left, 0}), top = std::max(frame.dirty.top, 0);
  int right = std::min({frame.dirty.right, frame.width, imageWidth});
  int bottom = std::min({frame.dirty.bottom, frame.height, imageHeight});
  if (right <= left || bottom <= top) return;
  for (int y = top; y < bottom; ++y) {
    // pitch counts bytes and imageWidth counts pixels; a pixel keeps its x and y in the image, and
    // those outside the rectangle keep their old value.
    const uint8_t* src = frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch + left * bpp;
    convert(src, image + static_cast<ptrdiff_t>(y) * imageWidth + left, right - left);
  }
}
