/*
 * Draws one picture turned and scaled into another by working backwards from destination pixels to
 * the source pixel under them. WalkOf turns angle and scale into a start position and constant
 * steps; RotateRowsPlain and RotateRowsSpans both use it, so they sample the same positions. The
 * spans version first works out the column range of the rows in a band, then TurnBand cuts that
 * band into tiles and copies through TurnSpan or TurnSpanAvx2, which test no bounds and rely on
 * those ranges. TurnIntoWorkAndShow runs RotateRows band by band and copies the finished rows to
 * the screen.
 */
#include "effects/transitions/turn_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/trig_tables.h"
#include "graphics/cpu_features.h"
#include "graphics/surface.h"
#include "resources/dib.h"

PixelRows RowsOf(CDIB& dib) {
  PixelRows r;
  r.pixels = dib.bits;
  r.pitch = dib.stride;
  r.width = dib.width;
  r.height = dib.height;
  // The DIB's rows are taken as 3 bytes per pixel, so they match only a destination view that also
  // has 3.
  r.bytes = 3;
  return r;
}

PixelRows RowsOf(CDirectDrawSurface& surface) {
  PixelRows r;
  // A surface without pixels gives a null view, which the rotate functions turn away before
  // reading a row.
  r.pixels = surface.HasPixels() ? surface.Row(0) : nullptr;
  r.pitch = surface.Pitch();
  r.width = surface.Width();
  r.height = surface.Height();
  r.bytes = BytesPerPixel(surface.FormatCode());
  return r;
}

namespace {

template <int B>
void TurnSpan(uint8_t* out, const PixelRows& src, long long fx, long long fy, long long du, long long dv, int lo,
              int hi) {
  // The position passed in belongs to column 0, so it is moved on to column lo first. Nothing is
  // tested after that: columns lo to hi − 1 must all map inside src.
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
    // Cutting to 32 bits is harmless here because fx and fy already stand at column lo, inside the
    // source. TurnBand keeps the steps below 2^27, so 8 * du stays below 2^30.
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
    // The 64-bit position has stood at lo during the vector loop; it catches up by the columns
    // done, so the last 0 to 7 pixels continue exactly.
    fx += du * (u - lo);
    fy += dv * (u - lo);
  }
  for (; u < hi; ++u, fx += du, fy += dv)
    std::memcpy(out + B * u, src.pixels + (fy >> 16) * src.pitch + (fx >> 16) * B, B);
}
#pragma GCC pop_options

// Rows of a band and the columns of each that land inside the source.
struct BandRow {
  // Source position of destination column 0, not of lo; it may lie far outside the source, hence
  // 64 bits.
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
  // Starting with lo at the right edge and hi at 0 leaves the tile loop without a pass when no row
  // of the band has a span.
  int lo = dst.width, hi = 0;
  for (int r = 0; r < count; ++r)
    if (rows[r].lo < rows[r].hi) lo = std::min(lo, rows[r].lo), hi = std::max(hi, rows[r].hi);
  // Tiles count from the band's smallest lo: spans reaching from 10 to 100 give tiles 10–74 and
  // 74–100, and a row is clipped to its own part of each.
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

// The mapping is inverse, so k = 1024 / scale shortens the steps as the picture grows. With sine
// 0, cosine 1024, scale 2048 and both pictures 800 wide, k is 0.5, stepXu is 32768 (half a source
// pixel) and startX is source column 400 − 200 = 200; destination column 400 then reads source
// column 400.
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
  // Written as a negated comparison so that a NaN scale is refused along with zero and negative
  // ones.
  if (!dst.pixels || !src.pixels || dst.bytes != src.bytes || !(scale > 0.0f)) return;
  const TurnWalk w = WalkOf(dst, src, angle, scale);
  for (int v = std::max(0, y0); v < std::min(y1, dst.height); ++v) {
    long long fx = w.startX + w.stepXv * v, fy = w.startY + w.stepYv * v;
    uint8_t* out = dst.Row(v);
    for (int u = 0; u < dst.width; ++u, fx += w.stepXu, fy += w.stepYu) {
      // The shift rounds down, so a position just left of column 0 becomes −1 and fails the test;
      // a division would round it to 0 and draw it.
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
    // The last band may be short: 600 rows end with a band at 592 that holds 8.
    const int count = std::min({kBand, y1 - v0, dst.height - v0});
    for (int r = 0; r < count; ++r) {
      BandRow& row = rows[r];
      row.x = startX + stepXv * (v0 + r);
      row.y = startY + stepYv * (v0 + r);
      // Only the pixels whose source lies inside src are written: one span per row.
      int loX, hiX, loY, hiY;
      FixedStepSpan(row.x, stepXu, src.width, dst.width, loX, hiX);
      FixedStepSpan(row.y, stepYu, src.height, dst.width, loY, hiY);
      // A pixel needs both coordinates inside, so the two ranges are intersected. For a row that
      // misses the source lo can reach or pass hi, which TurnBand takes as empty.
      row.lo = std::max(loX, loY);
      row.hi = std::min(hiX, hiY);
    }
    // The pixel size becomes a template argument here, giving the inner copies a fixed length.
    switch (dst.bytes) {
      case 2: TurnBand<2>(dst, src, rows, v0, count, stepXu, stepYu); break;
      case 3: TurnBand<3>(dst, src, rows, v0, count, stepXu, stepYu); break;
      case 4: TurnBand<4>(dst, src, rows, v0, count, stepXu, stepYu); break;
      default: break;
    }
  }
}

void TurnIntoWorkAndShow(CDirectDrawSurface* work, CDirectDrawSurface* screen, CDirectDrawSurface* src, int angle,
                         int scale) {
  if (!work || !screen || !src || work == src || work == screen) return;
  const bool fits = work->HasPixels() && screen->HasPixels() && src->HasPixels() &&
                    work->FormatCode() == screen->FormatCode() && work->FormatCode() == src->FormatCode() &&
                    work->Width() == screen->Width() && work->Height() == screen->Height();
  // The direct path copies raw rows, which needs equal formats and, between work and screen, equal
  // sizes; otherwise the surfaces' own blits do the job.
  if (!fits) {
    work->BltRotated(0, 0, work->Width(), work->Height(), src, angle & 1023, scale);
    screen->Blt(0, 0, screen->Width(), screen->Height(), work, 0, 0, 0);
    return;
  }
  const PixelRows to = RowsOf(*work), from = RowsOf(*src);
  const size_t rowBytes = static_cast<size_t>(to.width) * to.bytes;
  constexpr int kBand = 16;
  for (int y = 0; y < to.height; y += kBand) {
    const int y1 = std::min(to.height, y + kBand);
    // With a scale of 0 or less nothing is turned, but work's present rows still go to the screen.
    if (scale > 0) RotateRows(to, from, angle & 1023, static_cast<float>(scale), y, y1);
    for (int v = y; v < y1; ++v) std::memcpy(screen->Row(v), work->Row(v), rowBytes);
  }
  // The rows were written through plain pointers, so the changed area is reported to both surfaces
  // here.
  work->AddDirty(0, 0, to.width, to.height);
  screen->AddDirty(0, 0, to.width, to.height);
}
