// The display manager's process-wide part: it knows the display's pixel format code (0 in DIB
// mode), keeps a registry of every surface holding pixels, and re-creates them after a surface
// loss — pictures are loaded again from the picture archive by name, blank surfaces come back
// blank (their content is lost), the primary comes back as the primary.
//
// The host is the presenter here, and nothing on this platform ever loses a surface; a host or
// a test calls SignalSurfaceLoss to put the surfaces in the state a lost display leaves them in,
// so that the recovery runs exactly as it would.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/msg_receiver.h"
#include "graphics/surface.h"

class CArchive;

class CDirectDrawManager : public CMsgReceiver, public ISurfaceObserver {
 public:
  // The result of a present that found the primary or the back buffer lost.
  static constexpr uint32_t kSurfaceLost = 0x887601C2u;

  CDirectDrawManager();
  ~CDirectDrawManager() override;
  CDirectDrawManager(const CDirectDrawManager&) = delete;
  CDirectDrawManager& operator=(const CDirectDrawManager&) = delete;

  int WndProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }

  // Starts over: empties the registry and becomes the surfaces' observer. 0, or 1 in DIB mode
  // (format code 0, no presenter surfaces).
  int Init(HWND window, int useDib);
  // Marks a surface as the primary in the display's format. 0; 1 without a presenter (DIB mode).
  int CreatePrimary(CDirectDrawSurface* surface);
  // The back buffer in the display's format. 0, or the surface's creation result.
  int CreateBackBuffer(CDirectDrawSurface* surface, int width, int height, uint32_t caps);

  void Register(CDirectDrawSurface* surface);
  void Unregister(CDirectDrawSurface* surface);
  void ClearRegistry() { registry_.clear(); }
  bool IsRegistered(const CDirectDrawSurface* surface) const;
  size_t RegistryCount() const { return registry_.size(); }

  // After a display change: every registered surface is created again.
  void Reload();
  // After a mode switch: every registered surface found lost is created again.
  void RestoreLost();
  // Re-creates one surface (primary, picture or blank) as Reload does.
  void Recreate(CDirectDrawSurface* surface);
  // Marks every registered surface lost.
  void SignalSurfaceLoss();
  static bool IsLost(CDirectDrawSurface* surface);

  // The display's format code; setting it also sets the format new surfaces take.
  int GetFormatCode() const { return formatCode; }
  void SetFormatCode(int code);
  bool HasPresenter() const { return presenter_; }
  void SetPictureArchive(CArchive* archive) { pictureArchive = archive; }

  // Called when WM_PAINT reaches the back buffer (the display presents it).
  void SetPaintHandler(std::function<void()> handler) { paintHandler_ = std::move(handler); }

  void OnSurfaceCreated(CDirectDrawSurface* surface) override { Register(surface); }
  void OnSurfaceReleased(CDirectDrawSurface* surface) override { Unregister(surface); }
  void OnBackBufferPaint(CDirectDrawSurface* surface) override;

  HWND window = nullptr;
  int formatCode = 0;
  int dibMode = 0;
  CArchive* pictureArchive = nullptr;

 private:
  std::vector<CDirectDrawSurface*> registry_;
  std::function<void()> paintHandler_;
  bool presenter_ = false;
};

// The one manager of the process.
CDirectDrawManager& GetDirectDrawManager();
