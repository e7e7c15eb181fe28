// The small 3-D geometry of the weather: row vectors, 4 × 4 row-major matrices applied as
// p′ = p × M (translation in the fourth row), rotations from the float sine table, the camera's
// view matrix and the fixed perspective with its 400 / z scale.
#pragma once
#include <cstdint>

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Mat4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

Mat4 operator*(const Mat4& a, const Mat4& b);
// The point (x, y, z, 1) × m.
Vec3 TransformPoint(const Vec3& p, const Mat4& m);

// Sine and cosine of an angle in radians through the 4096-step float sine table.
float TableSin(float angle);
float TableCos(float angle);
// The float sine table in use (the effect tables' when built, an identical copy otherwise).
const float* WeatherSineTable();

Mat4 Translation(const Vec3& t);
Mat4 RotX(float a);
Mat4 RotY(float b);
Mat4 RotZ(float c);
// T(−position) × Ry(−b) × Rx(−a) × Rz(−c) for direction angles (a, b, c).
Mat4 ViewMatrix(const Vec3& position, const Vec3& direction);

struct ScreenPoint {
  int x = 0, y = 0;
  float scale = 0;       // 400 / z
  bool visible = false;  // false behind the camera (negative scale) or absurdly close
};
// The screen point of a view-space point on a width × height picture.
ScreenPoint Project(const Vec3& view, int width, int height);

// The engine's random numbers mapped to −1 … +1: (rand − 16383) × 0.00006103888.
float RandomUnit();

constexpr float kDegreesToRadians = 0.017453292519943295f;
