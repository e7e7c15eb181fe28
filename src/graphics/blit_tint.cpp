// Tints toward a colour, the screen blend and brightening.
#include <emmintrin.h>

#include <algorithm>

#include "graphics/blit_vector.h"
#include "graphics/cpu_features.h"
#include "graphics/surface_internal.h"

using namespace blit;

namespace {

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// Every colour field pulled toward the colour: 16-bit (c·wc + p·wp) >> 8, bytes by the tables.
template <int F>
struct Tinter {
  uint32_t colour16 = 0;
  uint8_t colour8[3] = {0, 0, 0};  // blue, green, red
  uint32_t wc = 0, wp = 0;         // 16-bit weights
  uint8_t w8 = 0;                  // table weight
  const BlendTables* t = &GetBlendTables();

  Tinter(int red, int green, int blue, uint32_t colourWeight, uint32_t pixelWeight, int tableWeight)
      : wc(colourWeight), wp(pixelWeight), w8(static_cast<uint8_t>(tableWeight)) {
    if constexpr (F == kFormat555 || F == kFormat565) {
      colour16 = FieldOf<F>(0, red) << Fields16<F>::shift[0] | FieldOf<F>(1, green) << Fields16<F>::shift[1] |
                 FieldOf<F>(2, blue) << Fields16<F>::shift[2];
    }
    colour8[0] = static_cast<uint8_t>(blue);
    colour8[1] = static_cast<uint8_t>(green);
    colour8[2] = static_cast<uint8_t>(red);
  }
  // The colour's shares S[c][a] of an 8888 pixel's bytes; the fourth byte is weighed toward the
  // weight itself.
  uint32_t ColourShares() const {
    return t->src[colour8[0]][w8] | t->src[colour8[1]][w8] << 8 | t->src[colour8[2]][w8] << 16 |
           static_cast<uint32_t>(t->src[w8][w8]) << 24;
  }
  // fourth: the fourth byte of 8888, already decided by the caller.
  void Apply(uint8_t* out, const uint8_t* in) const {
    if constexpr (F == kFormat555 || F == kFormat565) {
      blit::Store<F>(out, Mix16<F>(colour16, blit::Load<F>(in), wc, wp));
    } else {
      for (int k = 0; k < 3; ++k) out[k] = TableBlend(*t, colour8[k], in[k], w8);
    }
  }
};

// The table blend with a constant colour is S[c][a] + d − S[d][a]: the colour's share is one
// constant per byte, and the picture keeps d − floor(d·a / 255). The sum never exceeds 255.
//
// floor(d·a / 255) = (d·M) >> 16 with M = ceil(a·65536 / 255), for every byte d and a < 255
// (the error d·(M − a·65536/255) / 65536 stays below 1/255, the smallest distance of d·a/255
// to the next integer). One multiply-high per 16-bit lane gives it without unpacking: the low
// byte alone, and the high byte in place, whose quotient lands in bits 8 … 15. At a = 255 the
// picture keeps nothing, which the keep mask (all zero then) gives.
struct KeptShareFactors {
  uint16_t m = 0;
  uint8_t keep = 0xFF;
  explicit KeptShareFactors(int a)
      : m(static_cast<uint16_t>(a < 255 ? (static_cast<uint32_t>(a) * 65536 + 254) / 255 : 0)),
        keep(a < 255 ? 0xFF : 0) {}
};

inline __m128i KeptShare(__m128i d, __m128i m, __m128i keep) {
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i even = _mm_mulhi_epu16(_mm_and_si128(d, low), m);
  const __m128i odd = _mm_andnot_si128(low, _mm_mulhi_epu16(_mm_andnot_si128(low, d), m));
  return _mm_and_si128(keep, _mm_sub_epi8(d, _mm_or_si128(even, odd)));
}

#pragma GCC push_options
#pragma GCC target("avx2")
inline __m256i KeptShare32(__m256i d, __m256i m, __m256i keep) {
  const __m256i low = _mm256_set1_epi16(0x00FF);
  const __m256i even = _mm256_mulhi_epu16(_mm256_and_si256(d, low), m);
  const __m256i odd = _mm256_andnot_si256(low, _mm256_mulhi_epu16(_mm256_andnot_si256(low, d), m));
  return _mm256_and_si256(keep, _mm256_sub_epi8(d, _mm256_or_si256(even, odd)));
}
#pragma GCC pop_options

template <int F>
void TintRowScalar(uint8_t* p, int w, const Tinter<F>& tint) {
  constexpr int B = kBytes<F>;
  for (int x = 0; x < w; ++x, p += B) {
    tint.Apply(p, p);
    if constexpr (F == kFormat8888) p[3] = TableBlend(*tint.t, tint.w8, p[3], tint.w8);
  }
}

// The same results, sixteen bytes at a time: the 16-bit field mix, or the table blend of each
// byte with the colour's byte (the weight itself for the fourth byte of 8888).
template <int F>
void TintRowVector(uint8_t* p, int w, const Tinter<F>& tint) {
  int x = 0;
  if constexpr (F == kFormat555 || F == kFormat565) {
    const __m128i colour = _mm_set1_epi16(static_cast<short>(tint.colour16));
    const __m128i wc = _mm_set1_epi16(static_cast<short>(tint.wc)), wp = _mm_set1_epi16(static_cast<short>(tint.wp));
    for (; x + 8 <= w; x += 8) {
      __m128i* at = reinterpret_cast<__m128i*>(p + 2 * x);
      _mm_storeu_si128(at, Mix16x8<F>(colour, _mm_loadu_si128(at), wc, wp));
    }
  } else if constexpr (F == kFormat8888) {
    const __m128i share = _mm_set1_epi32(static_cast<int>(tint.ColourShares()));
    const KeptShareFactors kept(tint.w8);
    const __m128i m = _mm_set1_epi16(static_cast<short>(kept.m)), keep = _mm_set1_epi8(static_cast<char>(kept.keep));
    for (; x + 8 <= w; x += 8) {
      __m128i* at = reinterpret_cast<__m128i*>(p + 4 * x);
      const __m128i d0 = _mm_loadu_si128(at), d1 = _mm_loadu_si128(at + 1);
      _mm_storeu_si128(at, _mm_add_epi8(KeptShare(d0, m, keep), share));
      _mm_storeu_si128(at + 1, _mm_add_epi8(KeptShare(d1, m, keep), share));
    }
  } else {
    alignas(16) uint8_t pattern[48];
    for (int i = 0; i < 48; ++i) pattern[i] = tint.t->src[tint.colour8[i % 3]][tint.w8];
    __m128i share[3];
    for (int k = 0; k < 3; ++k) share[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16 * k));
    const KeptShareFactors kept(tint.w8);
    const __m128i m = _mm_set1_epi16(static_cast<short>(kept.m)), keep = _mm_set1_epi8(static_cast<char>(kept.keep));
    for (; x + 16 <= w; x += 16) {
      for (int k = 0; k < 3; ++k) {
        __m128i* at = reinterpret_cast<__m128i*>(p + 3 * x + 16 * k);
        _mm_storeu_si128(at, _mm_add_epi8(KeptShare(_mm_loadu_si128(at), m, keep), share[k]));
      }
    }
  }
  TintRowScalar<F>(p + kBytes<F> * x, w - x, tint);
}

#pragma GCC push_options
#pragma GCC target("avx2")
// TintRowVector, 32 bytes at a time, for the 16- and 32-bit formats (24-bit rows measured
// slower with 32-byte steps than with TintRowVector's 16-byte ones).
template <int F>
void TintRowAvx2(uint8_t* p, int w, const Tinter<F>& tint) {
  int x = 0;
  if constexpr (F == kFormat555 || F == kFormat565) {
    const __m256i colour = _mm256_set1_epi16(static_cast<short>(tint.colour16));
    const __m256i wc = _mm256_set1_epi16(static_cast<short>(tint.wc)), wp = _mm256_set1_epi16(static_cast<short>(tint.wp));
    for (; x + 16 <= w; x += 16) {
      __m256i* at = reinterpret_cast<__m256i*>(p + 2 * x);
      _mm256_storeu_si256(at, Mix16x16<F>(colour, _mm256_loadu_si256(at), wc, wp));
    }
  } else if constexpr (F == kFormat8888) {
    const __m256i share = _mm256_set1_epi32(static_cast<int>(tint.ColourShares()));
    const KeptShareFactors kept(tint.w8);
    const __m256i m = _mm256_set1_epi16(static_cast<short>(kept.m)), keep = _mm256_set1_epi8(static_cast<char>(kept.keep));
    for (; x + 16 <= w; x += 16) {
      __m256i* at = reinterpret_cast<__m256i*>(p + 4 * x);
      const __m256i d0 = _mm256_loadu_si256(at), d1 = _mm256_loadu_si256(at + 1);
      _mm256_storeu_si256(at, _mm256_add_epi8(KeptShare32(d0, m, keep), share));
      _mm256_storeu_si256(at + 1, _mm256_add_epi8(KeptShare32(d1, m, keep), share));
    }
  }
  TintRowVector<F>(p + kBytes<F> * x, w - x, tint);
}
#pragma GCC pop_options

template <int F>
void TintArea(CDirectDrawSurface* s, const ClipResult& c, int weight, int red, int green, int blue) {
  constexpr int B = kBytes<F>;
  const Tinter<F> tint(red, green, blue, weight, 256 - weight, weight);
  const auto row = !IsMmxEnabled()                      ? &TintRowScalar<F>
                   : HasAvx2() && F != kFormat888 ? &TintRowAvx2<F>
                                                  : &TintRowVector<F>;
  for (int y = c.dy; y < c.dy + c.h; ++y) row(PixelAt(s, c.dx, y, B), c.w, tint);
}

int TintCommon(CDirectDrawSurface* s, int x, int y, int w, int h, int weight, int red, int green, int blue) {
  if (!s->HasPixels()) return CDirectDrawSurface::kNoSurface;
  ClipResult c;
  if (!ClipOne(x, y, w, h, s->Width(), s->Height(), &c)) return CDirectDrawSurface::kFailed;
  weight = Clamp255(weight);
  Dispatch(s->formatCode, [&]<int F>() { TintArea<F>(s, c, weight, Clamp255(red), Clamp255(green), Clamp255(blue)); });
  s->AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  return CDirectDrawSurface::kOk;
}

// d + s·(max − d) / (max + 1) per field.
template <int F>
uint32_t ScreenPixel(uint32_t s, uint32_t d) {
  if constexpr (F == kFormat555 || F == kFormat565) {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const int sh = Fields16<F>::shift[i];
      const uint32_t m = Fields16<F>::max[i];
      const uint32_t sf = (s >> sh) & m, df = (d >> sh) & m;
      out |= (df + sf * (m - df) / (m + 1)) << sh;
    }
    return out;
  } else {
    uint32_t out = d & 0xFF000000u;
    for (int i = 0; i < 24; i += 8) {
      const uint32_t sf = (s >> i) & 255, df = (d >> i) & 255;
      out |= (df + sf * (255 - df) / 256) << i;
    }
    return out;
  }
}

template <int F>
uint32_t AddGrey(uint32_t p, int level) {
  if constexpr (F == kFormat555 || F == kFormat565) {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const int sh = Fields16<F>::shift[i];
      const uint32_t m = Fields16<F>::max[i];
      out |= std::min(m, ((p >> sh) & m) + FieldOf<F>(i, level)) << sh;
    }
    return out;
  } else {
    uint32_t out = p & 0xFF000000u;
    for (int i = 0; i < 24; i += 8) out |= std::min(255u, ((p >> i) & 255) + static_cast<uint32_t>(level)) << i;
    return out;
  }
}

template <int F>
void BrightenRowScalar(uint8_t* out, const uint8_t* in, int w, int level) {
  constexpr int B = kBytes<F>;
  for (int x = 0; x < w; ++x) blit::Store<F>(out + B * x, AddGrey<F>(blit::Load<F>(in + B * x), level));
}

// Saturating adds: of the level to every colour byte (not the fourth byte of 8888), or of the
// level's fields to the 16-bit fields.
template <int F>
void BrightenRowVector(uint8_t* out, const uint8_t* in, int w, int level) {
  constexpr int B = kBytes<F>;
  const int n = w * B;
  int i = 0;
  if constexpr (F == kFormat555 || F == kFormat565) {
    uint32_t grey = 0;
    for (int k = 0; k < 3; ++k) grey |= FieldOf<F>(k, level) << Fields16<F>::shift[k];
    const __m128i add = _mm_set1_epi16(static_cast<short>(grey));
    for (; i + 16 <= n; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       AddFields16x8<F>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), add));
  } else {
    const __m128i add = F == kFormat8888 ? _mm_set1_epi32(level * 0x010101) : _mm_set1_epi8(static_cast<char>(level));
    // 48 bytes a step, a whole number of pixels in both byte formats.
    for (; i + 48 <= n; i += 48)
      for (int k = i; k < i + 48; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)), add));
  }
  BrightenRowScalar<F>(out + i, in + i, w - i / B, level);
}

}  // namespace

int CDirectDrawSurface::BltTinted(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy,
                                  int red, int green, int blue, int weight) {
  if (int r = CheckPair(this, src)) return r;
  ClipResult c;
  if (!ClipPair(dx, dy, w, h, sx, sy, Width(), Height(), src->Width(), src->Height(), &c)) return kFailed;
  weight = Clamp255(weight);
  AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  Dispatch(formatCode, [&]<int F>() {
    constexpr int B = kBytes<F>;
    // The colour weight W reaches 256 at 255 so that full strength gives the colour itself;
    // the picture keeps the rest, 256 − W.
    const uint32_t wc = Weight16(static_cast<uint32_t>(weight));
    const Tinter<F> tint(Clamp255(red), Clamp255(green), Clamp255(blue), wc, 256 - wc, weight);
    for (int j = 0; j < c.h; ++j) {
      const uint8_t* in = PixelAt(src, c.sx, c.sy + j, B);
      uint8_t* out = PixelAt(this, c.dx, c.dy + j, B);
      for (int i = 0; i < c.w; ++i) {
        if (IsKey<F>(blit::Load<F>(in + B * i))) continue;
        tint.Apply(out + B * i, in + B * i);
        if constexpr (F == kFormat8888) out[B * i + 3] = in[B * i + 3];
      }
    }
  });
  return kOk;
}

int CDirectDrawSurface::TintAll(int weight, int red, int green, int blue) {
  return TintCommon(this, 0, 0, Width(), Height(), weight, red, green, blue);
}

int CDirectDrawSurface::TintRect(int x, int y, int w, int h, int alphaValue, int red, int green, int blue) {
  return TintCommon(this, x, y, w, h, alphaValue, red, green, blue);
}

int CDirectDrawSurface::BltScreen(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy) {
  if (int r = CheckPair(this, src)) return r;
  ClipResult c;
  if (!ClipPair(dx, dy, w, h, sx, sy, Width(), Height(), src->Width(), src->Height(), &c)) return kFailed;
  AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  Dispatch(formatCode, [&]<int F>() {
    constexpr int B = kBytes<F>;
    for (int j = 0; j < c.h; ++j) {
      const uint8_t* in = PixelAt(src, c.sx, c.sy + j, B);
      uint8_t* out = PixelAt(this, c.dx, c.dy + j, B);
      for (int i = 0; i < c.w; ++i) {
        const uint32_t s = blit::Load<F>(in + B * i);
        if (IsKey<F>(s)) continue;
        blit::Store<F>(out + B * i, ScreenPixel<F>(s, blit::Load<F>(out + B * i)));
      }
    }
  });
  return kOk;
}

int CDirectDrawSurface::Brighten(CDirectDrawSurface* src, int level) {
  if (int r = CheckPair(this, src)) return r;
  level = Clamp255(level);
  const int w = std::min(Width(), src->Width()), h = std::min(Height(), src->Height());
  Dispatch(formatCode, [&]<int F>() {
    const auto row = IsMmxEnabled() ? &BrightenRowVector<F> : &BrightenRowScalar<F>;
    for (int y = 0; y < h; ++y) row(Row(y), src->Row(y), w, level);
  });
  AddDirty(0, 0, w, h);
  return kOk;
}
