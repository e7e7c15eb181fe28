// The character-by-character reveal of a page: the whole page is drawn once into a hidden
// surface, and each revealed cell's rectangle (two pixels larger to the right and down, so
// that the shadow comes along) is copied, colour and alpha, into the visible text layer.
#pragma once
#include <cstdint>
#include <vector>

#include "state/message_window_group.h"

class CDirectDrawSurface;

class CPageReveal {
 public:
  // Cells before firstCell count as shown, the others wait; speedMs = text-speed option × 20
  // (0 shows the whole page at the first step).
  void Start(const MessagePage& page, int firstCell, int speedMs, uint32_t now);
  // One frame: starts (and at once shows) the next waiting cell, the first one at the first
  // step and each further one when more than the speed has passed since the last start.
  // 1 when every cell has been shown, else 0.
  int Step(const MessagePage& page, CDirectDrawSurface* hidden, CDirectDrawSurface* visible, uint32_t now);
  // Shows every remaining cell at once. 1.
  int Finish(const MessagePage& page, CDirectDrawSurface* hidden, CDirectDrawSurface* visible);
  bool Done() const { return next_ >= count_; }
  int NextCell() const { return next_; }

 private:
  void Reveal(const MessagePage& page, int cell, CDirectDrawSurface* hidden, CDirectDrawSurface* visible);

  int count_ = 0;      // cells of the page at the start
  int next_ = 0;       // the next waiting cell
  bool first_ = true;  // nothing started since Start
  int speed_ = 0;
  uint32_t lastStart_ = 0;
  std::vector<int> rubyFirst_;  // first ruby cell of each page cell, −1 none
  std::vector<int> rubyCount_;
};

// Copies a rectangle, colour and alpha plane, between two surfaces of the same format.
void CopyWithAlpha(CDirectDrawSurface* to, CDirectDrawSurface* from, int x, int y, int w, int h);
