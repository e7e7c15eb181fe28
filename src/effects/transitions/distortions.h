// The transitions that move pixels: Raster (rows shifted along a sine wave), Water (rings
// rippling from the centre; also the Water screen effect), Whirl (the old picture twisted while
// fading to the new) and Zoom / ZoomR (the new picture zooming, ZoomR also spinning).
// Their tables are built when the object is made, for the screen size given then; a screen of
// another size rebuilds them at its first start.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/transitions/transition.h"

class CRasterTransition : public CTransition {
 public:
  explicit CRasterTransition(const TransitionEnv* env);
  ~CRasterTransition() override;
  // 1 started; 0 when the work surface cannot be made (the new picture is shown at once).
  int Start(uint32_t durationMs, CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
            CDirectDrawSurface* after);

  // trunc(a × sin(j × 0.0245436728)), the multiplier in single precision.
  int Wave(int amplitude, int j) const { return wave_[static_cast<size_t>(amplitude & 255) * 256 + (j & 255)]; }
  int Phase() const { return phase_; }
  // Every row of dst = the row of src turned around horizontally by k pixels (k > 0: right).
  static void ShiftRows(CDirectDrawSurface* dst, CDirectDrawSurface* src, const int* shifts);

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  std::vector<int16_t> wave_;
  std::vector<int> shifts_;
  std::unique_ptr<CDirectDrawSurface> work_;
  CDirectDrawSurface* source_ = nullptr;
  int phase_ = 0;  // 0 distort, 2 cross-fade, 1 settle
};

class CWaterTransition : public CTransition {
 public:
  CWaterTransition(const TransitionEnv* env, int width = 800, int height = 600);
  ~CWaterTransition() override;

  // The transition: old → new while rippling (strongest half way). 1 started, 0 not.
  int Start(uint32_t durationMs, CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
            CDirectDrawSurface* after);
  // The screen effect: the source rippled with a fixed amplitude (0 … 255) until the time is
  // up; the last frame stays on screen.
  int StartEffect(uint32_t durationMs, int amplitude, CDirectDrawSurface* screenSurface,
                  CDirectDrawSurface* source);

  // One rippled frame: every 2 × 2 block of dst from src, shifted sideways.
  void Ripple(CDirectDrawSurface* dst, CDirectDrawSurface* src, int amplitude, int wave) const;
  int Distance(int x, int y) const { return dist_[static_cast<size_t>(y) * width_ + x]; }
  int Sine(int i) const { return sine_[i & 1023]; }
  int Shift(int s, int a) const { return shift_[static_cast<size_t>(s) * 256 + a]; }
  bool EffectMode() const { return effect_; }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  void BuildTables(int width, int height);

  int width_ = 0, height_ = 0;
  std::vector<int> dist_, sine_, shift_;
  std::unique_ptr<CDirectDrawSurface> work_;
  bool effect_ = false;
  int amplitude_ = 0;
};

class CWhirlTransition : public CTransition {
 public:
  CWhirlTransition(const TransitionEnv* env, int width = 800, int height = 600);
  ~CWhirlTransition() override;
  int Start(uint32_t durationMs, CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
            CDirectDrawSurface* after);
  // trunc(√((W/2 − x)² + (y − H/2)²)).
  int Distance(int x, int y) const;
  // Where block (x, y) takes its pixels from at twist b (before the wrap into the screen).
  void SourceOf(int x, int y, uint32_t b, int& u, int& v) const;

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  void BuildTables(int width, int height);
  // A frame is twisted and blended in bands of kBandRows pixel rows.
  static constexpr int kBandRows = 32;
  void TwistBand(int y0, int y1, uint32_t b);

  int width_ = 0, height_ = 0, blocksX_ = 0;
  std::vector<uint16_t> blockDistance_;  // Distance of each block's top-left pixel
  std::vector<int> sine_, cosine_;
  std::vector<uint32_t> sineCosine_;
  std::vector<int> sourceX_, sourceY_;  // scratch: one block row's source positions
  std::unique_ptr<CDirectDrawSurface> work_;
};

class CZoomTransition : public CTransition {
 public:
  // rotating selects ZoomR.
  CZoomTransition(const TransitionEnv* env, bool rotating);
  ~CZoomTransition() override;
  // Scales: 1024 is the picture's own size. 1 started; 0 when the scales are equal or the work
  // surface cannot be made (the new picture is shown at once).
  int Start(int startScale, int endScale, uint32_t durationMs, CDirectDrawSurface* screenSurface,
            CDirectDrawSurface* before, CDirectDrawSurface* after);
  float CurrentScale() const { return scale_; }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;
  void OnSkipAccepted() override;

 private:
  void DrawScaled(float scale, int angle);

  bool rotating_;
  float startScale_ = 0, endScale_ = 0, scale_ = 0;
  bool growing_ = true;
  bool endDrawn_ = false;
  std::unique_ptr<CDirectDrawSurface> work_;
};
