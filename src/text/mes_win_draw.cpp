/*
 * Each frame paints over the back buffer either the window parts, during an effect, or the wait
 * mark, when no effect runs, and marks the touched area dirty.
 */
#include "text/mes_win_draw.h"

#include "graphics/surface.h"
#include "state/script_state.h"
#include "text/message_window.h"

CMesWinDraw::CMesWinDraw() {
  name = "CMesWinDraw::EventProc";
  priority = kPriorityOverlay;
  SetProc<&CMesWinDraw::Frame>(0);
}

int CMesWinDraw::Frame() {
  // Counted before the early return, so the mark's animation keeps its pace while nothing is
  // drawn.
  ++frameCounter;
  if (suspended || !window_ || !state_ || !backBuffer_ || !windowVisible) return 0;
  if (effectRunning && state_->windowDisplay) {
    window_->ComposeWindowParts(backBuffer_, *state_);
    backBuffer_->AddDirty(0, 0, backBuffer_->Width(), backBuffer_->Height());
  }
  if (waitingForClick && state_->waitIcon && !effectRunning) {
    window_->DrawWaitMark(backBuffer_, frameCounter);
    backBuffer_->AddDirty(CMessageWindow::kWaitMarkX, CMessageWindow::kWaitMarkY,
                          CMessageWindow::kWaitMarkX + CMessageWindow::kWaitMarkSize,
                          CMessageWindow::kWaitMarkY + CMessageWindow::kWaitMarkSize);
  }
  return 0;
}
