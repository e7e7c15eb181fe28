#include "effects/transitions/whirl_sources.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "graphics/cpu_features.h"

namespace {

// One wrap brings a coordinate that left the screen back in (always enough on 800 × 600); the
// limits keep other sizes safe.
inline int Wrap(int c, int limit) {
  if (c <= 0)
    c += limit;
  else if (c >= limit)
    c -= limit;
  return std::clamp(c, 0, limit);
}

inline void PlainSource(const WhirlRow& row, uint32_t b, int i, int* u, int* v) {
  const int cx = row.width / 2, cy = row.height / 2;
  const int h = row.y - cy, m = 2 * i - cx;
  const uint32_t o = (b * row.distance[i] / 256u) & 1023u;
  const int s = row.sine[o], c = row.cosine[o];
  u[i] = Wrap(cx + h * s / 1024 + m * c / 1024, row.width - 2);
  v[i] = Wrap(cy + h * c / 1024 - m * s / 1024, row.height - 2);
}

// Blocks [first, row.blocks) copied from the sources in u and v; the last column and row are
// cut at the screen's edges. One loop per pixel size, with copies of a size the compiler sees.
template <int B>
void CopyBlocksOf(const WhirlRow& row, const WhirlPixels& p, int first, const int* u, const int* v) {
  const bool twoRows = row.height - row.y >= 2;
  uint8_t* out0 = p.to + (row.y - p.toTop) * p.toPitch;
  uint8_t* out1 = out0 + p.toPitch;
  const int whole = row.width / 2;
  for (int i = first; i < row.blocks; ++i) {
    const uint8_t* in = p.from + v[i] * p.fromPitch + static_cast<ptrdiff_t>(u[i]) * B;
    uint8_t* to0 = out0 + static_cast<ptrdiff_t>(2 * i) * B;
    uint8_t* to1 = out1 + static_cast<ptrdiff_t>(2 * i) * B;
    if (i < whole) {
      std::memcpy(to0, in, 2 * B);
      if (twoRows) std::memcpy(to1, in + p.fromPitch, 2 * B);
    } else {
      std::memcpy(to0, in, B);
      if (twoRows) std::memcpy(to1, in + p.fromPitch, B);
    }
  }
}

void CopyBlocks(const WhirlRow& row, const WhirlPixels& p, int first, const int* u, const int* v) {
  switch (p.bytesPerPixel) {
    case 2: CopyBlocksOf<2>(row, p, first, u, v); break;
    case 3: CopyBlocksOf<3>(row, p, first, u, v); break;
    case 4: CopyBlocksOf<4>(row, p, first, u, v); break;
    default: break;
  }
}

}  // namespace

void WhirlSourcesPlain(const WhirlRow& row, uint32_t b, int* u, int* v) {
  for (int i = 0; i < row.blocks; ++i) PlainSource(row, b, i, u, v);
}

void WhirlTwistRowPlain(const WhirlRow& row, uint32_t b, const WhirlPixels& pixels, int* u, int* v) {
  WhirlSourcesPlain(row, b, u, v);
  CopyBlocks(row, pixels, 0, u, v);
}

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

// p / 1024 rounded toward zero, as the integer division does.
inline __m256i Div1024(__m256i p) {
  const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(p, 31), _mm256_set1_epi32(1023));
  return _mm256_srai_epi32(_mm256_add_epi32(p, bias), 10);
}

inline __m256i Wrap8(__m256i c, __m256i limit) {
  const __m256i low = _mm256_cmpgt_epi32(_mm256_set1_epi32(1), c);                            // c <= 0
  const __m256i high = _mm256_cmpgt_epi32(c, _mm256_sub_epi32(limit, _mm256_set1_epi32(1)));  // c >= limit
  c = _mm256_add_epi32(c, _mm256_and_si256(low, limit));
  c = _mm256_sub_epi32(c, _mm256_and_si256(high, limit));
  return _mm256_min_epi32(_mm256_max_epi32(c, _mm256_setzero_si256()), limit);
}

}  // namespace

void WhirlTwistRowAvx2(const WhirlRow& row, uint32_t b, const WhirlPixels& p, int* u, int* v) {
  const int bpp = p.bytesPerPixel;
  // The gathers take 32-bit byte offsets into the old picture.
  const bool fits = static_cast<long long>(row.height) * p.fromPitch < INT_MAX;
  if ((bpp != 2 && bpp != 4) || !fits || row.height - row.y < 2 || !row.sineCosine) {
    WhirlTwistRowPlain(row, b, p, u, v);
    return;
  }
  const int cx = row.width / 2, cy = row.height / 2;
  const __m256i vb = _mm256_set1_epi32(static_cast<int>(b));
  const __m256i vh = _mm256_set1_epi32(row.y - cy);
  const __m256i vcx = _mm256_set1_epi32(cx), vcy = _mm256_set1_epi32(cy);
  const __m256i limitX = _mm256_set1_epi32(row.width - 2), limitY = _mm256_set1_epi32(row.height - 2);
  const __m256i turn = _mm256_set1_epi32(1023);
  const __m256i pitch = _mm256_set1_epi32(static_cast<int>(p.fromPitch));
  __m256i m = _mm256_sub_epi32(_mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14), vcx);
  const __m256i mStep = _mm256_set1_epi32(16);
  uint8_t* out0 = p.to + (row.y - p.toTop) * p.toPitch;
  uint8_t* out1 = out0 + p.toPitch;
  // Whole blocks only; a cut last column is left to the plain copy.
  const int whole = row.width / 2;
  int i = 0;
  for (; i + 8 <= whole; i += 8, m = _mm256_add_epi32(m, mStep)) {
    const __m256i d = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.distance + i)));
    // The product wraps at 32 bits like the plain unsigned one; / 256 is then a logical shift.
    const __m256i o = _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(d, vb), 8), turn);
    const __m256i sc = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row.sineCosine), o, 4);
    const __m256i s = _mm256_srai_epi32(_mm256_slli_epi32(sc, 16), 16);
    const __m256i c = _mm256_srai_epi32(sc, 16);
    const __m256i hs = Div1024(_mm256_mullo_epi32(vh, s)), hc = Div1024(_mm256_mullo_epi32(vh, c));
    const __m256i ms = Div1024(_mm256_mullo_epi32(m, s)), mc = Div1024(_mm256_mullo_epi32(m, c));
    const __m256i uu = Wrap8(_mm256_add_epi32(_mm256_add_epi32(vcx, hs), mc), limitX);
    const __m256i vv = Wrap8(_mm256_sub_epi32(_mm256_add_epi32(vcy, hc), ms), limitY);
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(vv, pitch), _mm256_slli_epi32(uu, bpp == 4 ? 2 : 1));
    uint8_t* to0 = out0 + static_cast<ptrdiff_t>(2 * i) * bpp;
    uint8_t* to1 = out1 + static_cast<ptrdiff_t>(2 * i) * bpp;
    // Eight blocks' source offsets, then plain copies of their two rows (cheaper than
    // gathers on some processors).
    alignas(32) int offsets[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), at);
    if (bpp == 4) {
      for (int k = 0; k < 8; ++k) {
        const uint8_t* in = p.from + offsets[k];
        std::memcpy(to0 + 8 * k, in, 8);
        std::memcpy(to1 + 8 * k, in + p.fromPitch, 8);
      }
    } else {
      for (int k = 0; k < 8; ++k) {
        const uint8_t* in = p.from + offsets[k];
        std::memcpy(to0 + 4 * k, in, 4);
        std::memcpy(to1 + 4 * k, in + p.fromPitch, 4);
      }
    }
  }
  // The plain code after this may use SSE instructions, which are slow next to dirty upper
  // halves of the vector registers.
  _mm256_zeroupper();
  for (int k = i; k < row.blocks; ++k) PlainSource(row, b, k, u, v);
  CopyBlocks(row, p, i, u, v);
}

#pragma GCC pop_options

void WhirlTwistRow(const WhirlRow& row, uint32_t b, const WhirlPixels& pixels, int* u, int* v) {
  if (IsMmxEnabled() && HasAvx2())
    WhirlTwistRowAvx2(row, b, pixels, u, v);
  else
    WhirlTwistRowPlain(row, b, pixels, u, v);
}
