// A picture in the display's pixel format with the software blitters. The surface owns its
// pixel memory (or borrows memory handed to Attach); every buffer has two spare rows below
// the last one so that the blitters may read past the end. In format 0 (DIB mode) the pixels
// are the surface's own 24-bit CDIB part and the 888 arithmetic applies.
//
// Rectangles are (x, y, width, height). Two-surface operations clip so that exactly the
// pixels whose source position lies in the source and whose destination position lies in
// the destination are written, keeping the correspondence.
#pragma once
#include <cstdint>
#include <string>

#include "resources/gray_map.h"
#include "graphics/pixel_format.h"
#include "base/trig_tables.h"
#include "resources/dib.h"
#include "resources/zeroed_buffer.h"

class CArchive;
class CDirectDrawSurface;

struct DirtyRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // all 0 = clean; right/bottom exclusive
  bool operator==(const DirtyRect&) const = default;
};

struct SurfaceDesc {
  int width = 0;
  int height = 0;    // the asked height; two more rows exist
  int pitch = 0;     // bytes from one row to the next
  int bitCount = 0;  // 16, 24 or 32
};

// Told when surfaces get or lose their pixels, and when the back buffer is asked to repaint.
// The display manager plugs its registry in here.
class ISurfaceObserver {
 public:
  virtual ~ISurfaceObserver() = default;
  virtual void OnSurfaceCreated(CDirectDrawSurface* surface) = 0;
  virtual void OnSurfaceReleased(CDirectDrawSurface* surface) = 0;
  // WM_PAINT reached the back buffer: present it.
  virtual void OnBackBufferPaint(CDirectDrawSurface* surface) { (void)surface; }
};
void SetSurfaceObserver(ISurfaceObserver* observer);  // null to unplug
ISurfaceObserver* GetSurfaceObserver();

class CDirectDrawSurface : public CDIB {
 public:
  // Creation caps.
  static constexpr uint32_t kCapsSystemMemory = 2048;
  static constexpr uint32_t kCapsVideoMemory = 0x4000;

  // Result codes.
  static constexpr int kOk = 0;
  static constexpr int kFailed = 1;        // no lock, nothing after clipping, bad picture
  static constexpr int kNothingToFill = 2; // FillRect: nothing after clipping
  static constexpr int kNoSurface = 3;     // a surface holds no pixels
  static constexpr int kSelf = 4;          // InnerAlphaBlt onto its own source
  static constexpr int kFormatMismatch = 5;// the surfaces are in different pixel formats
  static constexpr int kAlreadyCreated = 1;
  static constexpr int kWrongMode = static_cast<int>(0x8876024Bu);  // Restore of a lost surface (DDERR_WRONGMODE)

  CDirectDrawSurface();
  ~CDirectDrawSurface() override;

  // WM_PAINT on the back buffer marks it wholly dirty and asks the observer to present it.
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // ---- creation and access ----
  // Blank surface in the display format (GetDisplayFormatCode). 0, or 1 when it already holds
  // pixels or memory cannot be had.
  int Create(int width, int height, uint32_t caps = kCapsSystemMemory);
  // The same in an explicit format code (0, 555, 565, 888, 8888); 1 for any other code.
  // writtenAtOnce: the caller writes every pixel straight away, so the pixel memory is taken
  // in one go instead of a page at a time when first written.
  int CreateInFormat(int width, int height, uint32_t caps, int format, bool writtenAtOnce = false);
  // Reads a picture (archive, or disk when null) with its alpha plane. 0, or 1.
  int Load(const char* name, CArchive* archive);
  int LoadInFormat(const char* name, CArchive* archive, int format);
  // Uses pixel memory made elsewhere (height + 2 rows of pitch bytes must be readable), in the
  // display format. The memory stays the caller's and must outlive the surface's use of it.
  int Attach(uint8_t* pixels, int width, int height, int pitch);
  int AttachInFormat(uint8_t* pixels, int width, int height, int pitch, int format);
  // Frees pixels, alpha plane and sourceName, and tells the observer. Also the destructor.
  void Release() override;
  // Every pixel black (all bits 0), the size, format and address kept; the memory of owned
  // pixels goes back to the system until they are drawn again. For work pictures that wait
  // unused. The alpha plane is left as it is.
  void DiscardPixels();

  uint8_t* Lock() { return memory; }
  void Unlock() {}
  // A system-memory surface is never lost here; MarkLost lets the display manager exercise its
  // recovery: Restore then logs "Restore DDERR_WRONGMODE" and returns kWrongMode until the
  // surface is created again. 1 when there are no pixels.
  int Restore();
  void MarkLost() { lost = 1; }

  bool HasPixels() const { return memory != nullptr; }
  int Width() const { return desc.width; }
  int Height() const { return desc.height; }
  int Pitch() const { return desc.pitch; }
  int FormatCode() const { return formatCode; }
  uint8_t* Row(int y) { return memory + static_cast<ptrdiff_t>(y) * desc.pitch; }
  const uint8_t* Row(int y) const { return memory + static_cast<ptrdiff_t>(y) * desc.pitch; }

  // ---- dirty rectangle ----
  void AddDirty(int left, int top, int right, int bottom);
  bool IsDirty() const;
  DirtyRect GetDirty() const { return dirty; }
  void ClearDirty() { dirty = DirtyRect{}; }

  // ---- drawing (this surface is the destination) ----
  // mode 0 copy, 1 colour-key copy, 2 per-pixel alpha. 0; 1 nothing after clipping or bad
  // mode; 3 a surface without pixels; 5 formats differ.
  int Blt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy, int mode);
  // Per-pixel alpha from src's alpha plane. 4 when src is this surface.
  int InnerAlphaBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy);
  // 0; 2 nothing after clipping; 3 no pixels.
  int FillRect(int x, int y, int w, int h, int red, int green, int blue);
  // Nearest-neighbour stretch of a source rectangle onto a destination rectangle.
  int StretchBlt(int dx, int dy, int dw, int dh, CDirectDrawSurface* src, int sx, int sy, int sw,
                 int sh);
  // Whole surface filled with grey noise from the process-wide generator.
  int Noise() { return Noise(0, Height()); }
  // Rows [top, top + rows) only, in the same order (two calls for two halves draw what one
  // call for the whole draws). 1 when the rows are not inside the surface.
  int Noise(int top, int rows);
  int Invert();
  // Left-to-right mirror of the whole surface and its alpha plane.
  int Mirror();

  // Destination at (dx, dy) = back at (dx, dy) blended with front at (sx, sy) by alpha.
  int BlendConst(int dx, int dy, int w, int h, CDirectDrawSurface* back,
                 CDirectDrawSurface* front, int sx, int sy, int alpha);
  // The same with the back at (bx, by) (a band of a taller picture, say). Nothing is clipped:
  // 1 unless the rectangle lies inside all three surfaces.
  int BlendConst(int dx, int dy, int w, int h, CDirectDrawSurface* back, int bx, int by,
                 CDirectDrawSurface* front, int sx, int sy, int alpha);
  // Whole surface = before blended with after by the mask byte of each pixel.
  int CrossFadeMask(CDirectDrawSurface* before, CDirectDrawSurface* after, const CGrayMap* mask);
  // Colour-key copy with each copied pixel pulled toward (red, green, blue) by weight.
  int BltTinted(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy, int red,
                int green, int blue, int weight);
  int TintAll(int weight, int red, int green, int blue);
  int TintRect(int x, int y, int w, int h, int alpha, int red, int green, int blue);
  // Colour-key copy with the screen blend dst + src·(max − dst)/(max + 1).
  int BltScreen(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy);
  // Whole surface = src plus a grey of level, saturating.
  int Brighten(CDirectDrawSurface* src, int level);
  // Nearest-neighbour scale of the whole source to dw × dh at (dx, dy).
  int BltScaled(int dx, int dy, int dw, int dh, CDirectDrawSurface* src);
  // The same, writing only where mask (in this surface's coordinates) is 0.
  int BltScaledMasked(int dx, int dy, int dw, int dh, CDirectDrawSurface* src,
                      const CGrayMap* mask);
  // The same, adding the colour-keyed source with saturation (the snow flakes); with a mask,
  // only where the mask is 0.
  int BltScaledAdd(int dx, int dy, int dw, int dh, CDirectDrawSurface* src,
                   const CGrayMap* mask = nullptr);
  // Source scaled by scale / 1024, blended through its (scaled) alpha plane.
  int BltScaledAlpha(int x, int y, CDirectDrawSurface* src, int scale);
  // Every destination pixel maps back into src, rotated by angle (0 … 1023) and scaled by
  // scale / 1024 about the centre of the rectangle (x, y, w, h), where the source's centre
  // lands. Pixels mapping outside src keep their value. Marks the whole surface dirty.
  int BltRotated(int x, int y, int w, int h, CDirectDrawSurface* src, int angle, int scale,
                 const TrigTables& tables = BuiltInTrigTables());
  // Sprite cell (0, 0, w, h) of src turned about its centre and scaled, its unturned box at
  // (x, y); colour-keyed. Skipped when its turned bounding square misses the surface. With a
  // mask, only where the mask is 0.
  int BltRotatedSprite(int x, int y, CDirectDrawSurface* src, int w, int h, int angle, int scale,
                       const TrigTables& tables = BuiltInTrigTables());
  int BltRotatedSpriteMasked(int x, int y, CDirectDrawSurface* src, int w, int h, int angle,
                             int scale, const CGrayMap* mask,
                             const TrigTables& tables = BuiltInTrigTables());
  // Sprite cell taken from (cellX, 0) of a sheet.
  int BltRotatedSpriteCell(int x, int y, CDirectDrawSurface* src, int cellX, int w, int h,
                           int angle, int scale, const CGrayMap* mask,
                           const TrigTables& tables = BuiltInTrigTables());
  // Line pulled toward white by intensity (0 … 255) where the mask (this surface's own alpha
  // plane for DrawLine) is 0.
  int DrawLine(int x0, int y0, int x1, int y1, int intensity);
  int DrawLineMasked(int x0, int y0, int x1, int y1, int intensity, const CGrayMap* mask);
  // Copies a 24-bit CDIB of exactly this size in (converted to this format); 1 sizes differ.
  int CopyFromDib(const CDIB* dib);

  // ---- data ----
  int formatCode = 0;
  SurfaceDesc desc;
  uint8_t* memory = nullptr;  // first pixel
  uint32_t caps = kCapsSystemMemory;
  int isBackBuffer = 0;
  int isPrimary = 0;
  int lost = 0;
  std::string sourceName;
  DirtyRect dirty;

 private:
  int Adopt(uint8_t* pixels, int width, int height, int pitch, int format);
  // CreateInFormat; writtenAtOnce when the caller fills every pixel straight away.
  int CreateBlank(int width, int height, uint32_t caps, int format, bool writtenAtOnce);
  ZeroedBuffer pixelStore_;  // owned pixels in DirectDraw-style mode
  bool ownsPixels_ = false;
  bool registered_ = false;  // the observer was told of the creation
};

// The process-wide noise generator: state = state × 1103515245 + 12345, starting at 1.
uint32_t GetNoiseState();
void SetNoiseState(uint32_t state);
