/*
 * Draws each flake as a square scaled from the one picture its effect loads, through the mask
 * where that applies.
 */
#include "effects/weather/snow.h"

#include <algorithm>

// Scale 200 gives 200 / 12 = 16 pixels; distant flakes stay at 2.
int CSnowFlake::Side() const { return std::max(2, static_cast<int>(screen.scale) / 12); }

void CSnowFlake::Draw() {
  CDirectDrawSurface* target = owner_.backBuffer;
  CSnowEffect& snow = static_cast<CSnowEffect&>(owner_);
  if (!visible || !target || !snow.picture.HasPixels()) return;
  const int side = Side();
  target->BltScaledAdd(screen.x, screen.y, side, side, &snow.picture,
                       owner_.MaskFor(position.z));
}

void CSnowEffect::Start(int startCount, CDirectDrawSurface* target, const CGrayMap* weatherMask,
                        float depthThreshold, const char* pictureName) {
  // Checked before the release, since the flakes of a running effect still draw from this picture.
  if (running) return;
  picture.Release();
  picture.Load(pictureName && pictureName[0] ? pictureName : "yuki.bmp", archive_);
  StartCommon(startCount, target, weatherMask, depthThreshold);
}
