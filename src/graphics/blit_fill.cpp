// Rectangle fills, noise and the negative.
#include <emmintrin.h>
#include <immintrin.h>

#include "base/log.h"
#include "graphics/cpu_features.h"
#include "graphics/pixel_convert.h"
#include "graphics/surface_internal.h"

using namespace blit;

namespace {

// Fills n bytes with a 48-byte repeating pattern (48 is a whole number of pixels in every
// format and of 16-byte stores).
void FillPattern(uint8_t* out, size_t n, const uint8_t (&pattern)[48]) {
  // The loads and stores are the unaligned kind, since a row may start at any pixel.
  const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
  const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + 16));
  const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + 32));
  size_t i = 0;
  for (; i + 48 <= n; i += 48) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), p0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16), p1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 32), p2);
  }
  // The loop stops on a whole period, so the tail is shorter than 48 bytes and starts again at the
  // pattern's first byte. For n = 100 two rounds write 96 bytes and the copy adds 4.
  if (i < n) std::memcpy(out + i, pattern, n - i);
}

#pragma GCC push_options
#pragma GCC target("avx2")
// The same with 32-byte stores and a 96-byte period.
void FillPatternAvx2(uint8_t* out, size_t n, const uint8_t (&pattern)[96]) {
  const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern));
  const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern + 32));
  const __m256i p2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern + 64));
  size_t i = 0;
  for (; i + 96 <= n; i += 96) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), p0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32), p1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 64), p2);
  }
  if (i < n) std::memcpy(out + i, pattern, n - i);
}
#pragma GCC pop_options

// Spreads one level over the three colour fields. g must not exceed 255, or its bits would run
// into the next field. For g = 200 the 5-bit fields get 25, the 6-bit green of 565 gets 50, and
// the byte formats get 0xC8C8C8.
template <int F>
uint32_t Grey(uint32_t g) {
  if constexpr (F == kFormat555) return (g >> 3) << 10 | (g >> 3) << 5 | (g >> 3);
  else if constexpr (F == kFormat565) return (g >> 3) << 11 | (g >> 2) << 5 | (g >> 3);
  else return g * 0x010101u;
}

// The negative flips every colour bit and keeps the rest zero (the unused bit of 555, the fourth
// byte of 8888).
template <int F>
constexpr uint32_t kInvertKeep = F == kFormat555 ? 0x7FFFu : F == kFormat565 ? 0xFFFFu : 0xFFFFFFu;

// Also finishes the rows of the vector forms, so it must give the same bits as they do. In 555,
// 0x1234 becomes 0x6DCB.
template <int F>
void InvertRowScalar(uint8_t* row, int w) {
  constexpr int B = kBytes<F>;
  for (int x = 0; x < w; ++x) Store<F>(row + B * x, ~Load<F>(row + B * x) & kInvertKeep<F>);
}

// The vector mask that flips the colour bits of whole pixels and clears the rest, repeated.
template <int F>
__m128i InvertFlip() {
  return F == kFormat555 ? _mm_set1_epi16(0x7FFF) : F == kFormat8888 ? _mm_set1_epi32(0x00FFFFFF) : _mm_set1_epi8(-1);
}

// 48 bytes (a whole number of pixels) at a time.
template <int F>
void InvertRowVector(uint8_t* row, int w) {
  constexpr int B = kBytes<F>;
  const __m128i flip = InvertFlip<F>();
  // The xor leaves bits outside the flip mask as they were, so the and has to clear them:
  // 0x80112233 in 8888 turns into 0x80EEDDCC and then 0x00EEDDCC. For the other two formats the
  // and changes nothing.
  const __m128i clear = F == kFormat555 || F == kFormat8888 ? flip : _mm_set1_epi8(-1);
  const int vectorBytes = w * B / 48 * 48;
  for (int i = 0; i < vectorBytes; i += 16) {
    __m128i* at = reinterpret_cast<__m128i*>(row + i);
    _mm_storeu_si128(at, _mm_and_si128(_mm_xor_si128(_mm_loadu_si128(at), flip), clear));
  }
  InvertRowScalar<F>(row + vectorBytes, w - vectorBytes / B);
}

#pragma GCC push_options
#pragma GCC target("avx2")
// The same 96 bytes at a time; the rest by the 16-byte row.
template <int F>
void InvertRowAvx2(uint8_t* row, int w) {
  constexpr int B = kBytes<F>;
  const __m256i flip = _mm256_broadcastsi128_si256(InvertFlip<F>());
  const __m256i clear = F == kFormat555 || F == kFormat8888 ? flip : _mm256_set1_epi8(-1);
  // Up to 95 bytes remain, so the 16-byte row can still do one 48-byte step. With w = 50 and B =
  // 3, 96 bytes go here, 48 there, and the last 2 pixels to the scalar row.
  const int vectorBytes = w * B / 96 * 96;
  for (int i = 0; i < vectorBytes; i += 32) {
    __m256i* at = reinterpret_cast<__m256i*>(row + i);
    _mm256_storeu_si256(at, _mm256_and_si256(_mm256_xor_si256(_mm256_loadu_si256(at), flip), clear));
  }
  InvertRowVector<F>(row + vectorBytes, w - vectorBytes / B);
}
#pragma GCC pop_options

}  // namespace

int CDirectDrawSurface::FillRect(int x, int y, int w, int h, int red, int green, int blue) {
  if (!HasPixels()) return kNoSurface;
  ClipResult c;
  if (!ClipOne(x, y, w, h, Width(), Height(), &c)) return kNothingToFill;
  const int layout = LayoutOf(formatCode);
  const int B = BytesPerPixel(layout);
  const uint32_t value = PackColor(layout, red, green, blue);
  uint8_t pattern[96];
  // 96 divides by 2, 3 and 4, so the last copy ends exactly at the array's end. The copy takes the
  // low B bytes of value, which come first in memory on x86.
  for (int i = 0; i < 96; i += B) std::memcpy(pattern + i, &value, static_cast<size_t>(B));
  const size_t rowBytes = static_cast<size_t>(c.w) * B;
  if (HasAvx2()) {
    for (int j = 0; j < c.h; ++j) FillPatternAvx2(PixelAt(this, c.dx, c.dy + j, B), rowBytes, pattern);
  } else {
    // Half of the pattern is itself a whole number of pixels, so it repeats without a seam.
    const uint8_t (&first)[48] = *reinterpret_cast<const uint8_t (*)[48]>(pattern);
    for (int j = 0; j < c.h; ++j) FillPattern(PixelAt(this, c.dx, c.dy + j, B), rowBytes, first);
  }
  AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  return kOk;
}

int CDirectDrawSurface::Noise(int top, int rows) {
  if (!HasPixels()) return kNoSurface;
  // Subtracting top, already known not to be negative, avoids the overflow that top + rows could
  // have. At height 480, top = 10 allows 470 rows.
  if (top < 0 || rows < 0 || rows > Height() - top) return kFailed;
  uint32_t state = GetNoiseState();
  const int w = Width();
  const bool known = Dispatch(formatCode, [&]<int F>() {
    constexpr int B = kBytes<F>;
    for (int y = top; y < top + rows; ++y) {
      uint8_t* row = Row(y);
      // One random value covers two neighbouring pixels. The test keeps the second store inside
      // the row, so an odd width leaves the last column as it was.
      for (int x = 0; x + 1 < w; x += 2) {
        // The unsigned product wraps modulo 2^32. The grey comes from bits 16 to 23 because the
        // low bits of such a generator repeat quickly. A state of 1 becomes 1103527590, which
        // gives level 198.
        state = state * 1103515245u + 12345u;
        const uint32_t v = Grey<F>((state >> 16) & 0xFF);
        blit::Store<F>(row + B * x, v);
        blit::Store<F>(row + B * (x + 1), v);
      }
    }
  });
  if (!known) {
    g_log.Printf("CDirectDrawSurface::Noiseで謎のピクセルフォーマットが… %d", formatCode);
    return kFailed;
  }
  // Storing the state back lets the next call continue the sequence instead of repeating the same
  // noise.
  SetNoiseState(state);
  return kOk;
}

int CDirectDrawSurface::Invert() {
  if (!HasPixels()) return kNoSurface;
  const int w = Width();
  Dispatch(formatCode, [&]<int F>() {
    // The choice is made once per call. A cleared IsMmxEnabled forces the scalar row even where
    // AVX2 is present.
    const auto row = !IsMmxEnabled() ? &InvertRowScalar<F> : HasAvx2() ? &InvertRowAvx2<F> : &InvertRowVector<F>;
    for (int y = 0; y < Height(); ++y) row(Row(y), w);
  });
  AddDirty(0, 0, w, Height());
  return kOk;
}
