#include "effects/weather/geometry.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 2e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(WeatherGeometry, ProjectsWithTheFourHundredOverZScale) {
  struct Case {
    Vec3 view;
    bool visible;
    int x, y;
  } cases[] = {
      {{1, 1, 4}, true, 500, 200},        // scale 100
      {{0, 0, 2}, true, 400, 300},        // the centre
      {{-2, -0.5f, 8}, true, 300, 325},   // scale 50
      {{0.013f, 0, 4}, true, 401, 300},   // truncation: 401.3
      {{-0.013f, 0, 4}, true, 398, 300},  // toward zero: 398.7
      {{1, 1, -4}, false, 0, 0},          // behind the camera
      {{1, 1, 0}, false, 0, 0},           // on the camera plane
      {{1, 1, 1e-9f}, false, 0, 0},       // beyond any screen coordinate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view.x << "," << c.view.y << "," << c.view.z);
    const ScreenPoint p = Project(c.view, 800, 600);
    EXPECT_EQ(p.visible, c.visible);
    if (c.visible) {
      EXPECT_EQ(p.x, c.x);
      EXPECT_EQ(p.y, c.y);
      EXPECT_FLOAT_EQ(p.scale, 400.0f / c.view.z);
    }
  }
}

TEST(WeatherGeometry, TableSineAndCosine) {
  struct Case {
    float angle, sine, cosine;
  } cases[] = {
      {0, 0, 1}, {1.5707964f, 1, 0}, {3.1415927f, 0, -1}, {-1.5707964f, -1, 0}, {0.5f, 0.4794f, 0.8776f},
      {7.0f, 0.6570f, 0.7539f},  // more than one turn
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(TableSin(c.angle), c.sine, 2e-3f) << c.angle;
    EXPECT_NEAR(TableCos(c.angle), c.cosine, 2e-3f) << c.angle;
  }
}

// Row vectors: the translation sits in the fourth row and products apply left to right.
TEST(WeatherGeometry, RowVectorMatrices) {
  ExpectNear(TransformPoint({1, 2, 3}, Translation({10, 20, 30})), {11, 22, 33});
  const float quarter = 1.5707964f;
  ExpectNear(TransformPoint({0, 1, 0}, RotX(quarter)), {0, 0, 1});
  ExpectNear(TransformPoint({1, 0, 0}, RotY(quarter)), {0, 0, -1});
  ExpectNear(TransformPoint({1, 0, 0}, RotZ(quarter)), {0, 1, 0});
  // Translate first, then turn.
  ExpectNear(TransformPoint({0, 0, 0}, Translation({1, 0, 0}) * RotZ(quarter)), {0, 1, 0});
}

TEST(WeatherGeometry, ViewMatrixOfTheDefaultCamera) {
  const Mat4 v = ViewMatrix({0, 0, -2}, {0, 0, 0});
  ExpectNear(TransformPoint({1, 2, 3}, v), {1, 2, 5});
}

// CameraDirection 0, 90, 0: a quarter turn about the vertical axis brings the +x axis to the
// centre of the view and sends the old forward direction to the left.
TEST(WeatherGeometry, QuarterTurnAboutTheVerticalAxis) {
  const Vec3 direction{0, 90 * kDegreesToRadians, 0};
  const Mat4 v = ViewMatrix({0, 0, 0}, direction);
  const Vec3 right = TransformPoint({5, 0, 0}, v);
  ExpectNear(right, {0, 0, 5});
  const ScreenPoint p = Project(right, 800, 600);
  EXPECT_TRUE(p.visible);
  EXPECT_NEAR(p.x, 400, 1);
  EXPECT_EQ(p.y, 300);
  ExpectNear(TransformPoint({0, 0, 5}, v), {-5, 0, 0});
}

}  // namespace
