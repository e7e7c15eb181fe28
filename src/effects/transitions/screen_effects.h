// The screen effects of the Effect command: short animations of the picture on screen that do
// not change the scene. They share the transition machinery (task, skip, completion link); the
// Water effect is run by the Water transition's object (CWaterTransition::StartEffect).
// Unless said otherwise the last frame stays on screen until the scene is repainted.
#pragma once
#include <cstdint>
#include <memory>

#include "effects/transitions/transition.h"
#include "resources/dib.h"

class BlurImage;

// Rotate: one full turn of the source (the other way round for "WatchR"); ends unturned.
class CRotateEffect : public CTransition {
 public:
  explicit CRotateEffect(const TransitionEnv* env);
  ~CRotateEffect() override;
  int Start(uint32_t durationMs, bool counterClockwise, CDirectDrawSurface* screenSurface,
            CDirectDrawSurface* source);
  int CurrentAngle() const { return angle_; }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  std::unique_ptr<CDirectDrawSurface> work_;
  bool counter_ = false;
  int angle_ = 0;
};

// Shake: 17 steps of at least 45 ms with shrinking offsets, repeated; ends unshifted.
class CShakeEffect : public CTransition {
 public:
  enum Axis { kBoth = 0, kX = 1, kY = 2 };
  static constexpr int kStepMs = 45;
  static constexpr int kSteps = 16;
  static int Amplitude(int step);

  explicit CShakeEffect(const TransitionEnv* env);
  // repeats below 1 count as 1.
  int Start(int axis, int repeats, CDirectDrawSurface* screenSurface, CDirectDrawSurface* source);
  int Step() const { return step_; }
  int RepeatsLeft() const { return repeatsLeft_; }
  // The offset drawn in the last frame.
  int OffsetX() const { return offsetX_; }
  int OffsetY() const { return offsetY_; }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override {}

 private:
  int NextSign();

  int axis_ = kBoth;
  int step_ = 0;
  int repeatsLeft_ = 1;
  uint32_t lastStep_ = 0;
  uint32_t random_ = 1;
  int offsetX_ = 0, offsetY_ = 0;
};

// Blur: the source zoomed (optionally spinning) from one scale to another, each frame mixed
// into the previous one with a weight, leaving trails. Works on images with 8-bit channels
// (BlurImage).
class CBlurEffect : public CTransition {
 public:
  explicit CBlurEffect(const TransitionEnv* env);
  ~CBlurEffect() override;
  // 1 started; 0 when the scales are equal or the images cannot be made.
  int Start(bool spin, int startScale, int endScale, int weight, uint32_t durationMs,
            CDirectDrawSurface* screenSurface, CDirectDrawSurface* source);
  float CurrentScale() const { return scale_; }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  void Release();

  std::unique_ptr<BlurImage> a_, b_, c_, d_;
  bool spin_ = false;
  float startScale_ = 0, endScale_ = 0, scale_ = 0;
  bool growing_ = true;
  int weight_ = 0;
  int toggle_ = 0;
};

// Blur2: the picture smeared sideways or downwards by up to a tenth of the screen.
class CBlur2Effect : public CTransition {
 public:
  explicit CBlur2Effect(const TransitionEnv* env);
  ~CBlur2Effect() override;
  // timeBase below 1 counts as 1 (10 ms per unit). 1 started; 0 when the images cannot be made.
  int Start(bool sideways, int weight, int timeBase, CDirectDrawSurface* screenSurface,
            CDirectDrawSurface* source);
  int Reach() const { return reach_; }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  void Release();

  std::unique_ptr<BlurImage> p_[3];
  bool sideways_ = true;
  int weight_ = 0;
  int side_ = 1;
  int reach_ = 0;
  int phase_ = 0;
};

// 24-bit helpers shared by the two blurs.
// out = a × (256 − w) / 256 + c × w / 256 per byte, over the (w × h) areas at the given corners.
void MixDib(CDIB& out, int ox, int oy, const CDIB& a, int ax, int ay, const CDIB& c, int cx, int cy,
            int width, int height, int weight);
// dst = src turned by angle (0 … 1023) and scaled by scale / 1024 about both centres;
// pixels that map outside src keep their value.
void RotateDib(CDIB& dst, const CDIB& src, int angle, float scale);
