// The engine's generic application: the main window with its receiver list, the task list and
// the display and sound of the run.
#pragma once
#include "app/krv_window.h"
#include "base/msg_receiver.h"
#include "base/task.h"
#include "audio/sound_manager.h"
#include "graphics/draw.h"

class CKRVApp : public CMsgReceiver {
 public:
  CKRVApp();
  ~CKRVApp() override;

  // The base handler posts the quit message on WM_DESTROY.
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // The base loop blocks on the host's queue until WM_QUIT.
  virtual int MessageLoop();
  // Creates the window and the display, then runs MessageLoop.
  virtual int Run(int width, int height, unsigned surfaceCaps, int useDib);

  CTaskManager& Tasks() { return tasks; }
  CDirectDrawSurface* BackBuffer() { return draw.BackBuffer(); }
  CKRVWindow& Window() { return window; }
  int ClientWidth() const { return width; }
  int ClientHeight() const { return height; }

  CDraw draw;
  CTaskManager tasks;
  CSoundManager sound;
  CKRVWindow window;
  int width = 0;
  int height = 0;
  // 0 after a regular run; 1 when the start-up failed (after its message), so that the
  // process ends with a failure status.
  int startupFailed = 0;

 protected:
  // The shared lookup tables of the visual effects, before the window exists.
  virtual void InitEffectTables();
  // The display and sound of Run steps 6 and 7; false ends Run.
  virtual bool InitDisplay(unsigned surfaceCaps, int useDib);
  virtual void InitSound();
  void PostQuitMessage();
};
