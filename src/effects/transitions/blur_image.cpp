#include "effects/transitions/blur_image.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "graphics/cpu_features.h"
#include "graphics/pixel_convert.h"
#include "graphics/surface.h"

// ---- images ----

int BlurImage::BytesFor(int format) { return format == kFormat8888 ? 4 : 3; }

bool BlurImage::Create(const CDirectDrawSurface* screen) {
  if (!screen || !screen->HasPixels()) return false;
  format_ = screen->FormatCode();
  rows_.width = screen->Width();
  rows_.height = screen->Height();
  rows_.bytes = BytesFor(format_);
  rows_.pitch = static_cast<ptrdiff_t>(rows_.width) * rows_.bytes;
  try {
    store_.assign(static_cast<size_t>(rows_.pitch) * rows_.height, 0);
  } catch (const std::bad_alloc&) {
    store_.clear();
    return false;
  }
  rows_.pixels = store_.data();
  return true;
}

bool BlurImage::CreateFrom(const CDirectDrawSurface* screen, const CDirectDrawSurface* picture) {
  if (!picture || !picture->HasPixels() || !Create(screen) || picture->Width() != rows_.width ||
      picture->Height() != rows_.height)
    return false;
  const int from = picture->FormatCode();
  std::vector<uint8_t> line;
  if (rows_.bytes == 4 && from != kFormat8888) line.resize(static_cast<size_t>(rows_.width) * 3);
  for (int y = 0; y < rows_.height; ++y) {
    uint8_t* out = rows_.Row(y);
    const uint8_t* in = picture->Row(y);
    if (rows_.bytes == 3) {
      RowTo24(from, out, in, rows_.width);
    } else if (from == kFormat8888) {
      std::memcpy(out, in, static_cast<size_t>(rows_.pitch));
      for (int x = 0; x < rows_.width; ++x) out[4 * x + 3] = 0;
    } else {
      // A picture in another format passes through 24 bits, as the screen's copy would.
      RowTo24(from, line.data(), in, rows_.width);
      RowFrom24(kFormat8888, out, line.data(), rows_.width);
    }
  }
  return true;
}

namespace {

// 16-bit pixel of 8-bit channels, the top bits kept (as the conversion from 24 bits does).
template <int F>
inline uint16_t Pack16(unsigned r, unsigned g, unsigned b) {
  if constexpr (F == kFormat565) return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
  return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

template <int F>
void PackPlain(uint8_t* dst, const uint8_t* src, int w) {
  for (int x = 0; x < w; ++x) {
    const uint16_t v = Pack16<F>(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
    std::memcpy(dst + 2 * x, &v, 2);
  }
}

#pragma GCC push_options
#pragma GCC target("ssse3")
// Sixteen pixels at a time: the three channels picked out of 48 bytes with byte shuffles.
template <int F>
void PackSsse3(uint8_t* dst, const uint8_t* src, int w) {
  // pick[c][k]: where channel c of the sixteen pixels lies in input vector k.
  auto pick = [](int c, int k) {
    alignas(16) int8_t idx[16];
    for (int i = 0; i < 16; ++i) {
      const int at = 3 * i + c - 16 * k;
      idx[i] = static_cast<int8_t>(at >= 0 && at < 16 ? at : -128);
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(idx));
  };
  const __m128i p[3][3] = {{pick(0, 0), pick(0, 1), pick(0, 2)},
                           {pick(1, 0), pick(1, 1), pick(1, 2)},
                           {pick(2, 0), pick(2, 1), pick(2, 2)}};
  const __m128i zero = _mm_setzero_si128();
  const __m128i top5 = _mm_set1_epi16(0xF8), top6 = _mm_set1_epi16(0xFC);
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    const __m128i v[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x + 16)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x + 32))};
    __m128i ch[3];
    for (int c = 0; c < 3; ++c)
      ch[c] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v[0], p[c][0]), _mm_shuffle_epi8(v[1], p[c][1])),
                           _mm_shuffle_epi8(v[2], p[c][2]));
    for (int half = 0; half < 2; ++half) {
      auto widen = [&](__m128i c8) { return half == 0 ? _mm_unpacklo_epi8(c8, zero) : _mm_unpackhi_epi8(c8, zero); };
      const __m128i b = _mm_srli_epi16(widen(ch[0]), 3);
      const __m128i g = widen(ch[1]), r = widen(ch[2]);
      __m128i out;
      if constexpr (F == kFormat565)
        out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, top5), 8), _mm_slli_epi16(_mm_and_si128(g, top6), 3)), b);
      else
        out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, top5), 7), _mm_slli_epi16(_mm_and_si128(g, top5), 2)), b);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * x + 16 * half), out);
    }
  }
  PackPlain<F>(dst + 2 * x, src + 3 * x, w - x);
}
#pragma GCC pop_options

}  // namespace

void PackRow16(int format, uint8_t* dst, const uint8_t* src, int w, bool vector) {
  if (format == kFormat565)
    vector ? PackSsse3<kFormat565>(dst, src, w) : PackPlain<kFormat565>(dst, src, w);
  else if (format == kFormat555)
    vector ? PackSsse3<kFormat555>(dst, src, w) : PackPlain<kFormat555>(dst, src, w);
}

void BlurImage::CopyRowsTo(CDirectDrawSurface* screen, int y0, int y1) const {
  if (!screen || screen->FormatCode() != format_ || screen->Width() != rows_.width ||
      screen->Height() != rows_.height)
    return;
  for (int y = std::max(0, y0); y < std::min(y1, rows_.height); ++y) {
    if (format_ == kFormat8888)
      std::memcpy(screen->Row(y), rows_.Row(y), static_cast<size_t>(rows_.pitch));
    else if (format_ == kFormat565 || format_ == kFormat555)
      PackRow16(format_, screen->Row(y), rows_.Row(y), rows_.width, IsMmxEnabled() && HasSsse3());
    else
      RowFrom24(format_, screen->Row(y), rows_.Row(y), rows_.width);
  }
  screen->AddDirty(0, std::max(0, y0), rows_.width, std::min(y1, rows_.height));
}

// ---- mix ----

namespace {

void MixBytes(uint8_t* o, const uint8_t* pa, const uint8_t* pc, int n, int w) {
  const int iw = 256 - w;
  const __m128i vw = _mm_set1_epi16(static_cast<short>(w));
  const __m128i viw = _mm_set1_epi16(static_cast<short>(iw));
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  // Sixteen bytes at a time: (a × (256 − w) + c × w) >> 8 fits 16 bits per byte.
  for (; i + 16 <= n; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + i));
    const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pc + i));
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), viw), _mm_mullo_epi16(_mm_unpacklo_epi8(vc, zero), vw)), 8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), viw), _mm_mullo_epi16(_mm_unpackhi_epi8(vc, zero), vw)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_packus_epi16(lo, hi));
  }
  for (; i < n; ++i) o[i] = static_cast<uint8_t>((pa[i] * iw + pc[i] * w) >> 8);
}

}  // namespace

void MixRows(const PixelRows& out, int ox, int oy, const PixelRows& a, int ax, int ay, const PixelRows& c,
             int cx, int cy, int width, int height, int weight) {
  const int w = std::clamp(weight, 0, 255);
  const int n = out.bytes * width;
  for (int y = 0; y < height; ++y) MixBytes(out.At(ox, oy + y), a.At(ax, ay + y), c.At(cx, cy + y), n, w);
}
