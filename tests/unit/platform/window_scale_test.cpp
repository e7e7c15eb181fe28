/*
 * Checks which whole-number picture scale is chosen for a screen. Density asks for a scale and the
 * screen size caps it: at density 300, 2560x1600 gets 2 but 1920x1200 only 1. With density 0,
 * resolution still decides, so 3840x2100 gets 2 and 1920x1050 gets 1.
 */
#include <gtest/gtest.h>

#include "platform/window_scale.h"

TEST(WindowScale, FollowsTheDensityAndFitsTheScreen) {
  struct Case {
    const char* screen;
    ScreenMetrics metrics;
    int scale;
  };
  const Case cases[] = {
      {"24-inch full HD", {1920, 1050, 92, 1080, 60}, 1},
      {"27-inch 4K", {3840, 2100, 163, 2160, 60}, 2},
      {"15-inch 4K laptop", {3840, 2100, 282, 2160, 60}, 3},
      {"27-inch 5K", {5120, 2820, 218, 2880, 60}, 2},
      {"4K without a density", {3840, 2100, 0, 2160, 60}, 2},
      {"4K that says 96 dpi", {3840, 2100, 96, 2160, 60}, 2},
      {"27-inch 1440p", {2560, 1400, 109, 1440, 60}, 1},
      {"full HD without a density", {1920, 1050, 0, 1080, 60}, 1},
      {"a bogus density", {1920, 1050, 4000, 1080, 60}, 1},
      {"dense but small: as large as fits", {1920, 1200, 300, 1200, 60}, 1},
      {"dense, fits twice only", {2560, 1600, 300, 1600, 60}, 2},
      {"a tiny screen", {640, 480, 96, 480, 60}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(InitialPictureScale(c.metrics), c.scale) << c.screen;
}
