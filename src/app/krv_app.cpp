/*
 * Takes the application from window creation to shutdown. Run stores the client size, builds the
 * effect tables, creates the window and the display, and then stays in MessageLoop until WM_QUIT.
 * Messages from the host pass through the window's receiver list, where this object is registered
 * too and answers WM_DESTROY by posting the quit message.
 */
#include "app/krv_app.h"

#include "base/log.h"
#include "app/mouse.h"
#include "effects/effect_tables.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "res/resources.h"

CKRVApp::CKRVApp() : CMsgReceiver("CKRVApp") {}

// The window is destroyed before the display (members go in reverse order), so the display
// leaves the window's receiver list first.
CKRVApp::~CKRVApp() { draw.LeaveReceiverList(); }

int CKRVApp::WndProc(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_DESTROY) PostQuitMessage();
  return 0;
}

void CKRVApp::PostQuitMessage() {
  if (IHost* host = GetHost()) host->PostMessage(Message{WM_QUIT, 0, 0});
}

int CKRVApp::MessageLoop() {
  IHost* host = GetHost();
  if (!host) return 0;
  for (;;) {
    host->PumpEvents();
    Message m;
    if (!host->PeekMessage(m, true)) {
      // An empty queue gives up the processor for a moment, so that polling does not keep a core
      // busy.
      Sleep(1);
      continue;
    }
    if (m.message == WM_QUIT) return 0;
    window.WindowProc(m.message, m.wParam, m.lParam);
  }
}

void CKRVApp::InitEffectTables() { GetEffectTables().Build(width, height); }

bool CKRVApp::InitDisplay(unsigned surfaceCaps, int useDib) {
  draw.Init(&window, width, height, 0, surfaceCaps, useDib);
  window.Receivers().AddReceiver(draw.BackBuffer(), 0);
  return true;
}

void CKRVApp::InitSound() {}

int CKRVApp::Run(int clientWidth, int clientHeight, unsigned surfaceCaps, int useDib) {
  width = clientWidth;
  height = clientHeight;
  // Build reads width and height, so both are stored before this call.
  InitEffectTables();
  g_log.Write("CreateWindow");
  if (!window.Create(LoadResourceString(kStringWindowTitle))) {
    if (IHost* host = GetHost()) host->MessageBox("Create Window error.", "err", MB_OK);
    // Run returns 0 on failure as well as after a regular run; only startupFailed tells the two
    // apart.
    startupFailed = 1;
    return 0;
  }
  g_log.Write("CreateWindow done");
  window.Receivers().AddReceiver(this, 1);
  g_log.Write("CDraw Initializing");
  if (!InitDisplay(surfaceCaps, useDib)) {
    startupFailed = 1;
    window.Destroy();
    return 0;
  }
  g_log.Write("CDraw Initalized");
  InitSound();
  window.Receivers().AddReceiver(&g_mouse, 0);
  window.SetClientSize(width, height);
  window.Centre();
  window.Show(1);
  MessageLoop();
  window.Destroy();
  return 0;
}
