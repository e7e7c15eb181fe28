#include "effects/transitions/blur_image.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/trig_tables.h"
#include "graphics/cpu_features.h"
#include "graphics/pixel_convert.h"
#include "graphics/surface.h"
#include "resources/dib.h"

PixelRows RowsOf(CDIB& dib) {
  PixelRows r;
  r.pixels = dib.bits;
  r.pitch = dib.stride;
  r.width = dib.width;
  r.height = dib.height;
  r.bytes = 3;
  return r;
}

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

// ---- turn ----

namespace {

// floor(p / q) for q > 0.
long long FloorDiv(long long p, long long q) { return p >= 0 ? p / q : -((-p + q - 1) / q); }
long long CeilDiv(long long p, long long q) { return -FloorDiv(-p, q); }

// The steps k in [0, n) for which 0 <= (a + k·d) >> 16 < size: one interval, as the position
// moves by the same step each time.
void Span(long long a, long long d, int size, int n, int& lo, int& hi) {
  const long long limit = static_cast<long long>(size) << 16;
  long long first = 0, end = n;
  if (d == 0) {
    if (a < 0 || a >= limit) end = 0;
  } else if (d > 0) {
    first = CeilDiv(-a, d);
    end = CeilDiv(limit - a, d);
  } else {
    first = FloorDiv(a - limit, -d) + 1;
    end = FloorDiv(a, -d) + 1;
  }
  lo = static_cast<int>(std::clamp<long long>(first, 0, n));
  hi = static_cast<int>(std::clamp<long long>(end, 0, n));
}

template <int B>
void TurnSpan(uint8_t* out, const PixelRows& src, long long fx, long long fy, long long du, long long dv, int lo,
              int hi) {
  fx += du * lo;
  fy += dv * lo;
  for (int u = lo; u < hi; ++u, fx += du, fy += dv)
    std::memcpy(out + B * u, src.pixels + (fy >> 16) * src.pitch + (fx >> 16) * B, B);
}

#pragma GCC push_options
#pragma GCC target("avx2")
// The same with the source offsets of eight pixels computed at a time. Inside the span every
// position lies in the source, so it fits 32 bits; the copies stay plain.
template <int B>
void TurnSpanAvx2(uint8_t* out, const PixelRows& src, long long fx, long long fy, long long du, long long dv, int lo,
                  int hi) {
  fx += du * lo;
  fy += dv * lo;
  int u = lo;
  if (hi - lo >= 8) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fx)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(du))));
    __m256i y = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fy)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dv))));
    const __m256i stepX = _mm256_set1_epi32(static_cast<int>(8 * du)), stepY = _mm256_set1_epi32(static_cast<int>(8 * dv));
    const __m256i pitch = _mm256_set1_epi32(static_cast<int>(src.pitch)), bytes = _mm256_set1_epi32(B);
    alignas(32) int at[8];
    for (; u + 8 <= hi; u += 8, x = _mm256_add_epi32(x, stepX), y = _mm256_add_epi32(y, stepY)) {
      const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(y, 16), pitch),
                                              _mm256_mullo_epi32(_mm256_srai_epi32(x, 16), bytes));
      _mm256_store_si256(reinterpret_cast<__m256i*>(at), offset);
      for (int k = 0; k < 8; ++k) std::memcpy(out + B * (u + k), src.pixels + at[k], B);
    }
    fx += du * (u - lo);
    fy += dv * (u - lo);
  }
  for (; u < hi; ++u, fx += du, fy += dv)
    std::memcpy(out + B * u, src.pixels + (fy >> 16) * src.pitch + (fx >> 16) * B, B);
}
#pragma GCC pop_options

// Rows of a band and the columns of each that land inside the source.
struct BandRow {
  long long x, y;
  int lo, hi;
};

// The band is walked in tiles a few dozen pixels wide: the source pixels a tile reads (a turned
// and scaled tile) then stay in the nearest cache from one row to the next, whatever the angle.
template <int B>
void TurnBand(const PixelRows& dst, const PixelRows& src, const BandRow* rows, int v0, int count, long long du,
              long long dv) {
  constexpr int kTile = 64;
  // The offsets need 32 bits: sources below 2 GB with positions below 32768 << 16.
  const bool wide = HasAvx2() && static_cast<long long>(src.height) * src.pitch < INT_MAX && src.width < 32768 &&
                    src.height < 32768 && std::llabs(du) < (1LL << 27) && std::llabs(dv) < (1LL << 27);
  auto span = wide ? TurnSpanAvx2<B> : TurnSpan<B>;
  int lo = dst.width, hi = 0;
  for (int r = 0; r < count; ++r)
    if (rows[r].lo < rows[r].hi) lo = std::min(lo, rows[r].lo), hi = std::max(hi, rows[r].hi);
  for (int x0 = lo; x0 < hi; x0 += kTile)
    for (int r = 0; r < count; ++r) {
      const int a = std::max(rows[r].lo, x0), e = std::min(rows[r].hi, x0 + kTile);
      if (a < e) span(dst.Row(v0 + r), src, rows[r].x, rows[r].y, du, dv, a, e);
    }
}

}  // namespace

namespace {

// The walk of a turn: source position (16.16) of destination (0, 0), and the steps along a
// row and down a column.
struct TurnWalk {
  long long startX, startY, stepXu, stepYu, stepXv, stepYv;
};

TurnWalk WalkOf(const PixelRows& dst, const PixelRows& src, int angle, float scale) {
  const TrigTables& trig = BuiltInTrigTables();
  const int s = trig.sine[angle & 1023], c = trig.cosine[angle & 1023];
  const double k = 1024.0 / scale;
  const long long cx = src.width / 2, cy = src.height / 2;
  const long long px = dst.width / 2, py = dst.height / 2;
  auto fixed = [](double v) { return static_cast<long long>(v * 65536.0); };
  return TurnWalk{(cx << 16) + fixed(k * (-px * c + -py * s) / 1024.0), (cy << 16) + fixed(k * (-py * c + px * s) / 1024.0),
                  fixed(k * c / 1024.0), fixed(k * -s / 1024.0), fixed(k * s / 1024.0), fixed(k * c / 1024.0)};
}

}  // namespace

void RotateRowsPlain(const PixelRows& dst, const PixelRows& src, int angle, float scale, int y0, int y1) {
  if (!dst.pixels || !src.pixels || dst.bytes != src.bytes || !(scale > 0.0f)) return;
  const TurnWalk w = WalkOf(dst, src, angle, scale);
  for (int v = std::max(0, y0); v < std::min(y1, dst.height); ++v) {
    long long fx = w.startX + w.stepXv * v, fy = w.startY + w.stepYv * v;
    uint8_t* out = dst.Row(v);
    for (int u = 0; u < dst.width; ++u, fx += w.stepXu, fy += w.stepYu) {
      const long long ix = fx >> 16, iy = fy >> 16;
      if (ix >= 0 && ix < src.width && iy >= 0 && iy < src.height)
        std::memcpy(out + static_cast<ptrdiff_t>(dst.bytes) * u, src.At(static_cast<int>(ix), static_cast<int>(iy)),
                    static_cast<size_t>(dst.bytes));
    }
  }
}

void RotateRows(const PixelRows& dst, const PixelRows& src, int angle, float scale, int y0, int y1) {
  if (!IsMmxEnabled()) {
    RotateRowsPlain(dst, src, angle, scale, y0, y1);
    return;
  }
  RotateRowsSpans(dst, src, angle, scale, y0, y1);
}

void RotateRowsSpans(const PixelRows& dst, const PixelRows& src, int angle, float scale, int y0, int y1) {
  if (!dst.pixels || !src.pixels || dst.bytes != src.bytes || !(scale > 0.0f)) return;
  const TurnWalk w = WalkOf(dst, src, angle, scale);
  const long long startX = w.startX, startY = w.startY, stepXu = w.stepXu, stepYu = w.stepYu;
  const long long stepXv = w.stepXv, stepYv = w.stepYv;
  constexpr int kBand = 16;
  BandRow rows[kBand];
  for (int v0 = std::max(0, y0); v0 < std::min(y1, dst.height); v0 += kBand) {
    const int count = std::min({kBand, y1 - v0, dst.height - v0});
    for (int r = 0; r < count; ++r) {
      BandRow& row = rows[r];
      row.x = startX + stepXv * (v0 + r);
      row.y = startY + stepYv * (v0 + r);
      // Only the pixels whose source lies inside src are written: one span per row.
      int loX, hiX, loY, hiY;
      Span(row.x, stepXu, src.width, dst.width, loX, hiX);
      Span(row.y, stepYu, src.height, dst.width, loY, hiY);
      row.lo = std::max(loX, loY);
      row.hi = std::min(hiX, hiY);
    }
    if (dst.bytes == 4)
      TurnBand<4>(dst, src, rows, v0, count, stepXu, stepYu);
    else
      TurnBand<3>(dst, src, rows, v0, count, stepXu, stepYu);
  }
}
