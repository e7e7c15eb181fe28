#include "platform/window_scale.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kPictureWidth = 800, kPictureHeight = 600;
constexpr double kBaseDensity = 96;
// Densities outside this are reports that cannot be true (a projector, a broken EDID).
constexpr double kPlausibleDensityMin = 50, kPlausibleDensityMax = 1000;
}  // namespace

int InitialPictureScale(const ScreenMetrics& screen) {
  // Many screens report 96 whatever they are, so a screen of many pixels counts as dense too.
  int wanted = screen.screenHeight / 1080;
  if (screen.devicePixelsPerInch >= kPlausibleDensityMin && screen.devicePixelsPerInch <= kPlausibleDensityMax)
    wanted = std::max(wanted, static_cast<int>(std::lround(screen.devicePixelsPerInch / kBaseDensity)));
  int scale = std::max(1, wanted);
  while (scale > 1 && (kPictureWidth * scale > screen.availableWidth ||
                       kPictureHeight * scale + screen.decorationHeight > screen.availableHeight))
    --scale;
  return scale;
}
