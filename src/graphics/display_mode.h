// The window-geometry part of the display: client and desktop size, window or full screen, and
// the menu bar that full screen shows on demand when the pointer reaches the top rows. Full
// screen is the host's borderless scaled window; the display mode itself is never changed.
#pragma once
#include "base/msg_receiver.h"

class CDisplayMode : public CMsgReceiver {
 public:
  CDisplayMode() : CMsgReceiver("CDraw") {}

  // Mouse moves with no button held drive the full-screen menu bar. 0 for every message.
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // The menu bar decision for one pointer position (y in picture rows).
  void OnMouseMove(int y);

  HWND window = nullptr;
  int clientWidth = 800;
  int clientHeight = 600;
  int desktopWidth = 0;
  int desktopHeight = 0;
  int fullScreen = 0;
  int switching = 0;
  int menuOffset = 0;   // the menu bar height while it is shown in full screen
  int menuHidden = 1;   // the full-screen menu bar is hidden
};
