/*
 * Drops fall straight down at a fixed step, untouched by wind, and each move projects both ends of
 * the streak for the frames drawn until the next one.
 */
#include "effects/weather/rain.h"

#include "graphics/surface.h"
#include "base/engine_random.h"

void CRainDrop::Spawn() {
  CWeatherParticle::Spawn();
  length = static_cast<float>(EngineRandom()) / 32767.0f + 1.4f;
}

// Projects first and falls afterwards. At y −3 a length of 2.4 would reach −5.4, so it is cut to
// 2.
void CRainDrop::Move() {
  // A streak never reaches below the floor.
  if (position.y - length < CWeatherEffect::kFloor) length = position.y - CWeatherEffect::kFloor;
  const ScreenPoint top = ProjectLocal(Vec3{0.0f, 0.0f, 0.1f});
  const ScreenPoint low = ProjectLocal(Vec3{0.0f, -length, 0.1f});
  if (top.visible && low.visible) {
    screen = top;
    bottom = low;
    visible = 1;
  } else {
    visible = 0;
  }
  position.y -= 1.6f;
  // Spawn picks a new length and clears visible, so the drop stays hidden until its next move.
  if (position.y < CWeatherEffect::kFloor) Spawn();
}

void CRainDrop::Draw() {
  CDirectDrawSurface* target = owner_.backBuffer;
  if (!visible || !target) return;
  if (const CGrayMap* m = owner_.MaskFor(position.z))
    target->DrawLineMasked(screen.x, screen.y, bottom.x, bottom.y, CRainEffect::kIntensity, m);
  else
    target->DrawLine(screen.x, screen.y, bottom.x, bottom.y, CRainEffect::kIntensity);
}
