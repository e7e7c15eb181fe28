// Falling leaves or petals: animated sprite cells from nine sheets (three kinds with three
// sheets each), spinning as they drift, moved every frame.
#pragma once
#include "effects/weather/weather_effect.h"
#include "graphics/surface.h"

class CArchive;

struct LeafCellLayout {
  int cellWidth, cellHeight, cells, ticksPerCell;
};
// The layout of sprite sheet type 0 … 8.
const LeafCellLayout& LeafLayout(int type);

class CFallingObject : public CWeatherParticle {
 public:
  // type = 3 × kind + (rand % 3).
  CFallingObject(CWeatherEffect& owner, int leafKind);

  int type = 0;
  int cell = 0;
  int tick = 0;
  int spin = 0;   // angle steps per move
  int angle = 0;  // 0 … 1023
  // ⌊size × 1024 / cell width⌋ with size = ⌊scale⌋ / 12, or 2 when that is 0.
  int SpriteScale() const;

 protected:
  void Move() override;
  void Draw() override;
};

class CLeafEffect : public CWeatherEffect {
 public:
  static constexpr int kSheets = 9;
  static const char* const kSheetNames[kSheets];

  explicit CLeafEffect(CTaskManager& appTasks)
      : CWeatherEffect(appTasks, "CLeafEffect::Frame", 0) {}
  // Ignored while running. kind 0 sakura, 1 midoriha, 2 chaha (others are taken as the nearest).
  void Start(int startCount, CDirectDrawSurface* target, const CGrayMap* weatherMask,
             float depthThreshold, int leafKind);
  void SetPictureArchive(CArchive* archive) { archive_ = archive; }
  int Kind() const { return kind_; }

  CDirectDrawSurface sheets[kSheets];

 protected:
  CWeatherParticle* NewParticle() override { return new CFallingObject(*this, kind_); }
  void ReleasePictures() override;

 private:
  CArchive* archive_ = nullptr;
  int kind_ = 0;
};
