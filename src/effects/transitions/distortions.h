// The transitions that move pixels: Raster (rows shifted along a sine wave), Water (rings
// rippling from the centre; also the Water screen effect), Whirl (the old picture twisted while
// fading to the new) and Zoom / ZoomR (the new picture zooming, ZoomR also spinning).
// Water and Whirl make their distance tables when a run starts and give them back when it
// ends; the small tables are made with the objects.
#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/transitions/block_distances.h"
#include "effects/transitions/transition.h"

class CRasterTransition : public CTransition {
 public:
  explicit CRasterTransition(const TransitionEnv* env);
  ~CRasterTransition() override;
  // 1 started; 0 when the work surface cannot be made (the new picture is shown at once).
  int Start(uint32_t durationMs, CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
            CDirectDrawSurface* after);

  // trunc(a × sin(j × 0.0245436728)), the multiplier in single precision.
  int Wave(int amplitude, int j) const {
    return static_cast<int16_t>(std::trunc((amplitude & 255) * waveSine_[j & 255]));
  }
  int Phase() const { return phase_; }
  // Every row of dst = the row of src turned around horizontally by k pixels (k > 0: right).
  static void ShiftRows(CDirectDrawSurface* dst, CDirectDrawSurface* src, const int* shifts);

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  // The cross-fade phase is blended in bands of kBandRows pixel rows.
  static constexpr int kBandRows = 32;
  std::vector<double> waveSine_;  // sin(j × 0.0245436728), j = 0 … 255
  std::vector<int> shifts_;
  std::unique_ptr<CDirectDrawSurface> work_;  // one band (kBandRows rows)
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

  // One rippled frame: every 2 × 2 block of dst from src, shifted sideways (while a run has the
  // distance table; nothing otherwise).
  void Ripple(CDirectDrawSurface* dst, CDirectDrawSurface* src, int amplitude, int wave) const;
  // The ring phase of a pixel: trunc(√((W/2 − x)² + (y − H/2)²) / 2) × 32.
  int Distance(int x, int y) const { return CBlockDistances::Of(width_, height_, x, y) / 2 * 32; }
  int Sine(int i) const { return sine_[i & 1023]; }
  // How far a block moves sideways for a sine value s (0 … 254) at amplitude a (0 … 255).
  static int Shift(int s, int a) { return a * (s - 128) / 255; }
  bool EffectMode() const { return effect_; }
  // Whether the distance table is held (during a run only).
  bool HoldsTables() const { return distances_.MadeFor(width_, height_); }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  // A transition frame is blended and rippled in bands of kBandRows pixel rows (even).
  static constexpr int kBandRows = 32;
  void RippleRows(CDirectDrawSurface* dst, const CDirectDrawSurface* src, int srcTop, int y0, int y1,
                  int amplitude, int wave) const;

  int width_ = 0, height_ = 0;
  CBlockDistances distances_;
  std::vector<int> sine_;
  std::unique_ptr<CDirectDrawSurface> work_;  // one band (kBandRows rows)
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
  // Whether the distance table is held (during a run only).
  bool HoldsTables() const { return distances_.MadeFor(width_, height_); }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  // A frame is twisted and blended in bands of kBandRows pixel rows.
  static constexpr int kBandRows = 32;
  void TwistBand(int y0, int y1, uint32_t b);

  int width_ = 0, height_ = 0;
  CBlockDistances distances_;
  std::vector<int> sine_, cosine_;
  std::vector<uint32_t> sineCosine_;
  std::vector<int> sourceX_, sourceY_;  // scratch: one block row's source positions
  std::unique_ptr<CDirectDrawSurface> work_;  // one band (kBandRows rows)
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
