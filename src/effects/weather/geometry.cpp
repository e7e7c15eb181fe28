/*
 * Builds the matrices, table sines and perspective that carry a particle's local point to a pixel.
 * Points are row vectors, so in a product the left matrix acts first; ViewMatrix relies on this to
 * bring the camera to the origin before turning the world against its angles. Project then divides
 * by depth and marks whether the result can be used.
 */
#include "effects/weather/geometry.h"

#include <cmath>

#include "effects/effect_tables.h"
#include "base/engine_random.h"

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

Vec3 TransformPoint(const Vec3& p, const Mat4& m) {
  return Vec3{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
              p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
              p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

const float* WeatherSineTable() {
  const CEffectTables& tables = GetEffectTables();
  if (const float* table = tables.FloatSine()) return table;
  static const float* own = [] {
    static float table[CEffectTables::kFloatSineCount];
    for (int i = 0; i < CEffectTables::kFloatSineCount; ++i) table[i] = CEffectTables::FloatSineEntry(i);
    return table;
  }();
  return own;
}

namespace {
int TableIndex(float angle) {
  // Angles far outside a few turns cannot come from the scripts' whole degrees; keep the
  // conversion defined for them anyway.
  const double steps = static_cast<double>(angle) * 651.898782528094;
  // The negated comparison also sends NaN to index 0, and 2.0e9 stays below the largest int, so
  // the cast below is defined.
  if (!(std::fabs(steps) < 2.0e9)) return 0;
  // The mask wraps whole turns and negative angles into 0 … 4095: −90° gives −1024, which becomes
  // 3072.
  return static_cast<int>(steps) & 4095;
}
}  // namespace

float TableSin(float angle) { return WeatherSineTable()[TableIndex(angle)]; }
// Cosine is sine a quarter turn on, so the index reaches 4095 + 1024 = 5119 and the table needs at
// least 5120 entries.
float TableCos(float angle) { return WeatherSineTable()[TableIndex(angle) + 1024]; }

Mat4 Translation(const Vec3& t) {
  Mat4 r;
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

Mat4 RotX(float a) {
  const float s = TableSin(a), c = TableCos(a);
  Mat4 r;
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

Mat4 RotY(float b) {
  const float s = TableSin(b), c = TableCos(b);
  Mat4 r;
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

Mat4 RotZ(float c) {
  const float s = TableSin(c), co = TableCos(c);
  Mat4 r;
  r.m[0][0] = co;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = co;
  return r;
}

Mat4 ViewMatrix(const Vec3& position, const Vec3& direction) {
  return Translation(Vec3{-position.x, -position.y, -position.z}) * RotY(-direction.y) *
         RotX(-direction.x) * RotZ(-direction.z);
}

// A point on the camera plane would give an infinite scale, and one very close to it
// coordinates beyond any integer; both are treated as out of view.
ScreenPoint Project(const Vec3& view, int width, int height) {
  ScreenPoint p;
  p.scale = 400.0f / view.z;
  if (!(p.scale >= 0) || p.scale > 1.0e6f) return p;
  // On an 800 × 600 picture the view point (1, 1, 2) has scale 200 and lands at column 600, row
  // 100; y is subtracted because rows count downward.
  const float col = p.scale * view.x + static_cast<float>(width / 2);
  const float row = static_cast<float>(height / 2) - p.scale * view.y;
  if (!(std::fabs(col) < 1.0e8f) || !(std::fabs(row) < 1.0e8f)) return p;
  p.x = static_cast<int>(col);
  p.y = static_cast<int>(row);
  p.visible = true;
  return p;
}

// A draw of 16383 gives 0 and 32767 about 1.00006, so a result can pass 1 slightly.
float RandomUnit() { return static_cast<float>(EngineRandom() - 16383) * 0.00006103888f; }
