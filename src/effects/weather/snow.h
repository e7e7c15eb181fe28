// Snow: flakes from one picture ("yuki.bmp" by default), drifting with the wind, added to the
// picture with saturation as small squares that grow as they come closer.
#pragma once
#include <string>

#include "effects/weather/weather_effect.h"
#include "graphics/surface.h"

class CArchive;

class CSnowFlake : public CWeatherParticle {
 public:
  explicit CSnowFlake(CWeatherEffect& owner) : CWeatherParticle(owner, "snow") {}
  // Side of the drawn square: max(2, ⌊scale⌋ / 12).
  int Side() const;

 protected:
  void Move() override { Drift(0.0012f); }
  void Draw() override;
};

class CSnowEffect : public CWeatherEffect {
 public:
  static constexpr uint32_t kDefaultInterval = 32;

  explicit CSnowEffect(CTaskManager& appTasks)
      : CWeatherEffect(appTasks, "CSnowEffect::Frame", kDefaultInterval) {}
  // Ignored while running. The picture is read from the archive (from disk when null).
  void Start(int startCount, CDirectDrawSurface* target, const CGrayMap* weatherMask,
             float depthThreshold, const char* pictureName = "yuki.bmp");
  // Negative intervals count as 0 (a move every frame).
  void SetInterval(int ms) { interval = ms > 0 ? static_cast<uint32_t>(ms) : 0u; }
  void SetPictureArchive(CArchive* archive) { archive_ = archive; }

  CDirectDrawSurface picture;

 protected:
  CWeatherParticle* NewParticle() override { return new CSnowFlake(*this); }
  void ReleasePictures() override { picture.Release(); }

 private:
  CArchive* archive_ = nullptr;
};
