#include "graphics/display_mode.h"

#include "base/log.h"
#include "platform/host.h"

int CDisplayMode::WndProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE && (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0)
    OnMouseMove(GetYParam(lParam));
  return 0;
}

// The bar shows when the pointer enters the rows it covers and hides once the pointer has moved
// below them. Hiding on any move would flicker here: the host scales the picture, so when the
// bar goes away the pointer can land in the top rows again.
void CDisplayMode::OnMouseMove(int y) {
  if (!fullScreen) return;
  IHost* host = GetHost();
  const int barHeight = host ? host->MenuBarHeight() : 0;
  if (barHeight <= 0) return;
  if (y < barHeight && menuHidden) {
    g_log.Write("menu on");
    menuOffset = barHeight;
    menuHidden = 0;
    host->ShowFullScreenMenuBar(true);
  } else if (y >= barHeight && !menuHidden) {
    g_log.Write("menu off");
    menuOffset = 0;
    menuHidden = 1;
    host->ShowFullScreenMenuBar(false);
  }
}
