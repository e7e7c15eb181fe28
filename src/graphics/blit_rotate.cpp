// Rotated and scaled copies through the 1024-step sine and cosine tables, walked in 16.16
// fixed point with nearest-neighbour sampling.
#include <algorithm>
#include <cmath>

#include "graphics/step_span.h"
#include "graphics/surface_internal.h"

using namespace blit;

namespace {

// Source position (16.16) of destination pixel (0, 0) and its steps along a row (u) and down a
// column (v), for a source centre (cx, cy) that lands on destination point (px, py).
struct Walk {
  long long startX, startY, xu, yu, xv, yv;
};

Walk MakeWalk(double cx, double cy, double px, double py, int angle, int scale, const TrigTables& given) {
  const TrigTables& tables = given.sine && given.cosine ? given : BuiltInTrigTables();
  const int a = angle & 1023;
  const double s = tables.sine[a], c = tables.cosine[a];
  const double k = 1024.0 / scale;
  auto fixed = [](double v) { return static_cast<long long>(v * 65536.0); };
  Walk w;
  w.startX = fixed(cx) + fixed(k * (-px * c + -py * s) / 1024.0);
  w.startY = fixed(cy) + fixed(k * (-py * c + px * s) / 1024.0);
  w.xu = fixed(k * c / 1024.0);
  w.yu = fixed(k * -s / 1024.0);
  w.xv = fixed(k * s / 1024.0);
  w.yv = fixed(k * c / 1024.0);
  return w;
}

// Visits destination rectangle c with the walk; fn(dst pixel, src x, src y) for source
// positions inside [0, sw) × [0, sh). Each row is cut to the span that lands inside the source
// once, so the pixels need no test.
template <typename Fn>
void Traverse(const Walk& w, const ClipResult& c, int sw, int sh, Fn&& fn) {
  long long rowX = w.startX + w.xu * c.dx + w.xv * c.dy;
  long long rowY = w.startY + w.yu * c.dx + w.yv * c.dy;
  for (int v = c.dy; v < c.dy + c.h; ++v, rowX += w.xv, rowY += w.yv) {
    int loX, hiX, loY, hiY;
    FixedStepSpan(rowX, w.xu, sw, c.w, loX, hiX);
    FixedStepSpan(rowY, w.yu, sh, c.w, loY, hiY);
    const int lo = std::max(loX, loY), hi = std::min(hiX, hiY);
    long long fx = rowX + w.xu * lo, fy = rowY + w.yu * lo;
    for (int k = lo; k < hi; ++k, fx += w.xu, fy += w.yu)
      fn(c.dx + k, v, static_cast<int>(fx >> 16), static_cast<int>(fy >> 16));
  }
}

}  // namespace

int CDirectDrawSurface::BltRotated(int x, int y, int w, int h, CDirectDrawSurface* src, int angle, int scale,
                                   const TrigTables& tables) {
  if (src == this) return kFailed;
  if (int r = CheckPair(this, src)) return r;
  if (scale <= 0) return kFailed;
  const Walk walk = MakeWalk(src->Width() / 2, src->Height() / 2, x + w / 2, y + h / 2, angle, scale, tables);
  const ClipResult whole{0, 0, 0, 0, Width(), Height()};
  Dispatch(formatCode, [&]<int F>() {
    constexpr int B = kBytes<F>;
    Traverse(walk, whole, src->Width(), src->Height(), [&](int u, int v, int sx, int sy) {
      std::memcpy(Row(v) + u * B, src->Row(sy) + sx * B, B);
    });
  });
  AddDirty(0, 0, Width(), Height());
  return kOk;
}

int CDirectDrawSurface::BltRotatedSprite(int x, int y, CDirectDrawSurface* src, int w, int h, int angle,
                                         int scale, const TrigTables& tables) {
  return BltRotatedSpriteCell(x, y, src, 0, w, h, angle, scale, nullptr, tables);
}

int CDirectDrawSurface::BltRotatedSpriteMasked(int x, int y, CDirectDrawSurface* src, int w, int h, int angle,
                                               int scale, const CGrayMap* mask, const TrigTables& tables) {
  if (!mask) return kFailed;
  return BltRotatedSpriteCell(x, y, src, 0, w, h, angle, scale, mask, tables);
}

int CDirectDrawSurface::BltRotatedSpriteCell(int x, int y, CDirectDrawSurface* src, int cellX, int w, int h,
                                             int angle, int scale, const CGrayMap* mask,
                                             const TrigTables& tables) {
  if (src == this) return kFailed;
  if (int r = CheckPair(this, src)) return r;
  if (mask && mask->Empty()) return kFailed;
  if (scale <= 0 || cellX < 0 || cellX >= src->Width()) return kFailed;
  w = std::min(w, src->Width() - cellX);
  h = std::min(h, src->Height());
  if (w <= 0 || h <= 0) return kFailed;
  const double sw = static_cast<double>(w) * scale / 1024.0, sh = static_cast<double>(h) * scale / 1024.0;
  if (sw > 4.0 * kMaxDimension || sh > 4.0 * kMaxDimension) return kFailed;
  const long long px = x + static_cast<long long>(sw / 2), py = y + static_cast<long long>(sh / 2);
  // The turned sprite stays inside the square around its centre with the box's half diagonal.
  const long long half = static_cast<long long>(std::ceil(std::sqrt(sw * sw + sh * sh) / 2.0)) + 1;
  int areaW = Width(), areaH = Height();
  if (mask) {
    areaW = std::min(areaW, mask->width);
    areaH = std::min(areaH, mask->height);
  }
  if (px + half <= 0 || py + half <= 0 || px - half >= areaW || py - half >= areaH) return kOk;
  ClipResult c;
  if (!ClipOne(static_cast<int>(px - half), static_cast<int>(py - half), static_cast<int>(2 * half),
               static_cast<int>(2 * half), areaW, areaH, &c))
    return kOk;
  const Walk walk = MakeWalk(w / 2, h / 2, static_cast<double>(px), static_cast<double>(py), angle, scale, tables);
  Dispatch(formatCode, [&]<int F>() {
    constexpr int B = kBytes<F>;
    Traverse(walk, c, w, h, [&](int u, int v, int sx, int sy) {
      if (mask && mask->Row(v)[u] != 0) return;
      const uint8_t* in = src->Row(sy) + (cellX + sx) * B;
      const uint32_t value = blit::Load<F>(in);
      if (!IsKey<F>(value)) std::memcpy(Row(v) + u * B, in, B);
    });
  });
  AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  return kOk;
}
