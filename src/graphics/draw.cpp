#include "graphics/draw.h"

#include <algorithm>
#include <cstdio>

#include "base/log.h"
#include "base/receiver_window.h"
#include "graphics/dib_copy.h"
#include "graphics/pixel_format.h"
#include "platform/host.h"

CDraw::CDraw(CDirectDrawManager& manager) : manager_(manager) {
  CTask::name = "CDraw::Flip";
  SetProc<&CDraw::Flip>(0);
  frameTimer.SetFps(60);
}

CDraw::~CDraw() {
  LeaveReceiverList();
  manager_.SetPaintHandler(nullptr);
  backBuffer.Release();
  manager_.Unregister(&backBuffer);
  manager_.Unregister(&primary);
}

void CDraw::LeaveReceiverList() {
  if (!mainWindow_) return;
  mainWindow_->Receivers().Forget(&backBuffer);
  mainWindow_->Receivers().Forget(static_cast<CDisplayMode*>(this));
  mainWindow_->Receivers().Forget(&manager_);
  mainWindow_ = nullptr;
}

int CDraw::Init(IReceiverWindow* mainWindow, int width, int height, int startFullScreen,
                uint32_t backBufferCaps, int useDib) {
  LeaveReceiverList();
  mainWindow_ = mainWindow;
  window = mainWindow ? mainWindow->Handle() : nullptr;
  clientWidth = width;
  clientHeight = height;
  desktopWidth = desktopHeight = 0;
  if (IHost* host = GetHost()) host->GetDesktopSize(desktopWidth, desktopHeight);

  if (manager_.Init(window, useDib) != 0) g_log.Write("DirectDrawManagerの初期化に失敗");
  if (mainWindow) mainWindow->Receivers().AddReceiver(&manager_, 1);

  if (manager_.CreatePrimary(&primary) != 0) g_log.Write("PrimarySurfaceの作成に失敗");

  backBuffer.Release();
  int result = manager_.CreateBackBuffer(&backBuffer, width, height, backBufferCaps);
  if (result != 0) {
    g_log.Write("SecondarySurfaceの作成に失敗");
    char text[64];
    std::snprintf(text, sizeof text, "SecondarySurfaceの作成に失敗%d", result);
    if (IHost* host = GetHost()) host->MessageBox(text, "", MB_OK);
    manager_.SetFormatCode(kFormatDib);
    primary.formatCode = kFormatDib;
    manager_.CreateBackBuffer(&backBuffer, width, height, backBufferCaps);
  }
  backBuffer.isBackBuffer = 1;
  manager_.SetPaintHandler([this] { Present(); });
  if (mainWindow) {
    mainWindow->Receivers().AddReceiver(static_cast<CDisplayMode*>(this), 1);
    mainWindow->Receivers().AddReceiver(&backBuffer, 1);
  }

  frameTimer.SetFps(30);
  if (startFullScreen) SetFullScreen(1);
  saveDib.Release();
  saveDib.Create(width, height, 1, 24);
  return 1;
}

// ---- presenting ----

int CDraw::Flip() {
  Present();
  frameTimer.Wait();
  return 0;
}

void CDraw::RestorePresentSurfaces() {
  for (CDirectDrawSurface* s : {&primary, &backBuffer})
    if (CDirectDrawManager::IsLost(s)) manager_.Recreate(s);
}

void CDraw::Present() {
  if (moviePresenting == 1 || !backBuffer.HasPixels()) return;
  const bool dibMode = primary.formatCode == kFormatDib;
  if (!dibMode && (primary.lost || backBuffer.lost)) {
    g_log.Write("flip DDERR_SURFACELOST");
    RestorePresentSurfaces();
    g_log.Printf("Flip %x", CDirectDrawManager::kSurfaceLost);
    return;
  }

  PresentFrame frame;
  frame.pixels = backBuffer.memory;
  frame.formatCode = backBuffer.FormatCode();
  frame.pitch = backBuffer.Pitch();
  frame.width = backBuffer.Width();
  frame.height = backBuffer.Height();
  if (dibMode) {
    // The whole picture every frame, as the operating system's blit of the bitmap did.
    frame.dirty = HostRect{0, 0, frame.width, frame.height};
  } else {
    // The menu bar of full screen is laid out by the host beside the picture, so the changed
    // part is all that has to reach it in every mode.
    const DirtyRect d = backBuffer.GetDirty();
    frame.dirty = HostRect{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, frame.width),
                           std::min(d.bottom, frame.height)};
  }
  backBuffer.ClearDirty();
  if (frame.dirty.Empty()) return;
  if (IHost* host = GetHost()) {
    host->Present(frame);
    ++presentCount_;
  }
}

// ---- window and full screen ----

void CDraw::Switch(int on) {
  switching = 1;
  if (IHost* host = GetHost()) {
    host->SetFullScreen(on != 0);
    if (on) host->ShowFullScreenMenuBar(false);
  }
  fullScreen = on ? 1 : 0;
  menuOffset = 0;
  menuHidden = 1;
  manager_.RestoreLost();
  // The host shows the picture at a new size; give it the whole picture.
  if (backBuffer.HasPixels()) backBuffer.AddDirty(0, 0, backBuffer.Width(), backBuffer.Height());
  switching = 0;
}

int CDraw::SetFullScreen(int on) {
  if (switching) return 0;
  Switch(on);
  // A desktop no wider than the picture has no room for a window with its frame.
  if (!on && desktopWidth == clientWidth) Switch(1);
  return 0;
}

// ---- window messages ----

const char* CDraw::DisplayChangeName(UINT message) {
  switch (message) {
    case WM_SYSCOLORCHANGE: return "WM_SYSCOLORCHANGE";
    case WM_DEVMODECHANGE: return "WM_DEVMODECHANGE";
    case WM_DISPLAYCHANGE: return "WM_DISPLAYCHANGE";
    case WM_QUERYNEWPALETTE: return "WM_QUERYNEWPALETTE";
    case WM_PALETTEISCHANGING: return "WM_PALETTEISCHANGING";
    case WM_PALETTECHANGED: return "WM_PALETTECHANGED";
    default: return nullptr;
  }
}

int CDraw::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CDisplayMode::WndProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      if (fullScreen) Switch(0);
      manager_.ClearRegistry();
      return 0;
    case WM_ACTIVATEAPP:
      if (wParam == 0) {
        CopySurfaceToDib(saveDib, &backBuffer);
        if (fullScreen) SetFullScreen(0);
      }
      return 0;
    default:
      break;
  }
  if (const char* changeName = DisplayChangeName(message)) {
    g_log.Printf("CDraw::WndProcに%sが来たよ", changeName);
    if (!switching) {
      // Keep the picture as it is now (the save bitmap may be from an earlier deactivation);
      // a back buffer that is already lost has nothing worth keeping.
      if (!CDirectDrawManager::IsLost(&backBuffer)) CopySurfaceToDib(saveDib, &backBuffer);
      manager_.Reload();
      backBuffer.CopyFromDib(&saveDib);
    }
  }
  return 0;
}
