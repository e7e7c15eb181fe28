#include "app/mouse.h"

CMouse g_mouse;

// Capturing the pointer is the host's business: it keeps delivering moves and releases to the
// window while a button is held.
int CMouse::WndProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      x = LoWord(static_cast<uintptr_t>(lParam));
      y = HiWord(static_cast<uintptr_t>(lParam));
      keyState = wParam;
      break;
    case WM_LBUTTONDOWN: leftDown = 1; break;
    case WM_RBUTTONDOWN: rightDown = 1; break;
    case WM_LBUTTONUP: leftDown = 0; break;
    case WM_RBUTTONUP: rightDown = 0; break;
    default: break;
  }
  return 0;
}
