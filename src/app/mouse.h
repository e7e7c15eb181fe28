// The pointer state every screen reads: the last position in client coordinates, the key state
// of the last move, and the two buttons.
#pragma once
#include "base/msg_receiver.h"

class CMouse : public CMsgReceiver {
 public:
  CMouse() : CMsgReceiver("CMouse") {}
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  int x = 0, y = 0;
  WPARAM keyState = 0;
  int leftDown = 0, rightDown = 0;
};

extern CMouse g_mouse;
