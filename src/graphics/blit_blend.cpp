// Constant-alpha blends and the mask cross-fade.
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>

#include <algorithm>

#include "graphics/blit_vector.h"
#include "graphics/cpu_features.h"
#include "graphics/surface_internal.h"

using namespace blit;

namespace {

// ---- BlendConst rows: out, back, front, w pixels, alpha 1 … 254 ----
using ConstRowFn = void (*)(uint8_t* out, const uint8_t* back, const uint8_t* front, int w, int alpha);

// The two weights add up to 256 for 565 (alpha 128 gives 129 and 127) but to 255 for 555 (128 and
// 127). Const16Vector uses alpha and 256 − alpha for both layouts, so the scalar and vector paths
// need not give identical pixels.
template <int F>
void Const16Scalar(uint8_t* out, const uint8_t* back, const uint8_t* front, int w, int alpha) {
  // 565 weighs the front with alpha + 1, 555 with alpha; both weigh the back with 255 − alpha.
  const uint32_t wf = F == kFormat565 ? alpha + 1 : alpha;
  const uint32_t wb = 255 - alpha;
  for (int x = 0; x < w; ++x)
    blit::Store<F>(out + 2 * x, Mix16<F>(blit::Load<F>(front + 2 * x), blit::Load<F>(back + 2 * x), wf, wb));
}

template <int F>
void Const16Vector(uint8_t* out, const uint8_t* back, const uint8_t* front, int w, int alpha) {
  // Front and back weights add up to 256, so a field that is equal in both inputs survives the
  // mix: with alpha 100, (20·100 + 20·156) >> 8 = 5120 >> 8 = 20.
  const __m128i wf = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i wb = _mm_set1_epi16(static_cast<short>(256 - alpha));
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(front + 2 * x));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(back + 2 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), Mix16x8<F>(f, b, wf, wb));
  }
  // The last w % 8 pixels repeat the vector weights here instead of calling Const16Scalar, whose
  // weights differ; otherwise the right edge of a row could show a seam.
  for (; x < w; ++x)
    blit::Store<F>(out + 2 * x, Mix16<F>(blit::Load<F>(front + 2 * x), blit::Load<F>(back + 2 * x), alpha, 256 - alpha));
}

// One alpha weighs all channels, so pixel boundaries do not matter and the row is treated as w·B
// plain bytes; for B = 4 the fourth byte is blended like the others.
template <int B>
void ConstTableScalar(uint8_t* out, const uint8_t* back, const uint8_t* front, int w, int alpha) {
  const BlendTables& t = GetBlendTables();
  const int n = w * B;
  for (int i = 0; i < n; ++i) out[i] = TableBlend(t, front[i], back[i], static_cast<uint8_t>(alpha));
}

// n bytes, all weighed by alpha.
void ConstTableBytes(uint8_t* out, const uint8_t* back, const uint8_t* front, int n, int alpha) {
  const __m128i a = _mm_set1_epi8(static_cast<char>(alpha));
  int i = 0;
  // Rounds are counted in bytes and may split a pixel, which is harmless with a single weight. A
  // row of 100 pixels in 888 is 300 bytes: 18 rounds cover 288 and the tables finish the last 12.
  for (; i + 16 <= n; i += 16) {
    __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(front + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(back + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), TableMix16(f, b, a));
  }
  const BlendTables& t = GetBlendTables();
  for (; i < n; ++i) out[i] = TableBlend(t, front[i], back[i], static_cast<uint8_t>(alpha));
}

// Only turns the pixel count into a byte count, giving ConstTableBytes the signature that
// PickConst returns.
template <int B>
void ConstTableVector(uint8_t* out, const uint8_t* back, const uint8_t* front, int w, int alpha) {
  ConstTableBytes(out, back, front, w * B, alpha);
}

#pragma GCC push_options
#pragma GCC target("avx2")
// Each row clears the upper halves of the vector registers before its last pixels go through
// the 128-bit code: left dirty, they slow that code down many times over on short rows.
template <int B>
void ConstTableAvx2(uint8_t* out, const uint8_t* back, const uint8_t* front, int w,
                                                    int alpha) {
  const __m256i a = _mm256_set1_epi8(static_cast<char>(alpha));
  const int n = w * B;
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(front + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(back + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), TableMix32(f, b, a));
  }
  _mm256_zeroupper();
  // Fewer than 32 bytes remain, so this runs at most one 16-byte round and then up to 15 single
  // bytes. It is also the whole row when the row is shorter than 32 bytes.
  ConstTableBytes(out + i, back + i, front + i, n - i, alpha);
}

template <int F>
void Const16Avx2(uint8_t* out, const uint8_t* back, const uint8_t* front, int w, int alpha) {
  // These must stay the same weights as in Const16Vector, which finishes the row; a change in one
  // place alone would make the last pixels of a row differ from the rest.
  const __m256i wf = _mm256_set1_epi16(static_cast<short>(alpha));
  const __m256i wb = _mm256_set1_epi16(static_cast<short>(256 - alpha));
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(front + 2 * x));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(back + 2 * x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * x), Mix16x16<F>(f, b, wf, wb));
  }
  _mm256_zeroupper();
  Const16Vector<F>(out + 2 * x, back + 2 * x, front + 2 * x, w - x, alpha);
}
#pragma GCC pop_options

// Chooses the row once per blit, so the CPU test is not repeated for each line. The AVX2 rows are
// compiled for that instruction set and may only be returned after HasAvx2(). An unknown layout
// gives nullptr, which callers must test before drawing.
ConstRowFn PickConst(int layout, bool vector) {
  switch (layout) {
    case kFormat555:
      if (!vector) return Const16Scalar<kFormat555>;
      return HasAvx2() ? Const16Avx2<kFormat555> : Const16Vector<kFormat555>;
    case kFormat565:
      if (!vector) return Const16Scalar<kFormat565>;
      return HasAvx2() ? Const16Avx2<kFormat565> : Const16Vector<kFormat565>;
    case kFormat888:
      if (!vector) return ConstTableScalar<3>;
      return HasAvx2() ? ConstTableAvx2<3> : ConstTableVector<3>;
    case kFormat8888:
      if (!vector) return ConstTableScalar<4>;
      return HasAvx2() ? ConstTableAvx2<4> : ConstTableVector<4>;
    default: return nullptr;
  }
}

// ---- CrossFadeMask rows: out, before, after, mask, w ----
using MaskRowFn = void (*)(uint8_t* out, const uint8_t* before, const uint8_t* after, const uint8_t* m, int w);

// The mask weighs the after picture and 256 minus that weight goes to before, so a higher mask
// value shows more of after. This row also finishes the leftovers of Mask16Vector, so both must
// derive the weight in the same way.
template <int F>
void Mask16Scalar(uint8_t* out, const uint8_t* before, const uint8_t* after, const uint8_t* m, int w) {
  for (int x = 0; x < w; ++x) {
    const uint32_t wt = Weight16(m[x]);
    blit::Store<F>(out + 2 * x, Mix16<F>(blit::Load<F>(after + 2 * x), blit::Load<F>(before + 2 * x), wt, 256 - wt));
  }
}

template <int F>
void Mask16Vector(uint8_t* out, const uint8_t* before, const uint8_t* after, const uint8_t* m, int w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c256 = _mm_set1_epi16(256);
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    __m128i mv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + x)), zero);
    // The compare gives −1 in lanes above 0, and subtracting it adds 1 there: 0 stays 0, 128
    // becomes 129 and 255 becomes 256. Both ends of the mask thus give one picture the full weight
    // of 256 and the other none, without a separate branch.
    __m128i wt = _mm_sub_epi16(mv, _mm_cmpgt_epi16(mv, zero));
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(after + 2 * x));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + 2 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), Mix16x8<F>(a, b, wt, _mm_sub_epi16(c256, wt)));
  }
  Mask16Scalar<F>(out + 2 * x, before + 2 * x, after + 2 * x, m + x, w - x);
}

// One mask byte weighs all B bytes of its pixel. The ends are exact through the tables: at 0 src
// gives 0 and dst gives the before byte, at 255 src gives the after byte and dst gives 0.
template <int B>
void MaskTableScalar(uint8_t* out, const uint8_t* before, const uint8_t* after, const uint8_t* m, int w) {
  const BlendTables& t = GetBlendTables();
  for (int x = 0; x < w; ++x)
    for (int k = 0; k < B; ++k) out[B * x + k] = TableBlend(t, after[B * x + k], before[B * x + k], m[x]);
}

void Mask8888Vector(uint8_t* out, const uint8_t* before, const uint8_t* after, const uint8_t* m, int w) {
  int x = 0;
  for (; x + 4 <= w; x += 4) {
    uint32_t m4;
    // Copies exactly four mask bytes, so nothing beyond the last whole group is read and the mask
    // pointer needs no alignment.
    std::memcpy(&m4, m + x, 4);
    __m128i mw = _mm_cvtsi32_si128(static_cast<int>(m4));
    // Doubling bytes and then words gives each byte of a pixel its own weight: 1 2 3 4 becomes 1 1
    // 2 2 3 3 4 4, then 1 1 1 1 2 2 2 2 3 3 3 3 4 4 4 4.
    mw = _mm_unpacklo_epi8(mw, mw);
    mw = _mm_unpacklo_epi16(mw, mw);
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(after + 4 * x));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + 4 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), TableMix16(a, b, mw));
  }
  MaskTableScalar<4>(out + 4 * x, before + 4 * x, after + 4 * x, m + x, w - x);
}

// Sixteen pixels of 888 fill exactly three 16-byte vectors, the smallest group that ends on both a
// pixel and a vector boundary. Pixel 5 covers bytes 15 to 17 and so straddles the first two, which
// is why each vector has its own shuffle. Needs SSSE3, which PickMask tests first.
__attribute__((target("ssse3"))) void Mask888Vector(uint8_t* out, const uint8_t* before,
                                                    const uint8_t* after, const uint8_t* m, int w) {
  __m128i spreads[3];
  LoadSpread888(spreads);
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    __m128i m16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x));
    for (int k = 0; k < 3; ++k) {
      const size_t at = 3 * static_cast<size_t>(x) + 16 * k;
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(after + at));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), TableMix16(a, b, _mm_shuffle_epi8(m16, spreads[k])));
    }
  }
  MaskTableScalar<3>(out + 3 * x, before + 3 * x, after + 3 * x, m + x, w - x);
}

#pragma GCC push_options
#pragma GCC target("avx2")
// Eight pixels a round, with each mask byte spread over the four bytes of its pixel. Up to seven
// pixels are left for Mask8888Vector, which takes four of them at once and the rest through the
// tables.
void Mask8888Avx2(uint8_t* out, const uint8_t* before, const uint8_t* after,
                                                  const uint8_t* m, int w) {
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    uint64_t m8;
    std::memcpy(&m8, m + x, 8);
    __m256i mw = Spread8888x8(m8);
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(after + 4 * x));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(before + 4 * x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), TableMix32(a, b, mw));
  }
  _mm256_zeroupper();
  Mask8888Vector(out + 4 * x, before + 4 * x, after + 4 * x, m + x, w - x);
}

template <int F>
void Mask16Avx2(uint8_t* out, const uint8_t* before, const uint8_t* after, const uint8_t* m, int w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c256 = _mm256_set1_epi16(256);
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    // This widening keeps the sixteen weights in pixel order across the whole register. A 256-bit
    // unpack works within each 128-bit half and would pair weights with the wrong pixels.
    __m256i mv = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x)));
    __m256i wt = _mm256_sub_epi16(mv, _mm256_cmpgt_epi16(mv, zero));
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(after + 2 * x));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(before + 2 * x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * x), Mix16x16<F>(a, b, wt, _mm256_sub_epi16(c256, wt)));
  }
  _mm256_zeroupper();
  Mask16Vector<F>(out + 2 * x, before + 2 * x, after + 2 * x, m + x, w - x);
}
#pragma GCC pop_options

// 888 without byte shuffles: the weights of sixteen pixels are spread in memory first.
void Mask888Sse2(uint8_t* out, const uint8_t* before, const uint8_t* after, const uint8_t* m, int w) {
  // The alignment is required by the aligned load below, which faults on an address that is not a
  // multiple of 16.
  alignas(16) uint8_t weights[48];
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    // Pixel i owns bytes 3i to 3i + 2, so the weight of pixel 5 lands at 15, 16 and 17, across the
    // border of the first two vectors, just as its colour bytes do.
    for (int i = 0; i < 16; ++i) weights[3 * i] = weights[3 * i + 1] = weights[3 * i + 2] = m[x + i];
    for (int k = 0; k < 3; ++k) {
      const size_t at = 3 * static_cast<size_t>(x) + 16 * k;
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(after + at));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + at));
      __m128i wv = _mm_load_si128(reinterpret_cast<const __m128i*>(weights + 16 * k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), TableMix16(a, b, wv));
    }
  }
  MaskTableScalar<3>(out + 3 * x, before + 3 * x, after + 3 * x, m + x, w - x);
}

// Same contract as PickConst, including nullptr for an unknown layout. 888 has no AVX2 row: it
// depends on byte shuffles instead, so the choice there is made on SSSE3.
MaskRowFn PickMask(int layout, bool vector) {
  switch (layout) {
    case kFormat555:
      if (!vector) return Mask16Scalar<kFormat555>;
      return HasAvx2() ? Mask16Avx2<kFormat555> : Mask16Vector<kFormat555>;
    case kFormat565:
      if (!vector) return Mask16Scalar<kFormat565>;
      return HasAvx2() ? Mask16Avx2<kFormat565> : Mask16Vector<kFormat565>;
    case kFormat888:
      if (!vector) return MaskTableScalar<3>;
      return HasSsse3() ? Mask888Vector : Mask888Sse2;
    case kFormat8888:
      if (!vector) return MaskTableScalar<4>;
      return HasAvx2() ? Mask8888Avx2 : Mask8888Vector;
    default: return nullptr;
  }
}

}  // namespace

// Clipping form: the rectangle is cut to the surfaces and kFailed is returned if nothing is left.
// The back is read at the destination's own coordinates, and only the front has a separate origin.
// With alpha at or below 0 nothing is written, so back is not copied into this surface either.
int CDirectDrawSurface::BlendConst(int dx, int dy, int w, int h, CDirectDrawSurface* back,
                                   CDirectDrawSurface* front, int sx, int sy, int alpha) {
  if (int r = CheckPair(this, back)) return r;
  if (int r = CheckPair(this, front)) return r;
  if (alpha <= 0) return kOk;
  ClipResult c;
  // Since back shares the destination coordinates, the target area is limited to the smaller of
  // the two sizes; otherwise a smaller back would be read outside its pixels.
  if (!ClipPair(dx, dy, w, h, sx, sy, std::min(Width(), back->Width()), std::min(Height(), back->Height()),
                front->Width(), front->Height(), &c))
    return kFailed;
  const int B = BytesPerPixel(LayoutOf(formatCode));
  AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  // Full alpha is a plain copy of the front, and it keeps the rows within 1 … 254. Larger values
  // must not reach them: the table rows narrow alpha to a byte, where 256 would turn into 0.
  if (alpha >= 255) {
    for (int j = 0; j < c.h; ++j)
      std::memmove(PixelAt(this, c.dx, c.dy + j, B), PixelAt(front, c.sx, c.sy + j, B), static_cast<size_t>(c.w) * B);
    return kOk;
  }
  ConstRowFn row = PickConst(LayoutOf(formatCode), IsMmxEnabled());
  if (!row) return kFailed;
  for (int j = 0; j < c.h; ++j)
    row(PixelAt(this, c.dx, c.dy + j, B), PixelAt(back, c.dx, c.dy + j, B), PixelAt(front, c.sx, c.sy + j, B), c.w, alpha);
  return kOk;
}

// Strict form: back has its own origin and nothing is clipped. A rectangle that is empty or not
// wholly inside all three surfaces is refused. That test comes before the alpha test, so a bad
// rectangle fails even when alpha is 0, whereas the clipping form returns kOk there.
int CDirectDrawSurface::BlendConst(int dx, int dy, int w, int h, CDirectDrawSurface* back, int bx, int by,
                                   CDirectDrawSurface* front, int sx, int sy, int alpha) {
  if (int r = CheckPair(this, back)) return r;
  if (int r = CheckPair(this, front)) return r;
  auto inside = [w, h](const CDirectDrawSurface* s, int x, int y) {
    // Comparing with Width() − w avoids the sum x + w, which could overflow for a large x. On a
    // surface 640 wide, w = 100 allows x up to 540; a w wider than the surface makes the limit
    // negative, so no x passes.
    return x >= 0 && y >= 0 && x <= s->Width() - w && y <= s->Height() - h;
  };
  if (w <= 0 || h <= 0 || !inside(this, dx, dy) || !inside(back, bx, by) || !inside(front, sx, sy)) return kFailed;
  if (alpha <= 0) return kOk;
  const int B = BytesPerPixel(LayoutOf(formatCode));
  AddDirty(dx, dy, dx + w, dy + h);
  if (alpha >= 255) {
    for (int j = 0; j < h; ++j)
      std::memmove(PixelAt(this, dx, dy + j, B), PixelAt(front, sx, sy + j, B), static_cast<size_t>(w) * B);
    return kOk;
  }
  ConstRowFn row = PickConst(LayoutOf(formatCode), IsMmxEnabled());
  if (!row) return kFailed;
  for (int j = 0; j < h; ++j)
    row(PixelAt(this, dx, dy + j, B), PixelAt(back, bx, by + j, B), PixelAt(front, sx, sy + j, B), w, alpha);
  return kOk;
}

// Redraws this whole surface from before and after, weighed pixel by pixel by the mask. Both
// pictures and the mask must be at least as large as this surface; larger ones are used from their
// top left corner, as nothing is scaled or clipped.
int CDirectDrawSurface::CrossFadeMask(CDirectDrawSurface* before, CDirectDrawSurface* after,
                                      const CGrayMap* mask) {
  if (int r = CheckPair(this, before)) return r;
  if (int r = CheckPair(this, after)) return r;
  if (!mask || mask->Empty()) return kFailed;
  const int w = Width(), h = Height();
  if (before->Width() < w || before->Height() < h || after->Width() < w || after->Height() < h ||
      mask->width < w || mask->height < h)
    return kFailed;
  MaskRowFn row = PickMask(LayoutOf(formatCode), IsMmxEnabled());
  if (!row) return kFailed;
  for (int y = 0; y < h; ++y) row(Row(y), before->Row(y), after->Row(y), mask->Row(y), w);
  // Marked only once the rows are written; each failing return above leaves both the pixels and
  // the dirty area as they were.
  AddDirty(0, 0, w, h);
  return kOk;
}
