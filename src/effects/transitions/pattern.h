// Pattern: the new picture covered by a grid of tiles of an animated pattern picture, whose
// frames lie side by side in one picture (frame k at (k × cell width, 0)). The animation runs
// over the given time and its last frame stays over the new picture.
#pragma once
#include <functional>
#include <memory>

#include "effects/transitions/transition.h"

class CPatternTransition : public CTransition {
 public:
  explicit CPatternTransition(const TransitionEnv* env);
  ~CPatternTransition() override;

  // 1 started; 0 when frames < 1 (nothing changes: the new picture is shown at once). A pattern
  // picture that cannot be loaded leaves the tiles transparent.
  int Start(uint32_t durationMs, const char* patternName, int frames, int cellWidth,
            int cellHeight, CDirectDrawSurface* screenSurface, CDirectDrawSurface* after);

  // Grid size: side / cell, to the nearest whole number, halves up; 0 for a cell of 0 or less.
  static int CellCount(int side, int cell);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int CurrentFrame() const { return frame_; }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  void DrawCells(int k);

  std::unique_ptr<CDirectDrawSurface> pattern_;
  int frames_ = 1;
  int cellWidth_ = 0, cellHeight_ = 0;
  int columns_ = 0, rows_ = 0;
  int frame_ = 0;
};

