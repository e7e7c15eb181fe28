/*
 * Covers the new picture with a grid of tiles cut from one strip of animation frames and moves
 * along the strip as time passes. Start loads the strip, sizes the grid and sets the timing;
 * DrawStep turns the elapsed steps into a frame number and DrawCells paints it. DrawEnd paints the
 * last frame before dropping the strip, so a skipped run ends with the same picture.
 */
#include "effects/transitions/pattern.h"

#include <algorithm>
#include <climits>

#include "effects/transitions/fades.h"
#include "graphics/surface.h"

CPatternTransition::CPatternTransition(const TransitionEnv* env)
    : CTransition("CPatternTransition", env) {}

CPatternTransition::~CPatternTransition() = default;

// Adding half a cell before dividing rounds to the nearest count: side 650 with cell 100 gives
// 1400 / 200 = 7, and DrawCells then cuts the last column to 50 pixels.
int CPatternTransition::CellCount(int side, int cell) {
  if (cell <= 0 || side <= 0) return 0;
  return static_cast<int>((2 * static_cast<int64_t>(side) + cell) / (2 * static_cast<int64_t>(cell)));
}

int CPatternTransition::Start(uint32_t durationMs, const char* patternName, int frames,
                              int cellWidth, int cellHeight, CDirectDrawSurface* screenSurface,
                              CDirectDrawSurface* after) {
  if (frames < 1 || !screenSurface) {
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  pattern_ = std::make_unique<CDirectDrawSurface>();
  if (!env_ || !patternName ||
      !env_->LoadPicture(patternName, screenSurface->FormatCode(), *pattern_))
    pattern_.reset();
  frames_ = frames;
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
  columns_ = CellCount(screenSurface->Width(), cellWidth);
  rows_ = CellCount(screenSurface->Height(), cellHeight);
  frame_ = 0;
  Begin(screenSurface, nullptr, after, durationMs);
  SetTiming(StepTiming::ForUnits(duration, frames_));
  return 1;
}

void CPatternTransition::DrawCells(int k) {
  if (!screen) return;
  const int w = screen->Width(), h = screen->Height();
  // Multiplied in 64 bits so that an offset beyond the int range can be detected; such a frame
  // draws no tile.
  const int64_t frameX = static_cast<int64_t>(k) * cellWidth_;
  const bool tile = pattern_ && frameX <= INT_MAX;
  for (int r = 0; r < rows_; ++r) {
    const int y = r * cellHeight_;
    if (y >= h) break;
    const int ch = std::min(cellHeight_, h - y);
    for (int c = 0; c < columns_; ++c) {
      const int x = c * cellWidth_;
      if (x >= w) break;
      const int cw = std::min(cellWidth_, w - x);
      // The new picture goes down first, so that the previous frame's tile does not remain under
      // this one.
      if (newPicture) screen->Blt(x, y, cw, ch, newPicture, x, y, 0);
      if (tile) screen->Blt(x, y, cw, ch, pattern_.get(), static_cast<int>(frameX), 0, 2);
    }
  }
}

bool CPatternTransition::DrawStep(uint32_t now) {
  const int64_t steps = StepsAt(now);
  if (steps == 0) {
    CopyWholeSurface(screen, newPicture);
    return false;
  }
  frame_ = static_cast<int>(Timing().Progress(steps, frames_ - 1));
  DrawCells(frame_);
  return frame_ == frames_ - 1;
}

void CPatternTransition::DrawEnd() {
  frame_ = frames_ - 1;
  DrawCells(frame_);
  pattern_.reset();
}
