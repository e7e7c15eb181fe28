// A small floating-point RGBA canvas with anti-aliased shapes, enough to draw the demo game's
// scenery, figures and window parts. Colours are straight (not premultiplied) in 0..1.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

inline Rgba Hex(uint32_t rgb, float a = 1.0f) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
inline Rgba Mix(const Rgba& x, const Rgba& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Rgba WithAlpha(Rgba c, float a) {
  c.a = a;
  return c;
}
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float SmoothStep(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

struct Vec2 {
  float x, y;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});
  int Width() const { return w; }
  int Height() const { return h; }
  Rgba& At(int x, int y) { return px[size_t(y) * w + x]; }
  const Rgba& At(int x, int y) const { return px[size_t(y) * w + x]; }

  // Source-over of one colour with an extra coverage factor.
  void Blend(int x, int y, const Rgba& c, float coverage);
  // Writes the colour as it stands (used for masks and cut-outs).
  void Set(int x, int y, const Rgba& c) { At(x, y) = c; }

  void VerticalGradient(int y0, int y1, const std::vector<Rgba>& stops);
  void FillRect(float x0, float y0, float x1, float y1, const Rgba& c);

  // Anti-aliased shapes: coverage comes from the signed distance to the outline.
  void Circle(float cx, float cy, float r, const Rgba& c);
  void Ellipse(float cx, float cy, float rx, float ry, const Rgba& c);
  void RoundRect(float x0, float y0, float x1, float y1, float radius, const Rgba& c);
  void Capsule(float ax, float ay, float bx, float by, float radius, const Rgba& c);
  void Polygon(const std::vector<Vec2>& pts, const Rgba& c);
  void Ring(float cx, float cy, float r, float thickness, const Rgba& c);
  // A soft round glow: alpha falls off from the centre to the radius.
  void Glow(float cx, float cy, float r, const Rgba& c);

  // Draws another canvas over this one at (dx, dy).
  void Draw(const Canvas& src, int dx, int dy);
  // Multiplies every pixel's alpha (for cut-outs of whole shapes).
  void ScaleAlpha(float f);

  std::vector<Rgba> px;

 private:
  template <class Sdf>
  void Shape(float x0, float y0, float x1, float y1, const Rgba& c, Sdf sdf);
  int w, h;
};

// Deterministic pseudo-random numbers for textures, stars and noise (never time-seeded).
class Random {
 public:
  explicit Random(uint32_t seed) : s(seed ? seed : 1) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  float Unit() { return (Next() >> 8) / 16777216.0f; }
  float Range(float a, float b) { return a + (b - a) * Unit(); }

 private:
  uint32_t s;
};

// Smooth value noise in 0..1, tileable when period > 0.
float ValueNoise(float x, float y, uint32_t seed, int period = 0);
float FractalNoise(float x, float y, uint32_t seed, int octaves, int period = 0);
