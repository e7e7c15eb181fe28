// Waip and Blind: the screen is cut into 16-line strips (rows, or columns for direction "x");
// a front of bands moves across, and the sixteen strips behind the front open step by step,
// line by line (hard edge) or as a gradient from level 15 to 255 (soft edge).
#pragma once
#include <memory>

#include "effects/transitions/transition.h"

class CWipeTransition : public CTransition {
 public:
  static constexpr int kStripLines = 16;

  explicit CWipeTransition(const TransitionEnv* env);
  ~CWipeTransition() override;

  // hardEdge selects Waip. columns: strips are 16-pixel columns moving left to right; else
  // 16-pixel rows moving down. 1 started; 0 when the work surface cannot be made (the new
  // picture is then shown at once).
  int Start(CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
            CDirectDrawSurface* after, bool columns, bool hardEdge, uint32_t durationMs);

  // The band count N = (S + 256) / 16 for a side of S pixels.
  static int BandCount(int side) { return (side + 256) / kStripLines; }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  void DrawStrip(int position, int k);

  std::unique_ptr<CDirectDrawSurface> work_;
  bool columns_ = false;
  bool hardEdge_ = true;
  int side_ = 0;
  int bands_ = 1;
  int last_ = 0;
};
