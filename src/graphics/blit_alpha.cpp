// Per-pixel alpha: the source's alpha plane weighs each source pixel against the destination.
#include <emmintrin.h>
#include <immintrin.h>

#include <vector>

#include "base/log.h"
#include "graphics/blit_gather.h"
#include "graphics/blit_vector.h"
#include "graphics/cpu_features.h"
#include "graphics/surface_internal.h"

using namespace blit;

namespace {

using AlphaRowFn = void (*)(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w);

// ---- 16-bit: W = a + 1 (a > 0), each field (s·W + d·(256 − W)) >> 8 ----

template <int F>
inline uint32_t Alpha16Pixel(uint32_t s, uint32_t d, uint32_t a) {
  if (a == 0) return d;
  if (a == 255) return s;
  const uint32_t w = a + 1;
  return Mix16<F>(s, d, w, 256 - w);
}

template <int F>
void Alpha16RowScalar(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  for (int x = 0; x < w; ++x) {
    uint16_t s, d;
    std::memcpy(&s, src + 2 * x, 2);
    std::memcpy(&d, dst + 2 * x, 2);
    d = static_cast<uint16_t>(Alpha16Pixel<F>(s, d, a[x]));
    std::memcpy(dst + 2 * x, &d, 2);
  }
}

template <int F>
void Alpha16RowVector(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c256 = _mm_set1_epi16(256);
  const __m128i c255 = _mm_set1_epi16(255);
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    __m128i a8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + x));
    const int any = _mm_movemask_epi8(_mm_cmpeq_epi8(a8, zero)) & 0xFF;
    if (any == 0xFF) continue;  // all transparent
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * x));
    const int full = _mm_movemask_epi8(_mm_cmpeq_epi8(a8, _mm_set1_epi8(-1))) & 0xFF;
    if (full == 0xFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * x), s);
      continue;
    }
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 2 * x));
    __m128i av = _mm_unpacklo_epi8(a8, zero);
    __m128i isZero = _mm_cmpeq_epi16(av, zero);
    __m128i isFull = _mm_cmpeq_epi16(av, c255);
    __m128i wv = _mm_sub_epi16(av, _mm_cmpgt_epi16(av, zero));  // a + 1 where a > 0
    __m128i mixed = Mix16x8<F>(s, d, wv, _mm_sub_epi16(c256, wv));
    mixed = _mm_or_si128(_mm_and_si128(isFull, s), _mm_andnot_si128(isFull, mixed));
    mixed = _mm_or_si128(_mm_and_si128(isZero, d), _mm_andnot_si128(isZero, mixed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * x), mixed);
  }
  Alpha16RowScalar<F>(dst + 2 * x, src + 2 * x, a + x, w - x);
}

#pragma GCC push_options
#pragma GCC target("avx2")
template <int F>
void Alpha16RowAvx2(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c256 = _mm256_set1_epi16(256);
  const __m256i c255 = _mm256_set1_epi16(255);
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    __m128i a16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(a16, _mm_setzero_si128())) == 0xFFFF) continue;
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(a16, _mm_set1_epi8(-1))) == 0xFFFF) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * x), s);
      continue;
    }
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 2 * x));
    __m256i av = _mm256_cvtepu8_epi16(a16);
    __m256i isZero = _mm256_cmpeq_epi16(av, zero);
    __m256i isFull = _mm256_cmpeq_epi16(av, c255);
    __m256i wv = _mm256_sub_epi16(av, _mm256_cmpgt_epi16(av, zero));
    __m256i mixed = Mix16x16<F>(s, d, wv, _mm256_sub_epi16(c256, wv));
    mixed = _mm256_blendv_epi8(mixed, s, isFull);
    mixed = _mm256_blendv_epi8(mixed, d, isZero);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * x), mixed);
  }
  Alpha16RowVector<F>(dst + 2 * x, src + 2 * x, a + x, w - x);
}
#pragma GCC pop_options

// ---- 24/32-bit vector rows in rounds of N pixels: a round whose weights are all 0 keeps the
// destination and one whose weights are all 255 takes the source, which is what the step rule
// and the tables both give there; only the other rounds are mixed. ----

// 0: the N weights at a are all 0, 1: all 255, 2: anything else (N = 8 or 16).
template <int N>
inline int RoundKind(const uint8_t* a) {
  static_assert(N == 8 || N == 16);
  uint64_t first, second;
  std::memcpy(&first, a, 8);
  if constexpr (N == 8) {
    second = first;
  } else {
    std::memcpy(&second, a + 8, 8);
  }
  if ((first | second) == 0) return 0;
  return (first & second) == ~0ULL ? 1 : 2;
}

// mix(dst, src, a) for every round of N pixels of B bytes that is neither kept nor taken;
// returns the pixels of the whole rounds, after which the caller's own tail goes on. Inlined,
// so that the mix is compiled for the caller's instruction set.
template <int B, int N, class Mix>
[[gnu::always_inline]] inline int MixRounds(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w, Mix&& mix) {
  int x = 0;
  for (; x + N <= w; x += N, dst += B * N, src += B * N, a += N) {
    const int kind = RoundKind<N>(a);
    if (kind == 0) continue;
    if (kind == 1) {
      std::memcpy(dst, src, B * N);
      continue;
    }
    mix(dst, src, a);
  }
  return x;
}

// ---- 24/32-bit with the tables: every byte S[s][a] + D[d][a] ----

template <int B>
void AlphaTableRow(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  const BlendTables& t = GetBlendTables();
  for (int x = 0; x < w; ++x) {
    const uint8_t w8 = a[x];
    for (int k = 0; k < B; ++k) dst[B * x + k] = TableBlend(t, src[B * x + k], dst[B * x + k], w8);
  }
}

// ---- 24/32-bit vector rule: eight-byte steps, weights of the owning pixel per byte; a step of
// all-0 weights keeps the destination, all-255 copies the source, otherwise every byte becomes
// ((255 − a)·d + a·s) >> 8. Bytes after the last whole step use the tables. ----

inline void StepBytes(uint8_t* dst, const uint8_t* src, const uint8_t* weights) {
  bool allZero = true, allFull = true;
  for (int k = 0; k < 8; ++k) {
    allZero &= weights[k] == 0;
    allFull &= weights[k] == 255;
  }
  if (allZero) return;
  if (allFull) {
    std::memcpy(dst, src, 8);
    return;
  }
  for (int k = 0; k < 8; ++k)
    dst[k] = static_cast<uint8_t>(((255 - weights[k]) * dst[k] + weights[k] * src[k]) >> 8);
}

// Any byte layout: weight of byte i is a[i / B]. Steps first, then the table for the rest.
template <int B>
void AlphaStepRowScalar(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  const int n = w * B;
  const int steps = n / 8;
  uint8_t weights[8];
  for (int s = 0; s < steps; ++s) {
    for (int k = 0; k < 8; ++k) weights[k] = a[(8 * s + k) / B];
    StepBytes(dst + 8 * s, src + 8 * s, weights);
  }
  const BlendTables& t = GetBlendTables();
  for (int i = 8 * steps; i < n; ++i) dst[i] = TableBlend(t, src[i], dst[i], a[i / B]);
}

// Sixteen bytes of ((255 − a)·d + a·s) >> 8 with per-byte weights in aw.
inline __m128i StepMixGeneral(__m128i s, __m128i d, __m128i aw) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi16(255);
  __m128i alo = _mm_unpacklo_epi8(aw, zero), ahi = _mm_unpackhi_epi8(aw, zero);
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, alo), _mm_unpacklo_epi8(d, zero)),
                             _mm_mullo_epi16(alo, _mm_unpacklo_epi8(s, zero)));
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, ahi), _mm_unpackhi_epi8(d, zero)),
                             _mm_mullo_epi16(ahi, _mm_unpackhi_epi8(s, zero)));
  return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

// keep / take: per eight-byte half, all ones where the step keeps d or takes s.
inline __m128i StepSelect(__m128i mixed, __m128i s, __m128i d, __m128i keep, __m128i take) {
  mixed = _mm_or_si128(_mm_and_si128(take, s), _mm_andnot_si128(take, mixed));
  return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, mixed));
}

// Sixteen bytes, two steps, per-byte weights in aw, with the all-0 and all-255 step rules.
inline __m128i StepMix(__m128i s, __m128i d, __m128i aw) {
  const __m128i zero = _mm_setzero_si128();
  __m128i z = _mm_cmpeq_epi32(_mm_cmpeq_epi8(aw, zero), _mm_set1_epi32(-1));
  z = _mm_and_si128(z, _mm_shuffle_epi32(z, _MM_SHUFFLE(2, 3, 0, 1)));
  __m128i f = _mm_cmpeq_epi32(_mm_cmpeq_epi8(aw, _mm_set1_epi8(-1)), _mm_set1_epi32(-1));
  f = _mm_and_si128(f, _mm_shuffle_epi32(f, _MM_SHUFFLE(2, 3, 0, 1)));
  return StepSelect(StepMixGeneral(s, d, aw), s, d, z, f);
}

// True when one of the four 16-bit lanes of v is 0.
inline bool AnyZeroLane16(uint64_t v) { return ((v - 0x0001000100010001ULL) & ~v & 0x8000800080008000ULL) != 0; }

// Four pixels of the step rule's mix: each pixel's weight in both of its 16-bit lanes (av) and
// 255 minus it (ia); even bytes in the low half of a lane, odd bytes in the high half, so that
// no unpacking is needed.
inline __m128i StepMix8888(__m128i s, __m128i d, __m128i av, __m128i ia) {
  const __m128i lowByte = _mm_set1_epi16(0x00FF);
  const __m128i even = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(ia, _mm_and_si128(d, lowByte)), _mm_mullo_epi16(av, _mm_and_si128(s, lowByte))), 8);
  const __m128i odd = _mm_andnot_si128(
      lowByte, _mm_add_epi16(_mm_mullo_epi16(ia, _mm_srli_epi16(d, 8)), _mm_mullo_epi16(av, _mm_srli_epi16(s, 8))));
  return _mm_or_si128(even, odd);
}

// The step rules on four pixels (two steps) whose weights are the low 32 bits of a4.
inline __m128i StepRules8888(__m128i mixed, __m128i s, __m128i d, uint32_t a4) {
  const uint32_t lo = a4 & 0xFFFF, hi = a4 >> 16;
  const __m128i keep = _mm_set_epi64x(hi == 0 ? -1 : 0, lo == 0 ? -1 : 0);
  const __m128i take = _mm_set_epi64x(hi == 0xFFFF ? -1 : 0, lo == 0xFFFF ? -1 : 0);
  return StepSelect(mixed, s, d, keep, take);
}

// Eight pixels a round, from one 64-bit load of their weights: a round of all-0 weights is
// skipped, one of all-255 copied; the step rules are applied only when some step (two pixels)
// has both weights 0 or both 255.
void AlphaStepRow8888Sse2(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi16(255);
  int x = MixRounds<4, 8>(dst, src, a, w, [&](uint8_t* to, const uint8_t* from, const uint8_t* weights) {
    uint64_t a8;
    std::memcpy(&a8, weights, 8);
    const __m128i* in = reinterpret_cast<const __m128i*>(from);
    __m128i* out = reinterpret_cast<__m128i*>(to);
    const __m128i s0 = _mm_loadu_si128(in), s1 = _mm_loadu_si128(in + 1);
    const __m128i d0 = _mm_loadu_si128(out), d1 = _mm_loadu_si128(out + 1);
    const __m128i a16 = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(a8)), zero);
    const __m128i av0 = _mm_unpacklo_epi16(a16, a16), av1 = _mm_unpackhi_epi16(a16, a16);
    __m128i m0 = StepMix8888(s0, d0, av0, _mm_sub_epi16(c255, av0));
    __m128i m1 = StepMix8888(s1, d1, av1, _mm_sub_epi16(c255, av1));
    if (AnyZeroLane16(a8) || AnyZeroLane16(~a8)) {
      m0 = StepRules8888(m0, s0, d0, static_cast<uint32_t>(a8));
      m1 = StepRules8888(m1, s1, d1, static_cast<uint32_t>(a8 >> 32));
    }
    _mm_storeu_si128(out, m0);
    _mm_storeu_si128(out + 1, m1);
  });
  for (; x + 4 <= w; x += 4) {
    uint32_t a4;
    std::memcpy(&a4, a + x, 4);
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * x));
    __m128i av = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a4)), zero);
    av = _mm_unpacklo_epi16(av, av);
    const __m128i mixed = StepMix8888(s, d, av, _mm_sub_epi16(c255, av));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x), StepRules8888(mixed, s, d, a4));
  }
  AlphaStepRowScalar<4>(dst + 4 * x, src + 4 * x, a + x, w - x);
}

#pragma GCC push_options
#pragma GCC target("avx2")
void AlphaStepRow8888Avx2(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i ones = _mm256_set1_epi32(-1);
  const int x = MixRounds<4, 8>(dst, src, a, w, [&](uint8_t* to, const uint8_t* from, const uint8_t* weights) {
    uint64_t a8;
    std::memcpy(&a8, weights, 8);
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
    // Byte k of the 32 takes the alpha of pixel k / 4.
    __m256i aw = Spread8888x8(a8);
    __m256i alo = _mm256_unpacklo_epi8(aw, zero), ahi = _mm256_unpackhi_epi8(aw, zero);
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c255, alo), _mm256_unpacklo_epi8(d, zero)),
                                  _mm256_mullo_epi16(alo, _mm256_unpacklo_epi8(s, zero)));
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c255, ahi), _mm256_unpackhi_epi8(d, zero)),
                                  _mm256_mullo_epi16(ahi, _mm256_unpackhi_epi8(s, zero)));
    __m256i mixed = _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
    __m256i z = _mm256_cmpeq_epi64(_mm256_cmpeq_epi8(aw, zero), ones);
    __m256i f = _mm256_cmpeq_epi64(_mm256_cmpeq_epi8(aw, ones), ones);
    mixed = _mm256_blendv_epi8(mixed, s, f);
    mixed = _mm256_blendv_epi8(mixed, d, z);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), mixed);
  });
  AlphaStepRow8888Sse2(dst + 4 * x, src + 4 * x, a + x, w - x);
}
#pragma GCC pop_options

// 888: a step of 8 bytes does not start on a pixel boundary; 48 bytes (16 pixels, 6 steps) are
// handled per round with the weights spread by byte shuffles.
#pragma GCC push_options
#pragma GCC target("ssse3")
void AlphaStepRow888Ssse3(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  __m128i spreads[3];
  LoadSpread888(spreads);
  const int x = MixRounds<3, 16>(dst, src, a, w, [&](uint8_t* d, const uint8_t* s, const uint8_t* weights) {
    const __m128i a16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights));
    for (int k = 0; k < 3; ++k) {
      __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 16 * k));
      __m128i aw = _mm_shuffle_epi8(a16, spreads[k]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * k), StepMix(sv, dv, aw));
    }
  });
  AlphaStepRowScalar<3>(dst + 3 * x, src + 3 * x, a + x, w - x);
}
#pragma GCC pop_options

// 888 in 16-bit lanes: a step of eight bytes is one vector of lanes. Within eight pixels (24
// bytes, three steps) the steps' bytes belong to pixels 0 0 0 1 1 1 2 2 | 2 3 3 3 4 4 4 5 |
// 5 5 6 6 6 7 7 7, so word shuffles of the pixels' weights give every step's weights.
inline void StepWeights888(__m128i a, __m128i w[3]) {  // a: the weights of eight pixels
  w[0] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_unpacklo_epi64(a, a), _MM_SHUFFLE(1, 0, 0, 0)),
                             _MM_SHUFFLE(2, 2, 1, 1));
  w[1] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 2)), _MM_SHUFFLE(1, 0, 0, 0));
  w[2] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_unpackhi_epi64(a, a), _MM_SHUFFLE(2, 2, 1, 1)),
                             _MM_SHUFFLE(3, 3, 3, 2));
}

// One step: ((255 − a)·d + a·s) >> 8, unless all its weights are 0 (d) or all 255 (s) and the
// rules are asked for.
inline __m128i StepLanes(__m128i s, __m128i d, __m128i a, bool rules) {
  const __m128i c255 = _mm_set1_epi16(255);
  if (rules) {
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, _mm_setzero_si128())) == 0xFFFF) return d;
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, c255)) == 0xFFFF) return s;
  }
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, a), d), _mm_mullo_epi16(a, s)), 8);
}

// False only when no two neighbouring pixels of the eight both have weight 0 or both 255; every
// 888 step covers at least three pixels, so then no step can be all 0 or all 255. (The byte
// test may flag a byte above a zero byte as well, which only costs the check.)
inline bool MayHaveUniformStep(uint64_t a8) {
  auto zeroBytes = [](uint64_t v) { return (v - 0x0101010101010101ULL) & ~v & 0x8080808080808080ULL; };
  const uint64_t zero = zeroBytes(a8), full = zeroBytes(~a8);
  return ((zero & (zero >> 8)) | (full & (full >> 8))) != 0;
}

// Sixteen pixels (48 bytes, six steps) a round with SSE2 alone.
void AlphaStepRow888Sse2(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  const __m128i zero = _mm_setzero_si128();
  const int x = MixRounds<3, 16>(dst, src, a, w, [&](uint8_t* to, const uint8_t* from, const uint8_t* sixteen) {
    uint64_t first, second;
    std::memcpy(&first, sixteen, 8);
    std::memcpy(&second, sixteen + 8, 8);
    const __m128i a16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen));
    __m128i weights[6];
    StepWeights888(_mm_unpacklo_epi8(a16, zero), weights);
    StepWeights888(_mm_unpackhi_epi8(a16, zero), weights + 3);
    const bool rules = MayHaveUniformStep(first) || MayHaveUniformStep(second);
    for (int k = 0; k < 3; ++k) {
      __m128i* at = reinterpret_cast<__m128i*>(to + 16 * k);
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k));
      const __m128i d = _mm_loadu_si128(at);
      const __m128i lo = StepLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), weights[2 * k], rules);
      const __m128i hi = StepLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), weights[2 * k + 1], rules);
      _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
    }
  });
  AlphaStepRowScalar<3>(dst + 3 * x, src + 3 * x, a + x, w - x);
}

// ---- the scaled alpha blit's 24/32-bit rows: every byte S[s][a] + D[d][a], as AlphaTableRow.
// A weight of 0 gives d and 255 gives s through the tables too, so groups of only those are
// skipped or copied. ----

// 8888 without unpacking: floor(v·a / 255) = (v·M) >> 16 with M = a·257 + 1, for every byte v
// and a < 255; the low byte of a 16-bit lane is multiplied alone, the high byte in place (its
// quotient lands in bits 8 … 15). The difference S[s][a] − S[d][a] is added to d byte by byte
// (the result is a byte, so the wrap-around of the parts is exact). M wraps to 0 at a = 255,
// where the result is s.
inline __m128i TableMix8888(__m128i s, __m128i d, __m128i m) {
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i se = _mm_mulhi_epu16(_mm_and_si128(s, low), m), de = _mm_mulhi_epu16(_mm_and_si128(d, low), m);
  const __m128i so = _mm_andnot_si128(low, _mm_mulhi_epu16(_mm_andnot_si128(low, s), m));
  const __m128i dO = _mm_andnot_si128(low, _mm_mulhi_epu16(_mm_andnot_si128(low, d), m));
  const __m128i diff = _mm_or_si128(_mm_and_si128(_mm_sub_epi16(se, de), low), _mm_sub_epi16(so, dO));
  const __m128i full = _mm_cmpeq_epi16(m, _mm_setzero_si128());
  return _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, _mm_add_epi8(d, diff)));
}

void AlphaTable8888Sse2(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  const __m128i one = _mm_set1_epi16(1);
  const int x = MixRounds<4, 8>(dst, src, a, w, [&](uint8_t* to, const uint8_t* from, const uint8_t* weights) {
    uint64_t a8;
    std::memcpy(&a8, weights, 8);
    const __m128i* in = reinterpret_cast<const __m128i*>(from);
    __m128i* out = reinterpret_cast<__m128i*>(to);
    const __m128i s0 = _mm_loadu_si128(in), s1 = _mm_loadu_si128(in + 1);
    const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(a8));
    const __m128i m = _mm_add_epi16(_mm_unpacklo_epi8(bytes, bytes), one);  // a·257 + 1 per pixel
    _mm_storeu_si128(out, TableMix8888(s0, _mm_loadu_si128(out), _mm_unpacklo_epi16(m, m)));
    _mm_storeu_si128(out + 1, TableMix8888(s1, _mm_loadu_si128(out + 1), _mm_unpackhi_epi16(m, m)));
  });
  AlphaTableRow<4>(dst + 4 * x, src + 4 * x, a + x, w - x);
}

#pragma GCC push_options
#pragma GCC target("avx2")
inline __m256i TableMix8888x8(__m256i s, __m256i d, __m256i m) {
  const __m256i low = _mm256_set1_epi16(0x00FF);
  const __m256i se = _mm256_mulhi_epu16(_mm256_and_si256(s, low), m), de = _mm256_mulhi_epu16(_mm256_and_si256(d, low), m);
  const __m256i so = _mm256_andnot_si256(low, _mm256_mulhi_epu16(_mm256_andnot_si256(low, s), m));
  const __m256i dO = _mm256_andnot_si256(low, _mm256_mulhi_epu16(_mm256_andnot_si256(low, d), m));
  const __m256i diff = _mm256_or_si256(_mm256_and_si256(_mm256_sub_epi16(se, de), low), _mm256_sub_epi16(so, dO));
  const __m256i full = _mm256_cmpeq_epi16(m, _mm256_setzero_si256());
  return _mm256_blendv_epi8(_mm256_add_epi8(d, diff), s, full);
}

void AlphaTable8888Avx2(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  const __m128i one = _mm_set1_epi16(1);
  const int x = MixRounds<4, 8>(dst, src, a, w, [&](uint8_t* to, const uint8_t* from, const uint8_t* weights) {
    uint64_t a8;
    std::memcpy(&a8, weights, 8);
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    __m256i* at = reinterpret_cast<__m256i*>(to);
    const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(a8));
    const __m256i m32 = _mm256_cvtepu16_epi32(_mm_add_epi16(_mm_unpacklo_epi8(bytes, bytes), one));
    const __m256i m = _mm256_or_si256(m32, _mm256_slli_epi32(m32, 16));  // both lanes of each pixel
    _mm256_storeu_si256(at, TableMix8888x8(s, _mm256_loadu_si256(at), m));
  });
  AlphaTable8888Sse2(dst + 4 * x, src + 4 * x, a + x, w - x);
}
#pragma GCC pop_options

// 888, sixteen pixels (48 bytes) a round: the weights spread over the pixels' bytes by byte
// shuffles.
#pragma GCC push_options
#pragma GCC target("ssse3")
void AlphaTable888Ssse3(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  __m128i spreads[3];
  LoadSpread888(spreads);
  const int x = MixRounds<3, 16>(dst, src, a, w, [&](uint8_t* to, const uint8_t* from, const uint8_t* weights) {
    const __m128i a16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights));
    for (int k = 0; k < 3; ++k) {
      __m128i* at = reinterpret_cast<__m128i*>(to + 16 * k);
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k));
      _mm_storeu_si128(at, TableMix16(s, _mm_loadu_si128(at), _mm_shuffle_epi8(a16, spreads[k])));
    }
  });
  AlphaTableRow<3>(dst + 3 * x, src + 3 * x, a + x, w - x);
}
#pragma GCC pop_options

// Without byte shuffles: in 16-bit lanes, each eight-byte step's weights made by word shuffles
// (StepWeights888).
void AlphaTable888Sse2(uint8_t* dst, const uint8_t* src, const uint8_t* a, int w) {
  const __m128i zero = _mm_setzero_si128();
  const int x = MixRounds<3, 16>(dst, src, a, w, [&](uint8_t* to, const uint8_t* from, const uint8_t* sixteen) {
    const __m128i a16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen));
    __m128i weights[6];
    StepWeights888(_mm_unpacklo_epi8(a16, zero), weights);
    StepWeights888(_mm_unpackhi_epi8(a16, zero), weights + 3);
    for (int k = 0; k < 3; ++k) {
      __m128i* at = reinterpret_cast<__m128i*>(to + 16 * k);
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k));
      const __m128i d = _mm_loadu_si128(at);
      const __m128i lo = TableMix8(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), weights[2 * k]);
      const __m128i hi = TableMix8(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), weights[2 * k + 1]);
      _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
    }
  });
  AlphaTableRow<3>(dst + 3 * x, src + 3 * x, a + x, w - x);
}

AlphaRowFn PickRow(int layout, bool vector) {
  switch (layout) {
    case kFormat555:
      if (!vector) return Alpha16RowScalar<kFormat555>;
      return HasAvx2() ? Alpha16RowAvx2<kFormat555> : Alpha16RowVector<kFormat555>;
    case kFormat565:
      if (!vector) return Alpha16RowScalar<kFormat565>;
      return HasAvx2() ? Alpha16RowAvx2<kFormat565> : Alpha16RowVector<kFormat565>;
    case kFormat888:
      if (!vector) return AlphaTableRow<3>;
      return HasSsse3() ? AlphaStepRow888Ssse3 : AlphaStepRow888Sse2;
    case kFormat8888:
      if (!vector) return AlphaTableRow<4>;
      return HasAvx2() ? AlphaStepRow8888Avx2 : AlphaStepRow8888Sse2;
    default: return nullptr;
  }
}

// The scaled alpha blit's row: the 16-bit rows are InnerAlphaBlt's (the same formula); 24/32 bits
// use the tables.
AlphaRowFn PickTableRow(int layout, bool vector) {
  switch (layout) {
    case kFormat555:
    case kFormat565: return PickRow(layout, vector);
    case kFormat888:
      if (!vector) return AlphaTableRow<3>;
      return HasSsse3() ? AlphaTable888Ssse3 : AlphaTable888Sse2;
    case kFormat8888:
      if (!vector) return AlphaTableRow<4>;
      return HasAvx2() ? AlphaTable8888Avx2 : AlphaTable8888Sse2;
    default: return nullptr;
  }
}

}  // namespace

int CDirectDrawSurface::InnerAlphaBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx,
                                      int sy) {
  if (src == this) return kSelf;
  if (int r = CheckPair(this, src)) return r;
  ClipResult c;
  if (!ClipPair(dx, dy, w, h, sx, sy, Width(), Height(), src->Width(), src->Height(), &c)) return kOk;
  // The weights come from the source's alpha plane; where it does not reach, nothing is drawn.
  if (src->alpha.Empty()) return kOk;
  c.w = std::min(c.w, src->alpha.width - c.sx);
  c.h = std::min(c.h, src->alpha.height - c.sy);
  if (c.w <= 0 || c.h <= 0) return kOk;
  const bool vector = IsMmxEnabled();
  AlphaRowFn row = PickRow(LayoutOf(formatCode), vector);
  if (!row) {
    g_log.Printf(vector ? "CDirectDrawSurface::InnerAlphaBlt(MMX on)で謎のピクセルフォーマットが…"
                        : "CDirectDrawSurface::InnerAlphaBlt(MMX off)で謎のピクセルフォーマットが…");
    return kOk;
  }
  AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  const int B = BytesPerPixel(LayoutOf(formatCode));
  for (int j = 0; j < c.h; ++j)
    row(PixelAt(this, c.dx, c.dy + j, B), PixelAt(src, c.sx, c.sy + j, B), src->alpha.Row(c.sy + j) + c.sx, c.w);
  return kOk;
}

int CDirectDrawSurface::BltScaledAlpha(int x, int y, CDirectDrawSurface* src, int scale) {
  if (src == this) return kSelf;
  if (int r = CheckPair(this, src)) return r;
  if (scale <= 0 || src->alpha.Empty()) return kFailed;
  const long long dw64 = static_cast<long long>(src->Width()) * scale / 1024;
  const long long dh64 = static_cast<long long>(src->Height()) * scale / 1024;
  if (dw64 <= 0 || dh64 <= 0 || dw64 > kMaxDimension * 16LL || dh64 > kMaxDimension * 16LL) return kFailed;
  const int dw = static_cast<int>(dw64), dh = static_cast<int>(dh64);
  ClipResult c;
  if (!ClipOne(x, y, dw, dh, Width(), Height(), &c)) return kFailed;
  AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  const long long stepX = (static_cast<long long>(src->Width()) << 16) / dw;
  const long long stepY = (static_cast<long long>(src->Height()) << 16) / dh;
  const int layout = LayoutOf(formatCode);
  const AlphaRowFn row = PickTableRow(layout, IsMmxEnabled());
  if (!row) return kOk;
  const int B = BytesPerPixel(layout);
  // The source column of every destination column; a scaled row is gathered (pixels and
  // weights) once per source row it uses.
  std::vector<int> columns(static_cast<size_t>(c.w));
  for (int i = 0; i < c.w; ++i) columns[static_cast<size_t>(i)] = static_cast<int>(((c.dx + i - x) * stepX) >> 16);
  const bool unscaled = stepX == (1 << 16);
  // At exactly twice the size, column i is (c.dx − x + i) / 2: pairs of columns share a pixel.
  const bool doubled = stepX == (1 << 15);
  const int doubledPhase = (c.dx - x) & 1;
  std::vector<uint8_t>& pixels = GatherScratch(0);
  std::vector<uint8_t>& weights = GatherScratch(1);
  if (!unscaled) {
    if (pixels.size() < static_cast<size_t>(c.w) * B + 1) pixels.resize(static_cast<size_t>(c.w) * B + 1);
    if (weights.size() < static_cast<size_t>(c.w)) weights.resize(static_cast<size_t>(c.w));
  }
  int gatheredSy = -1;
  for (int yy = c.dy; yy < c.dy + c.h; ++yy) {
    const int sy = static_cast<int>(((yy - y) * stepY) >> 16);
    const uint8_t* in = src->Row(sy) + static_cast<ptrdiff_t>(columns[0]) * B;
    const uint8_t* a = src->alpha.Row(sy) + columns[0];
    if (!unscaled) {
      if (sy != gatheredSy) {
        if (doubled) {
          Dispatch(layout, [&]<int F>() {
            GatherPixelsDoubled<kBytes<F>>(pixels.data(), src->Row(sy), columns[0], doubledPhase, c.w);
          });
          GatherBytesDoubled(weights.data(), src->alpha.Row(sy), columns[0], doubledPhase, c.w);
        } else if (layout == kFormat8888) {
          GatherPixelsAndBytes(pixels.data(), weights.data(), src->Row(sy), src->alpha.Row(sy), columns.data(), c.w);
        } else {
          Dispatch(layout, [&]<int F>() {
            GatherPixels<kBytes<F>>(pixels.data(), src->Row(sy), src->Width(), columns.data(), c.w);
          });
          GatherBytes(weights.data(), src->alpha.Row(sy), columns.data(), c.w);
        }
        gatheredSy = sy;
      }
      in = pixels.data();
      a = weights.data();
    }
    row(Row(yy) + static_cast<ptrdiff_t>(c.dx) * B, in, a, c.w);
  }
  return kOk;
}
