/*
 * Tracks surfaces by pointer in a registry that does not own them, and rebuilds them in place so
 * that pointers to them stay valid. Init comes first, then CreatePrimary, which settles the format
 * code that CreateBackBuffer reads. Surfaces enter and leave the registry through the observer
 * callbacks as well as by direct calls, and Register ignores duplicates. Reload rebuilds the
 * registered surfaces, RestoreLost those that IsLost reports; both work through Recreate and do
 * nothing in DIB mode.
 */
#include "graphics/ddraw_manager.h"

#include <algorithm>

#include "base/log.h"
#include "graphics/display_format.h"
#include "graphics/pixel_format.h"

namespace {
bool IsPresenterFormat(int code) {
  return code == kFormat555 || code == kFormat565 || code == kFormat888 || code == kFormat8888;
}
}  // namespace

CDirectDrawManager::CDirectDrawManager() { CMsgReceiver::name = "CDirectDrawManager"; }

CDirectDrawManager::~CDirectDrawManager() {
  // Another observer may have been installed since Init, and that one must stay in place.
  if (GetSurfaceObserver() == this) SetSurfaceObserver(nullptr);
}

int CDirectDrawManager::Init(HWND targetWindow, int useDib) {
  g_log.Write("CDirectDrawManager::Init()");
  presenter_ = false;
  ClearRegistry();
  SetSurfaceObserver(this);
  window = targetWindow;
  if (useDib) {
    dibMode = 1;
    SetFormatCode(kFormatDib);
    return 1;
  }
  dibMode = 0;
  presenter_ = true;
  return 0;
}

void CDirectDrawManager::SetFormatCode(int code) {
  formatCode = code;
  SetDisplayFormatCode(code);
}

// The primary stands for the host's screen: it holds no pixels of its own, only the format the
// host is shown frames in. A display format the presenter cannot show gives DIB mode.
int CDirectDrawManager::CreatePrimary(CDirectDrawSurface* surface) {
  if (!surface) return 1;
  if (surface->isPrimary && IsRegistered(surface) && !surface->lost) return 0;
  if (!presenter_) return 1;
  const int display = GetDisplayFormatCode();
  // A fallback to kFormatDib is also written to the process-wide display code by SetFormatCode, so
  // a later CreatePrimary stays in DIB mode until that code is set again.
  SetFormatCode(IsPresenterFormat(display) ? display : kFormatDib);
  surface->formatCode = formatCode;
  surface->isPrimary = 1;
  surface->caps = CDirectDrawSurface::kCapsVideoMemory;
  surface->lost = 0;
  Register(surface);
  return 0;
}

int CDirectDrawManager::CreateBackBuffer(CDirectDrawSurface* surface, int width, int height,
                                         uint32_t caps) {
  if (!surface) return 1;
  const int result = surface->CreateInFormat(width, height, caps, formatCode);
  if (result == 0) Register(surface);
  return result;
}

void CDirectDrawManager::Register(CDirectDrawSurface* surface) {
  if (surface && !IsRegistered(surface)) registry_.push_back(surface);
}

void CDirectDrawManager::Unregister(CDirectDrawSurface* surface) {
  registry_.erase(std::remove(registry_.begin(), registry_.end(), surface), registry_.end());
}

bool CDirectDrawManager::IsRegistered(const CDirectDrawSurface* surface) const {
  return std::find(registry_.begin(), registry_.end(), surface) != registry_.end();
}

void CDirectDrawManager::OnBackBufferPaint(CDirectDrawSurface*) {
  if (paintHandler_) paintHandler_();
}

// A DIB-mode surface has no presenter surface that could be lost.
bool CDirectDrawManager::IsLost(CDirectDrawSurface* surface) {
  if (surface->isPrimary) return surface->lost != 0;
  if (surface->formatCode == kFormatDib) return false;
  // For the remaining surfaces the question is put by calling Restore, so this is an attempt at
  // recovery and not a plain read.
  return surface->Restore() != 0;
}

void CDirectDrawManager::Recreate(CDirectDrawSurface* surface) {
  if (surface->isPrimary) {
    surface->lost = 0;
    // Still registered and no longer marked lost, the primary would meet CreatePrimary's early
    // return and keep its old format.
    Unregister(surface);
    CreatePrimary(surface);
    return;
  }
  // Taken before Release, so that the rebuild does not depend on what the surface still holds
  // afterwards.
  const int width = surface->Width(), height = surface->Height();
  const uint32_t caps = surface->caps;
  const int format = surface->formatCode;
  const std::string source = surface->sourceName;
  surface->Release();
  // Starts as a failure so that a surface without a source name goes straight to the blank
  // creation below.
  int result = 1;
  if (!source.empty()) {
    result = surface->LoadInFormat(source.c_str(), pictureArchive, format);
    if (result != 0) g_log.Printf("reload %s failed", source.c_str());
  }
  // A picture that cannot be read again comes back blank, so that its users keep a surface of
  // the size they expect.
  if (result != 0) result = surface->CreateInFormat(width, height, caps, format);
  if (result == 0) Register(surface);
}

void CDirectDrawManager::Reload() {
  if (formatCode == kFormatDib) return;
  g_log.Write("CDirectDrawManager::Reload");
  // Re-creating a surface unregisters and registers it again; walk a copy.
  const std::vector<CDirectDrawSurface*> surfaces = registry_;
  // An earlier step of the walk may have dropped a later surface from the registry, so each is
  // checked against the live list.
  for (CDirectDrawSurface* s : surfaces)
    if (IsRegistered(s)) Recreate(s);
}

void CDirectDrawManager::RestoreLost() {
  if (formatCode == kFormatDib) return;
  g_log.Write("check surface lost");
  const std::vector<CDirectDrawSurface*> surfaces = registry_;
  for (CDirectDrawSurface* s : surfaces)
    if (IsRegistered(s) && IsLost(s)) Recreate(s);
}

void CDirectDrawManager::SignalSurfaceLoss() {
  for (CDirectDrawSurface* s : registry_)
    if (s->isPrimary || s->formatCode != kFormatDib) s->MarkLost();
}

CDirectDrawManager& GetDirectDrawManager() {
  static CDirectDrawManager manager;
  return manager;
}
