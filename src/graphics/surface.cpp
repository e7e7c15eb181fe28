/*
 * Gives a surface its pixels, describes them and takes them away again, and records which part has
 * changed. Blank, loaded and borrowed pixels all pass through Adopt, which fills in the
 * description the other methods rely on, and Release empties the surface so that it can be filled
 * anew. A process-wide observer hears of created and loaded surfaces, but not of attached ones.
 * Created or loaded DIB mode pixels live in the CDIB base, those of other formats in pixelStore_.
 */
#include "graphics/surface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/log.h"
#include "graphics/dib_copy.h"
#include "graphics/display_format.h"
#include "graphics/pixel_convert.h"

namespace {
// Not owned; null means that nobody is told.
ISurfaceObserver* g_observer = nullptr;
uint32_t g_noiseState = 1;
}  // namespace

void SetSurfaceObserver(ISurfaceObserver* observer) { g_observer = observer; }
ISurfaceObserver* GetSurfaceObserver() { return g_observer; }

uint32_t GetNoiseState() { return g_noiseState; }
void SetNoiseState(uint32_t state) { g_noiseState = state; }

CDirectDrawSurface::CDirectDrawSurface() { CMsgReceiver::name = "CDirectDrawSurface"; }

CDirectDrawSurface::~CDirectDrawSurface() { CDirectDrawSurface::Release(); }

int CDirectDrawSurface::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)window, (void)wParam, (void)lParam;
  if (message == WM_PAINT && isBackBuffer) {
    if (formatCode != kFormatDib && HasPixels()) AddDirty(0, 0, desc.width, desc.height);
    if (g_observer) g_observer->OnBackBufferPaint(this);
  }
  return 0;
}

// Ownership is settled by the caller; this only records the address and shape. The CDIB size is
// set too, so both descriptions agree even when the CDIB part holds no pixels itself.
int CDirectDrawSurface::Adopt(uint8_t* pixels, int w, int h, int pitch, int format) {
  memory = pixels;
  formatCode = format;
  desc.width = w;
  desc.height = h;
  desc.pitch = pitch;
  desc.bitCount = BytesPerPixel(format) * 8;
  CDIB::width = w;
  CDIB::height = h;
  dirty = DirtyRect{};
  lost = 0;
  return 0;
}

int CDirectDrawSurface::Create(int w, int h, uint32_t createCaps) {
  return CreateInFormat(w, h, createCaps, GetDisplayFormatCode());
}

int CDirectDrawSurface::CreateInFormat(int w, int h, uint32_t createCaps, int format, bool writtenAtOnce) {
  return CreateBlank(w, h, createCaps, format, writtenAtOnce);
}

int CDirectDrawSurface::CreateBlank(int w, int h, uint32_t createCaps, int format, bool writtenAtOnce) {
  if (HasPixels() || loaded) return kAlreadyCreated;
  if (!IsKnownFormat(format) || w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension)
    return kFailed;
  if (format == kFormatDib) {
    CDIB::Create(w, h, 1, 24);
    if (!loaded) return kFailed;
    Adopt(bits, w, h, stride, format);
  } else {
    const int pitch = PitchFor(format, w);
    // A 565 surface 5 wide and 4 high has a pitch of 12 (10 rounded up) and takes 12 × 6 = 72
    // bytes with the spare rows.
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(h + 2);
    ZeroedBuffer store = AllocateZeroed(bytes, writtenAtOnce);
    if (!store) return kFailed;
    if (alpha.Create(w, h) != 0) return kFailed;
    // Stored only once the alpha plane exists too, so a failure above leaves HasPixels false.
    pixelStore_ = std::move(store);
    ownsPixels_ = true;
    Adopt(pixelStore_.get(), w, h, pitch, format);
  }
  caps = createCaps;
  sourceName.clear();
  registered_ = true;
  if (g_observer) g_observer->OnSurfaceCreated(this);
  return kOk;
}

int CDirectDrawSurface::Load(const char* pictureName, CArchive* archive) {
  return LoadInFormat(pictureName, archive, GetDisplayFormatCode());
}

int CDirectDrawSurface::LoadInFormat(const char* pictureName, CArchive* archive, int format) {
  if (HasPixels() || loaded || !IsKnownFormat(format)) return kFailed;
  if (format == kFormatDib) {
    if (CDIB::Read(pictureName, archive) != 0) return kFailed;
    Adopt(bits, CDIB::width, CDIB::height, stride, format);
  } else {
    CDIB picture;
    if (picture.Read(pictureName, archive) != 0) return kFailed;
    // The blank surface is made without telling the observer; it is told once, below.
    ISurfaceObserver* observer = g_observer;
    g_observer = nullptr;
    int r = CreateBlank(picture.width, picture.height, kCapsSystemMemory, format, true);
    // Put back before the result is looked at, so that a failed creation does not leave the
    // observer unplugged.
    g_observer = observer;
    if (r != 0) return kFailed;
    CopyDibToSurface(picture, this);
    if (picture.hasAlpha) {
      std::memcpy(alpha.pixels, picture.alpha.pixels, static_cast<size_t>(picture.width) * picture.height);
      hasAlpha = 1;
    }
    std::snprintf(fileName, sizeof fileName, "%s", pictureName);
  }
  caps = kCapsSystemMemory;
  sourceName = pictureName;
  dirty = DirtyRect{};
  registered_ = true;
  if (g_observer) g_observer->OnSurfaceCreated(this);
  return kOk;
}

int CDirectDrawSurface::Attach(uint8_t* pixels, int w, int h, int pitch) {
  return AttachInFormat(pixels, w, h, pitch, GetDisplayFormatCode());
}

// registered_ stays false, so Release will not report this surface, and ownsPixels_ stays false,
// as the memory remains the caller's to free.
int CDirectDrawSurface::AttachInFormat(uint8_t* pixels, int w, int h, int pitch, int format) {
  if (HasPixels() || loaded) return kAlreadyCreated;
  if (!pixels || !IsKnownFormat(format) || w <= 0 || h <= 0 || w > kMaxDimension ||
      h > kMaxDimension || pitch < w * BytesPerPixel(format))
    return kFailed;
  if (alpha.Create(w, h) != 0) return kFailed;
  Adopt(pixels, w, h, pitch, format);
  caps = kCapsSystemMemory;
  sourceName.clear();
  return kOk;
}

void CDirectDrawSurface::Release() {
  // Remembered before the reset so that the observer can be called last, when the surface is
  // already empty, and a second Release tells it nothing.
  const bool told = registered_;
  registered_ = false;
  pixelStore_.reset();
  ownsPixels_ = false;
  memory = nullptr;
  desc = SurfaceDesc{};
  formatCode = 0;
  sourceName.clear();
  dirty = DirtyRect{};
  lost = 0;
  CDIB::Release();
  CDIB::width = CDIB::height = 0;
  if (told && g_observer) g_observer->OnSurfaceReleased(this);
}

void CDirectDrawSurface::DiscardPixels() {
  if (!HasPixels()) return;
  if (ownsPixels_) {
    pixelStore_.Clear();
  } else {
    const size_t rowBytes = static_cast<size_t>(desc.width) * BytesPerPixel(formatCode);
    // Only the visible bytes of each row are cleared; padding and spare rows of borrowed memory
    // stay untouched. DIB mode comes here as well, since ownsPixels_ is set only for pixelStore_.
    for (int y = 0; y < desc.height; ++y) std::memset(Row(y), 0, rowBytes);
  }
  AddDirty(0, 0, desc.width, desc.height);
}

int CDirectDrawSurface::Restore() {
  if (!HasPixels() || formatCode == kFormatDib) return 1;
  if (lost) {
    g_log.Printf("Restore %s", "DDERR_WRONGMODE");
    return kWrongMode;
  }
  return 0;
}

void CDirectDrawSurface::AddDirty(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  // Clean is stored as all zeros, and merging with it would drag the left and top edges to 0.
  // Otherwise the result is the bounding box: (0, 0, 10, 10) and (20, 5, 30, 8) give (0, 0, 30,
  // 10).
  if (!IsDirty()) {
    dirty = DirtyRect{left, top, right, bottom};
    return;
  }
  dirty.left = std::min(dirty.left, left);
  dirty.top = std::min(dirty.top, top);
  dirty.right = std::max(dirty.right, right);
  dirty.bottom = std::max(dirty.bottom, bottom);
}

bool CDirectDrawSurface::IsDirty() const {
  return dirty.left != 0 || dirty.top != 0 || dirty.right != 0 || dirty.bottom != 0;
}

int CDirectDrawSurface::CopyFromDib(const CDIB* dib) {
  if (!dib || !HasPixels()) return kNoSurface;
  if (!dib->loaded || dib->bitCount != 24 || dib->width != desc.width || dib->height != desc.height)
    return kFailed;
  // Equal addresses mean the picture is this surface's own DIB part: nothing needs copying, but
  // the surface is still marked dirty.
  if (dib->bits != memory)
    for (int y = 0; y < desc.height; ++y) RowFrom24(formatCode, Row(y), dib->rows[static_cast<size_t>(y)], desc.width);
  AddDirty(0, 0, desc.width, desc.height);
  return kOk;
}
