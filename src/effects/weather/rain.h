// Rain: streaks between two points of each drop, moved every 64 ms, drawn every frame as a line
// pulled a quarter of the way toward white.
#pragma once
#include "effects/weather/weather_effect.h"

class CRainEffect;

class CRainDrop : public CWeatherParticle {
 public:
  explicit CRainDrop(CWeatherEffect& owner) : CWeatherParticle(owner, "rain") {}
  void Spawn() override;

  float length = 1.4f;  // 1.4 … 2.4
  ScreenPoint bottom;   // the lower end's screen point (screen is the upper end)

 protected:
  void Move() override;
  void Draw() override;
};

class CRainEffect : public CWeatherEffect {
 public:
  static constexpr uint32_t kMoveInterval = 64;
  static constexpr int kIntensity = 64;

  explicit CRainEffect(CTaskManager& appTasks)
      : CWeatherEffect(appTasks, "CRainEffect::Frame", kMoveInterval) {}
  // Ignored while running.
  void Start(int startCount, CDirectDrawSurface* target, const CGrayMap* weatherMask,
             float depthThreshold) {
    StartCommon(startCount, target, weatherMask, depthThreshold);
  }

 protected:
  CWeatherParticle* NewParticle() override { return new CRainDrop(*this); }
};
