// The task that keeps the message windows on the screen while something else owns the back
// buffer: during a transition or effect (when the script asked for it with WinDisplay "ON")
// it lays the window parts over the back buffer each frame, and while the game waits for a
// click after a completed page it draws the animated wait mark.
#pragma once
#include <cstdint>

#include "base/task.h"

class CDirectDrawSurface;
class CMessageWindow;
struct ScriptState;

class CMesWinDraw : public CTask {
 public:
  CMesWinDraw();
  void Bind(CMessageWindow* window, ScriptState* state, CDirectDrawSurface* backBuffer) {
    window_ = window;
    state_ = state;
    backBuffer_ = backBuffer;
  }
  int Frame();

  // Set by the game screen every frame.
  int windowVisible = 0;      // the windows are shown (not hidden by the reader)
  int effectRunning = 0;      // a transition or screen effect draws the back buffer
  int waitingForClick = 0;    // a completed page waits (not the speaker pause, not a text choice)
  uint32_t frameCounter = 0;  // counts game-loop frames for the wait mark

 private:
  CMessageWindow* window_ = nullptr;
  ScriptState* state_ = nullptr;
  CDirectDrawSurface* backBuffer_ = nullptr;
};
