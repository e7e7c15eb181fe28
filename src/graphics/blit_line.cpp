// Lines pulled toward white (the rain streaks).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/surface_internal.h"

using namespace blit;

namespace {

template <int F>
void Lighten(uint8_t* p, uint32_t w, const BlendTables& t) {
  if constexpr (F == kFormat555) {
    // The weights add up to 256, and w is at most 255, so the old pixel always keeps some share.
    blit::Store<F>(p, Mix16<F>(0x7FFF, blit::Load<F>(p), w, 256 - w));
  } else if constexpr (F == kFormat565) {
    uint32_t v = blit::Load<F>(p), out = 0;
    for (int i = 0; i < 3; ++i) {
      const int sh = Fields16<F>::shift[i];
      const uint32_t m = Fields16<F>::max[i];
      // Each field is capped on its own, as a carry would spill into its neighbour: a 5-bit 28
      // plus 5 stays at 31.
      out |= std::min(m, ((v >> sh) & m) + FieldOf<F>(i, static_cast<int>(w))) << sh;
    }
    blit::Store<F>(p, out);
  } else {
    // Just three bytes are written, so the fourth byte of 8888 survives.
    for (int k = 0; k < 3; ++k) p[k] = TableBlend(t, 255, p[k], static_cast<uint8_t>(w));
  }
}

// Cuts the segment to [lo, hi] on both axes (Liang-Barsky); false when it misses.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double loX, double loY, double hiX, double hiY) {
  // t0 and t1 bound the part still inside. Negative p enters across an edge and raises t0,
  // positive p leaves and lowers t1. For x from -10 to 30 in [-1, 20] they become 0.225 and 0.75.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - loX, hiX - x0, y0 - loY, hiY - y0};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge, so it is either wholly outside it or not limited by
    // it, and the division by zero is avoided.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy, nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
  x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
  return true;
}

}  // namespace

int CDirectDrawSurface::DrawLine(int x0, int y0, int x1, int y1, int intensity) {
  return DrawLineMasked(x0, y0, x1, y1, intensity, &alpha);
}

int CDirectDrawSurface::DrawLineMasked(int x0, int y0, int x1, int y1, int intensity, const CGrayMap* mask) {
  if (!HasPixels()) return kNoSurface;
  if (!mask || mask->Empty()) mask = nullptr;
  const int W = Width(), H = Height();
  const bool inside = x0 >= 0 && x0 < W && y0 >= 0 && y0 < H && x1 >= 0 && x1 < W && y1 >= 0 && y1 < H;
  if (!inside) {
    // Far-away end points are brought to the surface first so that the walk stays short.
    double fx0 = x0, fy0 = y0, fx1 = x1, fy1 = y1;
    // The box reaches one pixel beyond the surface on every side, so the rounded end points may
    // lie outside it and the walk still tests each pixel.
    if (!ClipSegment(fx0, fy0, fx1, fy1, -1, -1, W, H)) return kFailed;
    x0 = static_cast<int>(std::lround(fx0)), y0 = static_cast<int>(std::lround(fy0));
    x1 = static_cast<int>(std::lround(fx1)), y1 = static_cast<int>(std::lround(fy1));
  }
  const uint32_t w = static_cast<uint32_t>(std::clamp(intensity, 0, 255));
  const BlendTables& t = GetBlendTables();
  int minX = W, minY = H, maxX = -1, maxY = -1;
  Dispatch(formatCode, [&]<int F>() {
    constexpr int B = kBytes<F>;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int err = dx + dy, x = x0, y = y0;
    for (;;) {
      // The bounds test must come before the mask's row is read. Pixels beyond the mask's size are
      // skipped, like those where it is not zero.
      if (x >= 0 && x < W && y >= 0 && y < H &&
          (!mask || (x < mask->width && y < mask->height && mask->Row(y)[x] == 0))) {
        Lighten<F>(Row(y) + x * B, w, t);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
      if (x == x1 && y == y1) break;
      // Both tests use the error from before either step, so a round may move diagonally. From (0,
      // 0) to (3, 1) the walk visits (1, 0) and (2, 1) in between.
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += stepX;
      if (e2 <= dx) err += dx, y += stepY;
    }
  });
  // maxX is still -1 when no pixel was drawn, and then nothing is marked dirty.
  if (maxX >= 0) AddDirty(minX, minY, maxX + 1, maxY + 1);
  return kOk;
}
