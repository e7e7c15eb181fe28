// Plain and colour-keyed copies, stretches, nearest-neighbour scales and the mirror.
#include <emmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <vector>

#include "graphics/blit_gather.h"
#include "graphics/blit_vector.h"
#include "graphics/cpu_features.h"
#include "graphics/surface_internal.h"

using namespace blit;

namespace {

// 24-bit rows: sixteen pixels (48 bytes) per round. Each pixel is widened to 32 bits to be
// compared with the key, and the per-pixel result is spread back over its three bytes.
__attribute__((target("ssse3"))) int KeyCopy888Ssse3(uint8_t* dst, const uint8_t* src, int w) {
  // Index -1 makes the shuffle write a zero byte, so four packed pixels become four 32-bit lanes
  // with a clear top byte, the form in which they are compared with the key.
  const __m128i widen = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i key = _mm_set1_epi32(static_cast<int>(kKey24));
  __m128i spreads[3];
  LoadSpread888(spreads);
  int x = 0;
  // The three loads cover bytes 3x to 3x + 47, exactly the sixteen pixels tested by the loop
  // condition, so nothing past the row is read or written.
  for (; x + 16 <= w; x += 16) {
    const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
    const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x + 16));
    const __m128i s2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x + 32));
    const __m128i k0 = _mm_cmpeq_epi32(_mm_shuffle_epi8(s0, widen), key);
    // Pixels 4 to 7 lie in bytes 12 to 23 and straddle s0 and s1. The align brings byte 12 to the
    // front so the same widening shuffle fits. The next two lines do this for pixels 8 to 11 (from
    // byte 24) and 12 to 15 (from byte 36).
    const __m128i k1 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_alignr_epi8(s1, s0, 12), widen), key);
    const __m128i k2 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_alignr_epi8(s2, s1, 8), widen), key);
    const __m128i k3 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_srli_si128(s2, 4), widen), key);
    // Signed packing keeps all-ones and zero lanes intact while narrowing them, so the result has
    // one byte per pixel in pixel order, 0xFF for a key pixel.
    const __m128i perPixel = _mm_packs_epi16(_mm_packs_epi32(k0, k1), _mm_packs_epi32(k2, k3));
    // Sixteen key pixels leave the destination as it is, so the round needs no load or store of
    // it.
    if (_mm_movemask_epi8(perPixel) == 0xFFFF) continue;
    const __m128i sv[3] = {s0, s1, s2};
    for (int k = 0; k < 3; ++k) {
      uint8_t* out = dst + 3 * x + 16 * k;
      const __m128i m = _mm_shuffle_epi8(perPixel, spreads[k]);
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
      // Where m is set the destination byte is written back unchanged; elsewhere the source byte
      // replaces it.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_and_si128(m, d), _mm_andnot_si128(m, sv[k])));
    }
  }
  // The count done is a multiple of 16, and the caller must finish the rest: for w = 37 this
  // returns 32 and leaves five pixels.
  return x;
}

// Copies one row except for its key pixels. A vector loop chosen by format advances x as far as
// whole vectors go, and the scalar loop at the end continues from that x, so it also handles short
// rows and 24-bit rows without SSSE3. The row is read while it is written, so Blt passes a copy
// when source and destination are the same surface.
template <int F>
void KeyCopyRow(uint8_t* dst, const uint8_t* src, int w) {
  int x = 0;
  if constexpr (F == kFormat888) {
    if (HasSsse3()) x = KeyCopy888Ssse3(dst, src, w);
  }
  if constexpr (F == kFormat555 || F == kFormat565) {
    const __m128i key = _mm_set1_epi16(static_cast<short>(F == kFormat555 ? kKey555 : kKey565));
    for (; x + 8 <= w; x += 8) {
      __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * x));
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 2 * x));
      __m128i isKey = _mm_cmpeq_epi16(s, key);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * x),
                       _mm_or_si128(_mm_and_si128(isKey, d), _mm_andnot_si128(isKey, s)));
    }
  } else if constexpr (F == kFormat8888) {
    const __m128i key = _mm_set1_epi32(static_cast<int>(kKey24));
    const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
    for (; x + 4 <= w; x += 4) {
      __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * x));
      // The fourth byte is masked off for the compare alone. The stored value is the unmasked s,
      // so a copied pixel brings its fourth byte along, unlike in the additive rows.
      __m128i isKey = _mm_cmpeq_epi32(_mm_and_si128(s, low24), key);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x),
                       _mm_or_si128(_mm_and_si128(isKey, d), _mm_andnot_si128(isKey, s)));
    }
  }
  constexpr int B = kBytes<F>;
  for (; x < w; ++x) {
    uint32_t v = Load<F>(src + B * x);
    if (!IsKey<F>(v)) Store<F>(dst + B * x, v);
  }
}

// Copies a pixel without a key test. The size is a compile-time constant, and memcpy puts no
// alignment demand on either pointer, which three-byte pixels could not meet.
template <int F>
void CopyPixel(uint8_t* dst, const uint8_t* src) {
  std::memcpy(dst, src, kBytes<F>);
}

// Saturating add of every colour field; the fourth byte of 8888 is kept.
template <int F>
uint32_t AddSaturated(uint32_t s, uint32_t d) {
  // Each field is moved down, added, capped and moved back, so a carry cannot spill into its
  // neighbour. With a field maximum of 31, 20 + 15 = 35 is stored as 31. Bits outside the three
  // fields come out as 0.
  if constexpr (F == kFormat555 || F == kFormat565) {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const int sh = Fields16<F>::shift[i];
      const uint32_t m = Fields16<F>::max[i];
      out |= std::min(m, ((s >> sh) & m) + ((d >> sh) & m)) << sh;
    }
    return out;
  } else {
    // Starting from the destination's top byte keeps it out of the sum. The three lower bytes are
    // capped separately: 200 + 100 gives 255.
    uint32_t out = d & 0xFF000000u;
    for (int i = 0; i < 24; i += 8)
      out |= std::min(255u, ((s >> i) & 255) + ((d >> i) & 255)) << i;
    return out;
  }
}

// The public calls ask for kCopy or kAdd. ScaleCommon turns kCopy into kMasked when there is a
// mask, so kMasked code can rely on having one, while kAdd has to work with and without.
enum class ScaleMode { kCopy, kMasked, kAdd };

// An unscaled row of the additive blit: out = AddSaturated(in, out) where in is not the key.
using AddRowFn = void (*)(uint8_t* out, const uint8_t* in, int w);

// Serves both as the fallback for a whole row and as the tail of the vector versions, which pass
// it the remaining width; a width of 0 does nothing.
template <int F>
void AddRowScalar(uint8_t* out, const uint8_t* in, int w) {
  constexpr int B = kBytes<F>;
  for (int x = 0; x < w; ++x) {
    const uint32_t v = Load<F>(in + B * x);
    if (!IsKey<F>(v)) Store<F>(out + B * x, AddSaturated<F>(v, Load<F>(out + B * x)));
  }
}

// The colour bytes are independent in a saturating byte add, so the packed pixels need no widening
// for the sum. Only the key test has to look at whole pixels, and its result is applied per byte.
__attribute__((target("ssse3"))) void AddRow888Ssse3(uint8_t* out, const uint8_t* in, int w) {
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    __m128i s[3], key[3];
    for (int k = 0; k < 3; ++k) s[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x + 16 * k));
    KeyMask888x16(s, key);
    for (int k = 0; k < 3; ++k) {
      __m128i* at = reinterpret_cast<__m128i*>(out + 3 * x + 16 * k);
      const __m128i d = _mm_loadu_si128(at);
      _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(key[k], d), _mm_andnot_si128(key[k], _mm_adds_epu8(s[k], d))));
    }
  }
  AddRowScalar<kFormat888>(out + 3 * x, in + 3 * x, w - x);
}

// For 24-bit pixels neither branch applies, so x stays 0 and the scalar call at the end does the
// whole row.
template <int F>
void AddRowVector(uint8_t* out, const uint8_t* in, int w) {
  int x = 0;
  if constexpr (F == kFormat555 || F == kFormat565) {
    const __m128i keyValue = _mm_set1_epi16(static_cast<short>(F == kFormat555 ? kKey555 : kKey565));
    for (; x + 8 <= w; x += 8) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x));
      __m128i* at = reinterpret_cast<__m128i*>(out + 2 * x);
      const __m128i d = _mm_loadu_si128(at);
      const __m128i key = _mm_cmpeq_epi16(s, keyValue);
      _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(key, d), _mm_andnot_si128(key, AddFields16x8<F>(s, d))));
    }
  } else if constexpr (F == kFormat8888) {
    const __m128i keyValue = _mm_set1_epi32(static_cast<int>(kKey24));
    const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
    for (; x + 4 <= w; x += 4) {
      // The source's fourth byte is left out of the sum, so the destination's stays.
      const __m128i s = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x)), low24);
      __m128i* at = reinterpret_cast<__m128i*>(out + 4 * x);
      const __m128i d = _mm_loadu_si128(at);
      // The compare works on s with its fourth byte already cleared, so that byte has no say in
      // whether a pixel is the key.
      const __m128i key = _mm_cmpeq_epi32(s, keyValue);
      _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(key, d), _mm_andnot_si128(key, _mm_adds_epu8(s, d))));
    }
  }
  AddRowScalar<F>(out + kBytes<F> * x, in + kBytes<F> * x, w - x);
}

template <int F>
AddRowFn PickAddRow() {
  // The switch is tested before the format, so turning it off gives the scalar row for all
  // formats, whatever the SSSE3 test would say.
  if (!IsMmxEnabled()) return AddRowScalar<F>;
  if constexpr (F == kFormat888) return HasSsse3() ? AddRow888Ssse3 : AddRowScalar<F>;
  return AddRowVector<F>;
}

// ---- rows of the masked scales: the destination pixel is written only where the mask byte
// is 0 (a copy, or the additive blend of a source pixel that is not the key) ----
using MaskedRowFn = void (*)(uint8_t* out, const uint8_t* in, const uint8_t* m, int w);

// Any nonzero mask byte protects its destination pixel, not just 255. In additive mode a pixel
// must pass both tests: mask byte 0 and source not the key.
template <int F, ScaleMode M>
void MaskedRowScalar(uint8_t* out, const uint8_t* in, const uint8_t* m, int w) {
  constexpr int B = kBytes<F>;
  for (int x = 0; x < w; ++x) {
    if (m[x] != 0) continue;
    if constexpr (M == ScaleMode::kAdd) {
      const uint32_t v = Load<F>(in + B * x);
      if (!IsKey<F>(v)) Store<F>(out + B * x, AddSaturated<F>(v, Load<F>(out + B * x)));
    } else {
      CopyPixel<F>(out + B * x, in + B * x);
    }
  }
}

// One vector of pixels: where take is set, the source (or the saturated sum of a source pixel
// that is not the key); elsewhere the destination.
template <int F, ScaleMode M>
inline __m128i MaskedPixels(__m128i s, __m128i d, __m128i take) {
  // Each lane of take must be all ones or all zeros, since it is used as a bitwise selector. For a
  // plain masked copy this block drops out and the selection at the end does all the work.
  if constexpr (M == ScaleMode::kAdd) {
    __m128i sum, key;
    if constexpr (F == kFormat8888) {
      s = _mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF));  // the destination keeps its fourth byte
      key = _mm_cmpeq_epi32(s, _mm_set1_epi32(static_cast<int>(kKey24)));
      sum = _mm_adds_epu8(s, d);
    } else {
      key = _mm_cmpeq_epi16(s, _mm_set1_epi16(static_cast<short>(F == kFormat555 ? kKey555 : kKey565)));
      sum = AddFields16x8<F>(s, d);
    }
    // Key pixels are removed from take, so the final selection returns the destination for them
    // and their computed sum is discarded.
    take = _mm_andnot_si128(key, take);
    s = sum;
  }
  return _mm_or_si128(_mm_and_si128(take, s), _mm_andnot_si128(take, d));
}

// 16- and 32-bit rows, sixteen pixels a round: one compare of sixteen mask bytes, widened to
// the pixels' lanes. A round whose mask is nowhere 0 is left alone.
template <int F, ScaleMode M>
void MaskedRowVector(uint8_t* out, const uint8_t* in, const uint8_t* m, int w) {
  constexpr int B = kBytes<F>;
  constexpr int kVectors = B;  // sixteen pixels fill B vectors
  static_assert(B == 2 || B == 4, "24-bit rows have a loop of their own");
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    // Comparing with zero turns the mask round: a mask byte of 0 becomes 0xFF in take, meaning the
    // pixel is written.
    const __m128i take = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x)), _mm_setzero_si128());
    if (_mm_movemask_epi8(take) == 0) continue;
    __m128i lanes[kVectors];
    if constexpr (B == 2) {
      // Interleaving take with itself doubles each byte, so 0xFF becomes 0xFFFF, one full 16-bit
      // lane. The low half serves pixels 0 to 7 and the high half pixels 8 to 15.
      lanes[0] = _mm_unpacklo_epi8(take, take);
      lanes[1] = _mm_unpackhi_epi8(take, take);
    } else {
      // 32-bit lanes need the doubling twice, bytes to words and then words to double words. The
      // four results must stay in pixel order, because lanes[k] is paired with the k-th vector of
      // the row.
      const __m128i lo = _mm_unpacklo_epi8(take, take), hi = _mm_unpackhi_epi8(take, take);
      lanes[0] = _mm_unpacklo_epi16(lo, lo);
      lanes[1] = _mm_unpackhi_epi16(lo, lo);
      lanes[2] = _mm_unpacklo_epi16(hi, hi);
      lanes[3] = _mm_unpackhi_epi16(hi, hi);
    }
    for (int k = 0; k < kVectors; ++k) {
      __m128i* at = reinterpret_cast<__m128i*>(out + B * x + 16 * k);
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + B * x + 16 * k));
      _mm_storeu_si128(at, MaskedPixels<F, M>(s, _mm_loadu_si128(at), lanes[k]));
    }
  }
  // The mask pointer advances by x and the pixel pointers by B * x, as the mask has one byte per
  // pixel whatever the format.
  MaskedRowScalar<F, M>(out + B * x, in + B * x, m + x, w - x);
}

// 24-bit rows: sixteen pixels (48 bytes) a round, the mask spread over each pixel's bytes.
template <ScaleMode M>
__attribute__((target("ssse3"))) void MaskedRow888Ssse3(uint8_t* out, const uint8_t* in, const uint8_t* m, int w) {
  __m128i spreads[3];
  LoadSpread888(spreads);
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    const __m128i take = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x)), _mm_setzero_si128());
    if (_mm_movemask_epi8(take) == 0) continue;
    __m128i s[3], key[3];
    for (int k = 0; k < 3; ++k) s[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x + 16 * k));
    // The key masks are filled in additive mode alone; a masked copy leaves key unset and must not
    // read it.
    if constexpr (M == ScaleMode::kAdd) KeyMask888x16(s, key);
    for (int k = 0; k < 3; ++k) {
      __m128i* at = reinterpret_cast<__m128i*>(out + 3 * x + 16 * k);
      const __m128i d = _mm_loadu_si128(at);
      // The sixteen per-pixel bytes of take become one byte mask per 16-byte vector, so a pixel
      // split between two vectors gets the same decision in both.
      __m128i t = _mm_shuffle_epi8(take, spreads[k]), v = s[k];
      if constexpr (M == ScaleMode::kAdd) {
        t = _mm_andnot_si128(key[k], t);
        v = _mm_adds_epu8(v, d);
      }
      _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(t, v), _mm_andnot_si128(t, d)));
    }
  }
  MaskedRowScalar<kFormat888, M>(out + 3 * x, in + 3 * x, m + x, w - x);
}

// The else must stay: without it the 24-bit case would also instantiate MaskedRowVector, whose
// static_assert rejects three-byte pixels.
template <int F, ScaleMode M>
MaskedRowFn PickMaskedRow() {
  if (!IsMmxEnabled()) return MaskedRowScalar<F, M>;
  if constexpr (F == kFormat888) return HasSsse3() ? MaskedRow888Ssse3<M> : MaskedRowScalar<F, M>;
  else return MaskedRowVector<F, M>;
}

// Nearest-neighbour scaling: the source column of every destination column is found once per
// call. A copy writes the gathered pixels straight into the destination, and a row whose source
// row is the one of the row above repeats that row. The masked and additive forms gather a
// source row once (or read it in place when unscaled) and run their unscaled row code on it.
template <int F, ScaleMode M>
void ScaleLoop(CDirectDrawSurface* dst, const CDirectDrawSurface* src, int dx, int dy, int dw, int dh,
               const CGrayMap* mask, const ClipResult& c) {
  constexpr int B = kBytes<F>;
  // Steps are 16.16 fixed point, computed in 64 bits so the shift cannot overflow, and dw and dh
  // must be positive. Rounding the step down keeps the last column inside the source: 100 pixels
  // stretched to 300 give a step of 21845, and 299 * 21845 >> 16 is 99. It also means column 3
  // gives 65535 >> 16 = 0, where the per-column division in StretchBlt gives 1.
  const long long stepX = (static_cast<long long>(src->Width()) << 16) / dw;
  const long long stepY = (static_cast<long long>(src->Height()) << 16) / dh;
  std::vector<int> columns(static_cast<size_t>(c.w));
  // Columns are measured from the unclipped dx, so clipping the left edge does not shift the
  // picture.
  for (int i = 0; i < c.w; ++i) columns[static_cast<size_t>(i)] = static_cast<int>(((c.dx + i - dx) * stepX) >> 16);
  // This looks at the width alone. Source columns are then consecutive and a row can be read in
  // place from firstColumn, while the rows may still be scaled vertically.
  const bool unscaled = stepX == (1 << 16);
  // When clipping starts 5 pixels into an unscaled rectangle, columns[0] is 5, and row reads begin
  // there.
  const int firstColumn = columns.empty() ? 0 : columns[0];
  const size_t rowBytes = static_cast<size_t>(c.w) * B;
  if constexpr (M == ScaleMode::kCopy) {
    std::vector<int> offsets(static_cast<size_t>(c.w));  // of the source pixels, in bytes
    for (int i = 0; i < c.w; ++i) offsets[static_cast<size_t>(i)] = columns[static_cast<size_t>(i)] * B;
    int lastSy = -1;
    for (int y = c.dy; y < c.dy + c.h; ++y) {
      const int sy = static_cast<int>(((y - dy) * stepY) >> 16);
      const uint8_t* srow = src->Row(sy);
      uint8_t* out = dst->Row(y) + c.dx * B;
      // The row above can be reused because rows go top to bottom and a plain copy writes its full
      // clipped width. lastSy starts at -1, which matches no source row, so the first row does not
      // read above the clipped area. The masked and additive forms cannot do this, as their output
      // also depends on what was already in the destination.
      if (sy == lastSy) {
        std::memcpy(out, dst->Row(y - 1) + c.dx * B, rowBytes);
      } else if (unscaled) {
        std::memcpy(out, srow + firstColumn * B, rowBytes);
      } else {
        for (int i = 0; i < c.w; ++i) CopyPixel<F>(out + i * B, srow + offsets[static_cast<size_t>(i)]);
      }
      lastSy = sy;
    }
  } else {
    const MaskedRowFn maskedRow = PickMaskedRow<F, M>();
    const AddRowFn addRow = PickAddRow<F>();
    // The scratch row is grown when too short and not shrunk here, so it may be longer than this
    // row; c.w, not its size, sets how much is used.
    std::vector<uint8_t>& gathered = GatherScratch(0);
    if (!unscaled && gathered.size() < rowBytes + 1) gathered.resize(rowBytes + 1);
    int gatheredSy = -1;
    for (int y = c.dy; y < c.dy + c.h; ++y) {
      const int sy = static_cast<int>(((y - dy) * stepY) >> 16);
      const uint8_t* in = src->Row(sy) + firstColumn * B;
      if (!unscaled) {
        // The gathered row stays valid while sy is unchanged, so doubling the height gathers once
        // for two destination rows. The blend still runs for both, since each has its own
        // destination and mask bytes.
        if (sy != gatheredSy) GatherPixels<B>(gathered.data(), src->Row(sy), src->Width(), columns.data(), c.w);
        gatheredSy = sy;
        in = gathered.data();
      }
      uint8_t* out = dst->Row(y) + c.dx * B;
      // The mask is indexed by destination position, not by position within the scaled rectangle.
      // The branch without a mask is reached in additive mode only.
      if (mask)
        maskedRow(out, in, mask->Row(y) + c.dx, c.w);
      else
        addRow(out, in, c.w);
    }
  }
}

// Shared path of the three scaled blits: check the surfaces and sizes, clip, mark the area dirty,
// then run the loop for the pixel format. The failing returns all come before the first change to
// the destination.
template <ScaleMode M>
int ScaleCommon(CDirectDrawSurface* dst, int dx, int dy, int dw, int dh, CDirectDrawSurface* src,
                const CGrayMap* mask) {
  if (int r = CheckPair(dst, src)) return r;
  if (dw <= 0 || dh <= 0) return CDirectDrawSurface::kFailed;
  int areaW = dst->Width(), areaH = dst->Height();
  if (mask) {
    if (mask->Empty()) return CDirectDrawSurface::kFailed;
    // The mask is read at destination coordinates, so the area is cut to what both cover. With a
    // 640-wide surface and a 320-wide mask, columns from 320 on are left alone.
    areaW = std::min(areaW, mask->width);
    areaH = std::min(areaH, mask->height);
  }
  ClipResult c;
  if (!ClipOne(dx, dy, dw, dh, areaW, areaH, &c)) return CDirectDrawSurface::kFailed;
  dst->AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  // The loop gets both the clipped area and the full rectangle: the first says which pixels to
  // write, the second sets the scale, which must not change when part of the picture is cut off.
  Dispatch(dst->formatCode, [&]<int F>() {
    if (mask && M == ScaleMode::kCopy)
      ScaleLoop<F, ScaleMode::kMasked>(dst, src, dx, dy, dw, dh, mask, c);
    else
      ScaleLoop<F, M>(dst, src, dx, dy, dw, dh, mask, c);
  });
  return CDirectDrawSurface::kOk;
}

}  // namespace

// Mode 0 is a plain copy, 1 skips key pixels and 2 hands the clipped rectangle to InnerAlphaBlt;
// other values fail before anything is drawn.
int CDirectDrawSurface::Blt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy,
                            int mode) {
  if (int r = CheckPair(this, src)) return r;
  if (mode < 0 || mode > 2) return kFailed;
  ClipResult c;
  if (!ClipPair(dx, dy, w, h, sx, sy, Width(), Height(), src->Width(), src->Height(), &c))
    return kFailed;
  // Any result other than kOk is reported as kFailed, so the caller does not see the more specific
  // code.
  if (mode == 2) return InnerAlphaBlt(c.dx, c.dy, c.w, c.h, src, c.sx, c.sy) == kOk ? kOk : kFailed;
  AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  const int B = BytesPerPixel(LayoutOf(formatCode));
  const size_t rowBytes = static_cast<size_t>(c.w) * B;
  if (mode == 0) {
    // Overlapping copies inside one surface go bottom-up when moving down.
    const bool upward = src == this && c.sy < c.dy;
    for (int j = 0; j < c.h; ++j) {
      const int row = upward ? c.h - 1 - j : j;
      // The row order settles vertical overlap; memmove is needed for a sideways move within one
      // surface, where source and destination share bytes of the same row.
      std::memmove(PixelAt(this, c.dx, c.dy + row, B), PixelAt(src, c.sx, c.sy + row, B), rowBytes);
    }
    return kOk;
  }
  std::vector<uint8_t> copy;
  // The whole source rectangle is saved with its rows packed at rowBytes apart, not at the
  // surface's own row spacing. An empty copy then tells the loop below to read the source
  // directly.
  if (src == this) {  // keep the source intact while writing over it
    copy.resize(rowBytes * c.h);
    for (int j = 0; j < c.h; ++j) std::memcpy(copy.data() + j * rowBytes, PixelAt(src, c.sx, c.sy + j, B), rowBytes);
  }
  Dispatch(formatCode, [&]<int F>() {
    for (int j = 0; j < c.h; ++j) {
      const uint8_t* in = copy.empty() ? PixelAt(src, c.sx, c.sy + j, B) : copy.data() + j * rowBytes;
      KeyCopyRow<F>(PixelAt(this, c.dx, c.dy + j, B), in, c.w);
    }
  });
  return kOk;
}

// The source rectangle may reach outside the source surface. Destination pixels that map there are
// skipped and keep their value, though the dirty area still covers the whole clipped rectangle.
int CDirectDrawSurface::StretchBlt(int dx, int dy, int dw, int dh, CDirectDrawSurface* src, int sx,
                                   int sy, int sw, int sh) {
  if (int r = CheckPair(this, src)) return r;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return kFailed;
  ClipResult c;
  if (!ClipOne(dx, dy, dw, dh, Width(), Height(), &c)) return kFailed;
  const int B = BytesPerPixel(LayoutOf(formatCode));
  // Source column of every destination column; -1 where it falls outside the source.
  std::vector<int> columns(static_cast<size_t>(c.w));
  for (int i = 0; i < c.w; ++i) {
    // The multiplication comes before the division, in 64 bits, so no precision is lost to a
    // rounded step. With sx = 10, sw = 50 and dw = 100, the pixel 7 columns in reads 10 + 350 /
    // 100 = 13.
    long long x = sx + (static_cast<long long>(c.dx + i - dx) * sw) / dw;
    columns[static_cast<size_t>(i)] = (x >= 0 && x < src->Width()) ? static_cast<int>(x) : -1;
  }
  std::vector<uint8_t> rowCopy(static_cast<size_t>(src->Width()) * B);
  AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  Dispatch(formatCode, [&]<int F>() {
    constexpr int PB = kBytes<F>;
    for (int j = 0; j < c.h; ++j) {
      long long y = sy + (static_cast<long long>(c.dy + j - dy) * sh) / dh;
      if (y < 0 || y >= src->Height()) continue;
      const uint8_t* in = src->Row(static_cast<int>(y));
      // Within one surface the output may land on the row being read, so the row is saved first;
      // otherwise pixels already written could be read again as source.
      if (src == this) {
        std::memcpy(rowCopy.data(), in, rowCopy.size());
        in = rowCopy.data();
      }
      uint8_t* out = PixelAt(this, c.dx, c.dy + j, PB);
      for (int i = 0; i < c.w; ++i) {
        const int x = columns[static_cast<size_t>(i)];
        if (x >= 0) CopyPixel<F>(out + i * PB, in + x * PB);
      }
    }
  });
  return kOk;
}

// Source and destination must differ in all three scaled blits, because ScaleLoop writes
// destination rows while it is still reading the source.
int CDirectDrawSurface::BltScaled(int dx, int dy, int dw, int dh, CDirectDrawSurface* src) {
  if (src == this) return kFailed;
  return ScaleCommon<ScaleMode::kCopy>(this, dx, dy, dw, dh, src, nullptr);
}

int CDirectDrawSurface::BltScaledMasked(int dx, int dy, int dw, int dh, CDirectDrawSurface* src,
                                        const CGrayMap* mask) {
  if (src == this || !mask) return kFailed;
  return ScaleCommon<ScaleMode::kCopy>(this, dx, dy, dw, dh, src, mask);
}

// A null mask is allowed here, unlike in BltScaledMasked, and selects the additive rows that test
// the key alone.
int CDirectDrawSurface::BltScaledAdd(int dx, int dy, int dw, int dh, CDirectDrawSurface* src,
                                     const CGrayMap* mask) {
  if (src == this) return kFailed;
  return ScaleCommon<ScaleMode::kAdd>(this, dx, dy, dw, dh, src, mask);
}

int CDirectDrawSurface::Mirror() {
  if (!HasPixels()) return kNoSurface;
  const int w = Width();
  Dispatch(formatCode, [&]<int F>() {
    constexpr int B = kBytes<F>;
    for (int y = 0; y < Height(); ++y) {
      uint8_t* row = Row(y);
      // The two ends swap and move inwards until they meet. With w = 5 the pairs are 0 and 4, then
      // 1 and 3, and the middle pixel stays; widths 0 and 1 do nothing.
      for (int a = 0, b = w - 1; a < b; ++a, --b) {
        uint8_t t[4];
        std::memcpy(t, row + a * B, B);
        std::memmove(row + a * B, row + b * B, B);
        std::memcpy(row + b * B, t, B);
      }
    }
  });
  // The alpha map is reversed along with the pixels so that its values stay with the pixels they
  // belong to.
  if (!alpha.Empty())
    for (int y = 0; y < alpha.height; ++y) std::reverse(alpha.Row(y), alpha.Row(y) + alpha.width);
  AddDirty(0, 0, w, Height());
  return kOk;
}
