// The transitions driven by a grey mask picture: every frame builds a screen-size mask and
// blends the old and the new picture through it (0 keeps the old, 255 gives the new).
//   AlphaC       the mask picture zoomed (and optionally spun) about the screen centre
//   ImageCross   a two-stage fade through the mask's grey levels (512 levels)
//   ImageBlind   bright mask pixels switch first; the mask only ever rises
//   ImageCross2  the mask picture slides across as the soft edge of a wipe
#pragma once
#include <cstdint>

#include "resources/gray_map.h"
#include "effects/transitions/transition.h"

// AlphaC's frame mask: 0, with the picture turned by angle and scaled by scale / 1024 about
// its centre point (half its size, rounded down) on the mask's centre; the grey map's
// transformed draw onto a cleared mask, each row cut once to the pixels the picture covers.
void DrawZoomedMask(CGrayMap& mask, const CGrayMap& picture, int angle, float scale);

// The base of the four: the frame mask of screen size and the mask picture.
class CMaskTransition : public CTransition {
 public:
  using CTransition::CTransition;

 protected:
  // Loads the mask picture and makes the frame mask (zeroed) for the screen; false when the
  // frame mask cannot be had.
  bool Prepare(CDirectDrawSurface* screenSurface, const char* maskName);
  void BlendThroughMask(CDirectDrawSurface* first, CDirectDrawSurface* second);
  void DrawEnd() override;
  // The mask picture's value at a screen pixel (0 outside the picture).
  uint8_t PictureAt(int x, int y) const {
    return (x < picture_.width && y < picture_.height) ? picture_.At(x, y) : 0;
  }

  CGrayMap picture_;
  CGrayMap mask_;
};

class CAlphaCTransition : public CMaskTransition {
 public:
  explicit CAlphaCTransition(const TransitionEnv* env);
  // Scales: 1024 shows the mask picture at its own size. 1 started; 0 when the scales are equal
  // (the new picture is shown at once).
  int Start(uint32_t durationMs, const char* maskName, int startScale, int endScale, bool spin,
            CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
            CDirectDrawSurface* after);
  float CurrentScale() const { return scale_; }

 protected:
  bool DrawStep(uint32_t now) override;

 private:
  float startScale_ = 0, endScale_ = 0, scale_ = 0;
  bool growing_ = true;
  bool spin_ = false;
  CDirectDrawSurface* first_ = nullptr;
  CDirectDrawSurface* second_ = nullptr;
};

class CImageCrossTransition : public CMaskTransition {
 public:
  explicit CImageCrossTransition(const TransitionEnv* env);
  int Start(uint32_t durationMs, const char* maskName, CDirectDrawSurface* screenSurface,
            CDirectDrawSurface* before, CDirectDrawSurface* after);
  // The mask value for a mask-picture value m at level L (0 … 511), by the scalar or by the
  // vector formulas.
  static uint8_t MaskValue(int m, int level, bool vector);

 protected:
  bool DrawStep(uint32_t now) override;
};

class CImageBlindTransition : public CMaskTransition {
 public:
  explicit CImageBlindTransition(const TransitionEnv* env);
  int Start(uint32_t durationMs, const char* maskName, bool softEdge,
            CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
            CDirectDrawSurface* after);
  const CGrayMap& Mask() const { return mask_; }

 protected:
  bool DrawStep(uint32_t now) override;

 private:
  bool softEdge_ = false;
};

class CImageCross2Transition : public CMaskTransition {
 public:
  enum Direction { kFromLeft = 0, kFromTop = 1, kFromRight = 2, kFromBottom = 3 };
  explicit CImageCross2Transition(const TransitionEnv* env);
  // "right", "top", "bottom"; anything else comes from the left.
  static int DirectionOf(const char* word);
  // 0 (nothing starts, the new picture is shown) for a direction outside 0 … 3.
  int Start(uint32_t durationMs, const char* edgeName, int direction,
            CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
            CDirectDrawSurface* after);
  const CGrayMap& Mask() const { return mask_; }
  int Travel() const { return travel_; }

 protected:
  bool DrawStep(uint32_t now) override;

 private:
  void BuildMask(int p);

  int direction_ = 0;
  int travel_ = 1;
};
