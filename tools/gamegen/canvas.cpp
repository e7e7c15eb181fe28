/*
 * Draws anti-aliased shapes, gradients and glows into a float RGBA pixel array, and computes
 * repeatable noise. The outlined shapes hand Shape a bounding box and a signed distance function;
 * Shape turns distance into coverage and passes it to Blend. Gradients, glows and whole canvases
 * go to Blend directly, so clipping to the canvas and alpha compositing are settled in that one
 * place.
 */
#include "canvas.h"

#include <algorithm>

Canvas::Canvas(int width, int height, Rgba fill) : px(size_t(width) * height, fill), w(width), h(height) {}

// Source-over for straight alpha: colours are weighted by their alphas, then divided by the
// combined alpha. Half-transparent white over opaque black gives 0.5 grey with alpha 1; over an
// empty pixel the new colour stays undimmed. Pixels outside the canvas are ignored, so callers may
// draw across the edges.
void Canvas::Blend(int x, int y, const Rgba& c, float coverage) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  float sa = c.a * coverage;
  if (sa <= 0) return;
  Rgba& d = At(x, y);
  float oa = sa + d.a * (1 - sa);
  if (oa <= 0) return;
  float k = d.a * (1 - sa);
  d.r = (c.r * sa + d.r * k) / oa;
  d.g = (c.g * sa + d.g * k) / oa;
  d.b = (c.b * sa + d.b * k) / oa;
  d.a = oa;
}

void Canvas::VerticalGradient(int y0, int y1, const std::vector<Rgba>& stops) {
  if (stops.empty() || y1 <= y0) return;
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y) {
    // Position is measured from the unclipped y0, so a gradient starting above the canvas keeps
    // its slope. Dividing by one less than the height lets the last row reach the last stop: with
    // rows 0 to 4 and three stops, row 1 gives t = 0.5 and row 4 gives t = 2.
    float t = (y - y0) / float(std::max(1, y1 - y0 - 1)) * (stops.size() - 1);
    size_t i = std::min(size_t(t), stops.size() - 1);
    size_t j = std::min(i + 1, stops.size() - 1);
    Rgba c = Mix(stops[i], stops[j], t - i);
    for (int x = 0; x < w; ++x) Blend(x, y, c, 1);
  }
}

// sdf must return a distance in pixels, negative inside the outline. The box is widened by one
// pixel so that the soft rim is not cut off.
template <class Sdf>
void Canvas::Shape(float x0, float y0, float x1, float y1, const Rgba& c, Sdf sdf) {
  int ix0 = std::max(0, int(std::floor(x0 - 1))), iy0 = std::max(0, int(std::floor(y0 - 1)));
  int ix1 = std::min(w - 1, int(std::ceil(x1 + 1))), iy1 = std::min(h - 1, int(std::ceil(y1 + 1)));
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      float d = sdf(x + 0.5f, y + 0.5f);
      // A pixel centre on the outline is half covered; half a pixel inside gives 1 and half a
      // pixel outside gives 0.
      float cov = Clamp01(0.5f - d);
      if (cov > 0) Blend(x, y, c, cov);
    }
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, const Rgba& c) {
  RoundRect(x0, y0, x1, y1, 0, c);
}

void Canvas::Circle(float cx, float cy, float r, const Rgba& c) {
  Shape(cx - r, cy - r, cx + r, cy + r, c, [&](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, const Rgba& c) {
  float m = std::min(rx, ry);
  Shape(cx - rx, cy - ry, cx + rx, cy + ry, c, [&](float x, float y) {
    float nx = (x - cx) / rx, ny = (y - cy) / ry;
    float len = std::sqrt(nx * nx + ny * ny);
    // Scaling by the gradient length keeps the edge about one pixel wide on both axes.
    float gx = nx / rx, gy = ny / ry;
    float g = std::sqrt(gx * gx + gy * gy);
    // The gradient vanishes at the centre, so the distance to the nearest edge is returned
    // directly.
    if (len < 1e-6f) return -m;
    return (len - 1) * len / std::max(g, 1e-6f);
  });
}

void Canvas::RoundRect(float x0, float y0, float x1, float y1, float radius, const Rgba& c) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
  Shape(x0, y0, x1, y1, c, [&](float x, float y) {
    // qx and qy measure how far the point lies beyond the rectangle shrunk by the radius. Outside
    // that core the distance to it rounds the corners; inside, the larger negative value counts.
    // At the centre of a 20 by 10 box with radius 3 they are -7 and -2, giving -2 - 3 = -5.
    float qx = std::fabs(x - cx) - hx + radius, qy = std::fabs(y - cy) - hy + radius;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
  });
}

static float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
  float len2 = vx * vx + vy * vy;
  // Clamping t keeps the nearest point between the ends. A segment of no length measures from its
  // single point, so such a capsule becomes a disc.
  float t = len2 > 0 ? Clamp01((wx * vx + wy * vy) / len2) : 0;
  return std::hypot(wx - vx * t, wy - vy * t);
}

void Canvas::Capsule(float ax, float ay, float bx, float by, float radius, const Rgba& c) {
  Shape(std::min(ax, bx) - radius, std::min(ay, by) - radius, std::max(ax, bx) + radius,
        std::max(ay, by) + radius, c,
        [&](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - radius; });
}

void Canvas::Polygon(const std::vector<Vec2>& p, const Rgba& c) {
  if (p.size() < 3) return;
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vec2& v : p) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  Shape(x0, y0, x1, y1, c, [&](float x, float y) {
    float d = 1e30f;
    bool inside = false;
    // j starts at the last vertex, so the closing edge is included.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      d = std::min(d, SegmentDistance(x, y, p[j].x, p[j].y, p[i].x, p[i].y));
      // Even-odd test: each edge crossed to the right of the point flips inside. The uneven
      // comparison counts a shared vertex once and skips horizontal edges, which would divide by
      // zero below.
      if (((p[i].y > y) != (p[j].y > y)) &&
          (x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x))
        inside = !inside;
    }
    return inside ? -d : d;
  });
}

// r is the middle of the band and t its full width: r = 10 and t = 4 cover 8 to 12.
void Canvas::Ring(float cx, float cy, float r, float t, const Rgba& c) {
  Shape(cx - r - t, cy - r - t, cx + r + t, cy + r + t, c,
        [&](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - t / 2; });
}

void Canvas::Glow(float cx, float cy, float r, const Rgba& c) {
  int x0 = std::max(0, int(cx - r)), x1 = std::min(w - 1, int(cx + r));
  int y0 = std::max(0, int(cy - r)), y1 = std::min(h - 1, int(cy + r));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      // The squared falloff meets zero smoothly at the radius; halfway out a quarter of the alpha
      // is left.
      if (d < 1) Blend(x, y, c, (1 - d) * (1 - d));
    }
}

void Canvas::Draw(const Canvas& src, int dx, int dy) {
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) Blend(x + dx, y + dy, src.At(x, y), 1);
}

void Canvas::ScaleAlpha(float f) {
  for (Rgba& p : px) p.a *= f;
}

static float Hash2(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / 16777215.0f;
}

float ValueNoise(float x, float y, uint32_t seed, int period) {
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - xi, fy = y - yi;
  // The second modulo brings negative cells into range: with period 4, cell -1 becomes 3.
  auto wrap = [&](int v) { return period > 0 ? ((v % period) + period) % period : v; };
  float a = Hash2(wrap(xi), wrap(yi), seed), b = Hash2(wrap(xi + 1), wrap(yi), seed);
  float c = Hash2(wrap(xi), wrap(yi + 1), seed), d = Hash2(wrap(xi + 1), wrap(yi + 1), seed);
  // Easing the fractions flattens the slope at cell borders, which hides the grid.
  float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
  return a + (b - a) * ux + (c - a) * uy + (a - b - c + d) * ux * uy;
}

float FractalNoise(float x, float y, uint32_t seed, int octaves, int period) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * ValueNoise(x, y, seed + o * 101, period);
    norm += amp;
    x *= 2;
    y *= 2;
    // The period doubles along with the coordinates, so every octave still tiles over the same
    // area.
    if (period > 0) period *= 2;
    amp *= 0.5f;
  }
  // Dividing by the summed weights, 0.875 for three octaves, keeps the result in 0..1; octaves
  // must be at least 1.
  return sum / norm;
}
