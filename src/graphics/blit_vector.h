// Vector pieces shared by the blitter files: the field mix of the 16-bit formats and the byte
// spreads that give every byte of a 24- or 32-bit row the value of the pixel it belongs to.
#pragma once
#include <emmintrin.h>
#include <immintrin.h>

#include <cstdint>

#include "graphics/surface_internal.h"

namespace blit {

// Sixteen 24-bit pixels fill three vectors; byte k of the 48 takes byte k / 3 of the source.
alignas(16) inline constexpr uint8_t kSpread888[3][16] = {
    {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
    {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
    {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15}};

// The shuffle controls of kSpread888, for _mm_shuffle_epi8.
inline void LoadSpread888(__m128i out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread888[k]));
}

// Per field of eight 16-bit pixels: (s·ws + d·wd) >> 8, all in 16-bit lanes (the sum is at most
// 63 · 256).
template <int F>
inline __m128i Mix16x8(__m128i s, __m128i d, __m128i ws, __m128i wd) {
  __m128i out = _mm_setzero_si128();
  for (int i = 0; i < 3; ++i) {
    const int sh = Fields16<F>::shift[i];
    const __m128i m = _mm_set1_epi16(static_cast<short>(Fields16<F>::max[i]));
    __m128i sf = _mm_and_si128(_mm_srli_epi16(s, sh), m);
    __m128i df = _mm_and_si128(_mm_srli_epi16(d, sh), m);
    __m128i f = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sf, ws), _mm_mullo_epi16(df, wd)), 8);
    out = _mm_or_si128(out, _mm_slli_epi16(f, sh));
  }
  return out;
}

// Per field of eight 16-bit pixels: min(max, a + b). Bits outside the fields come out clear.
template <int F>
inline __m128i AddFields16x8(__m128i a, __m128i b) {
  __m128i out = _mm_setzero_si128();
  for (int i = 0; i < 3; ++i) {
    const int sh = Fields16<F>::shift[i];
    const __m128i m = _mm_set1_epi16(static_cast<short>(Fields16<F>::max[i]));
    const __m128i sum = _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(a, sh), m), _mm_and_si128(_mm_srli_epi16(b, sh), m));
    out = _mm_or_si128(out, _mm_slli_epi16(_mm_min_epi16(sum, m), sh));
  }
  return out;
}

// floor(x / 255) on 16-bit lanes (exact for every 16-bit x).
inline __m128i Div255x8(__m128i x) {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// The table blend S[s][a] + D[d][a] on eight 16-bit lanes. The two floors of d·a/255 and
// d·(255 − a)/255 plus D's correction add up to d, so D[d][a] = d − S[d][a].
inline __m128i TableMix8(__m128i s, __m128i d, __m128i a) {
  return _mm_add_epi16(d, _mm_sub_epi16(Div255x8(_mm_mullo_epi16(s, a)), Div255x8(_mm_mullo_epi16(d, a))));
}

// Sixteen bytes of the table blend with per-byte weights.
inline __m128i TableMix16(__m128i s, __m128i d, __m128i aw) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = TableMix8(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(aw, zero));
  __m128i hi = TableMix8(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(aw, zero));
  return _mm_packus_epi16(lo, hi);
}

// Sixteen 24-bit pixels in three vectors: all bytes of a pixel equal to the key become 0xFF,
// the others 0.
__attribute__((target("ssse3"))) inline void KeyMask888x16(const __m128i s[3], __m128i mask[3]) {
  const __m128i widen = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i key = _mm_set1_epi32(static_cast<int>(kKey24));
  const __m128i k0 = _mm_cmpeq_epi32(_mm_shuffle_epi8(s[0], widen), key);
  const __m128i k1 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_alignr_epi8(s[1], s[0], 12), widen), key);
  const __m128i k2 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_alignr_epi8(s[2], s[1], 8), widen), key);
  const __m128i k3 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_srli_si128(s[2], 4), widen), key);
  const __m128i perPixel = _mm_packs_epi16(_mm_packs_epi32(k0, k1), _mm_packs_epi32(k2, k3));
  for (int k = 0; k < 3; ++k)
    mask[k] = _mm_shuffle_epi8(perPixel, _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread888[k])));
}

#pragma GCC push_options
#pragma GCC target("avx2")
// Mix16x8 on sixteen pixels.
template <int F>
inline __m256i Mix16x16(__m256i s, __m256i d, __m256i ws, __m256i wd) {
  __m256i out = _mm256_setzero_si256();
  for (int i = 0; i < 3; ++i) {
    const int sh = Fields16<F>::shift[i];
    const __m256i m = _mm256_set1_epi16(static_cast<short>(Fields16<F>::max[i]));
    __m256i sf = _mm256_and_si256(_mm256_srli_epi16(s, sh), m);
    __m256i df = _mm256_and_si256(_mm256_srli_epi16(d, sh), m);
    __m256i f = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(sf, ws), _mm256_mullo_epi16(df, wd)), 8);
    out = _mm256_or_si256(out, _mm256_slli_epi16(f, sh));
  }
  return out;
}

// 32 bytes of the table blend with per-byte weights.
inline __m256i TableMix32(__m256i s, __m256i d, __m256i aw) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i magic = _mm256_set1_epi16(static_cast<short>(0x8081));
  auto div = [&](__m256i x) { return _mm256_srli_epi16(_mm256_mulhi_epu16(x, magic), 7); };
  auto half = [&](__m256i sv, __m256i dv, __m256i av) {
    return _mm256_add_epi16(dv, _mm256_sub_epi16(div(_mm256_mullo_epi16(sv, av)), div(_mm256_mullo_epi16(dv, av))));
  };
  __m256i lo = half(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(aw, zero));
  __m256i hi = half(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(aw, zero));
  return _mm256_packus_epi16(lo, hi);
}

// Eight 32-bit pixels: byte k of the 32 takes byte k / 4 of eight bytes found in both 128-bit
// lanes (the shuffle does not cross lanes).
inline __m256i Spread8888x8(uint64_t eight) {
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,  //
                                          4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_cvtsi64_si128(static_cast<long long>(eight))), spread);
}
#pragma GCC pop_options

}  // namespace blit
