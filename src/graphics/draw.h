// The display: owns the primary, the 800 × 600 back buffer every task draws into and a
// screen-sized save bitmap. As the last task of every frame ("CDraw::Flip") it hands the
// changed part of the back buffer to the host and waits for the next frame time. It switches
// between window and full screen, keeps the picture across deactivation and display changes,
// and re-creates lost surfaces through the surface manager.
#pragma once
#include <cstdint>

#include "base/task.h"
#include "graphics/ddraw_manager.h"
#include "graphics/display_mode.h"
#include "graphics/frame_timer.h"
#include "graphics/surface.h"
#include "resources/dib.h"

class IReceiverWindow;

class CDraw : public CTask, public CDisplayMode {
 public:
  explicit CDraw(CDirectDrawManager& manager = GetDirectDrawManager());
  // Leaves the window's receiver list; the window must still exist.
  ~CDraw() override;

  // Creates the primary, the back buffer (in the display format, or in DIB mode with useDib or
  // when it cannot be made in that format) and the save bitmap, and lists the manager, the
  // display and the back buffer as receivers of the window (which may be null). Always 1.
  int Init(IReceiverWindow* mainWindow, int width, int height, int startFullScreen,
           uint32_t backBufferCaps, int useDib);
  int SetFullScreen(int on);
  // 0 switches pacing off (skip mode); 30 is the normal rate.
  void SetFrameRate(uint32_t fps) { frameTimer.SetFps(fps); }
  // While 1 nothing is presented (a movie shows itself).
  void SetMoviePresenting(int flag) { moviePresenting = flag; }

  // The task step: present, then wait for the next frame time.
  int Flip();
  // Hands the back buffer's changed part to the host, once.
  void Present();

  // After CDisplayMode's handling: destruction, deactivation and display changes. Always 0.
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  CDirectDrawSurface* BackBuffer() { return &backBuffer; }
  CDirectDrawSurface* Primary() { return &primary; }
  int FullScreen() const { return fullScreen; }
  int BackBufferFormat() const { return backBuffer.FormatCode(); }
  CDirectDrawManager& Manager() { return manager_; }
  // Frames handed to the host so far.
  uint64_t PresentCount() const { return presentCount_; }

  CFrameTimer frameTimer;
  CDirectDrawSurface primary;
  CDirectDrawSurface backBuffer;
  CDIB saveDib;
  int moviePresenting = 0;

  // Takes the display's receivers out of the main window's list (before the window goes).
  void LeaveReceiverList();

 private:
  void Switch(int on);
  void RestorePresentSurfaces();
  static const char* DisplayChangeName(UINT message);

  CDirectDrawManager& manager_;
  IReceiverWindow* mainWindow_ = nullptr;  // whose receiver list we joined
  uint64_t presentCount_ = 0;
};
