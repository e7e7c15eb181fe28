// The one font object of the game: draws cp932 text, one character at a time, into a surface
// with an alpha plane (story text, names) or onto a 24-bit bitmap (dialogs, screens), in one
// of four looks: plain, anti-aliased, outlined, outlined and anti-aliased. Glyphs are rendered
// hard-edged into a fixed canvas; every look is computed from those samples here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/zeroed_buffer.h"
#include "text/glyph_cache.h"
#include "text/glyph_source.h"

class CDirectDrawSurface;
class CDIB;

class CFontDraw {
 public:
  static constexpr int kCanvasWidth = 640;
  static constexpr int kCanvasHeight = 480;
  static constexpr int kMaxCharacters = 1024;

  enum Style : int {
    kPlain = 0,
    kAntiAliased = 2,
    kOutlined = 3,
    kOutlinedAntiAliased = 4,
  };

  CFontDraw();
  ~CFontDraw();
  CFontDraw(const CFontDraw&) = delete;
  CFontDraw& operator=(const CFontDraw&) = delete;

  // Sets the default settings and makes the canvases. With no source the installed fonts
  // are used (FreeType and fontconfig); a given source stays the caller's.
  int Init(IGlyphSource* source = nullptr);

  // The setters store and return 1.
  int SetColor(int r, int g, int b);
  int SetSize(int width, int height);  // negative becomes 0
  int SetPos(int x, int y);
  int SetWeight(int level);            // weight = 100 × level, level clamped to 0 … 10
  int SetStyle(int style);             // clamped to 0 … 6
  int SetFace(const char* name);       // cut to 31 bytes

  // Draws text into a surface with an alpha plane (colour and alpha written together).
  // 0 always; characters past the 1024th are not drawn.
  int DrawString(CDirectDrawSurface* surface, const char* text);
  // Draws text onto a 24-bit bitmap, blending against the bitmap's own pixels. 0 always.
  int DrawStringDC(CDIB* target, const char* text);

  // What the player should be told about a face that cannot show Japanese text (empty when
  // it can).
  std::string FaceWarning(const char* face);

  const char* Face() const { return face_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Weight() const { return weight_; }
  int StyleCode() const { return style_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int Red() const { return r_; }
  int Green() const { return g_; }
  int Blue() const { return b_; }
  CGlyphCache& Cache() { return cache_; }

  // The canvases as the drawing code sees them (bytes 0/1, kStride apart); for tests.
  static constexpr int kStride = kCanvasWidth + 16;
  static constexpr int kRows = kCanvasHeight + 16;
  const uint8_t* GlyphCanvas() const { return glyph_; }
  const uint8_t* MaskCanvas() const { return mask_; }

  // Ink and geometry of one character, as the per-look routines receive them.
  struct Job {
    int x = 0, y = 0;       // top-left of the character's box in the target
    int boxW = 0, boxH = 0; // 2W × H
    int r = 0, g = 0, b = 0;
  };

 private:
  // Renders one character into the glyph canvas with its cell's top-left at (ox, oy) after
  // clearing what the previous character left there.
  void DrawGlyph(uint16_t code, int cellHeight, int ox, int oy);
  void ClearGlyphCanvas();
  // Outline first pass: scratch colour and mask over 4W × 2H canvas samples from (8, 8).
  template <class F>
  void OutlinePass(const Job& job, int uMax, int vMax);
  void PassWindow(int& c0, int& c1, int& r0, int& r1) const;
  template <class F>
  void Plain(CDirectDrawSurface* s, const Job& job);
  template <class F, bool kDib>
  void AntiAliased(CDirectDrawSurface* s, const Job& job);
  template <class F>
  void Outlined(CDirectDrawSurface* s, const Job& job);
  template <class F>
  void OutlinedAntiAliased(CDirectDrawSurface* s, const Job& job);
  void DibPlain(CDIB* d, const Job& job);
  void DibAntiAliased(CDIB* d, const Job& job);
  void DibOutlined(CDIB* d, const Job& job);
  void DibOutlinedAntiAliased(CDIB* d, const Job& job);

  char face_[32] = {};
  int width_ = 20, height_ = 20;
  int weight_ = 400;
  int r_ = 255, g_ = 255, b_ = 255;
  int x_ = 0, y_ = 0;
  int style_ = 0;

  std::unique_ptr<IGlyphSource> ownSource_;
  CGlyphCache cache_;
  bool ready_ = false;
  // The canvases live in zeroed blocks mapped from the system: only the rows that characters
  // have reached take memory (story text fills a strip at the top, not the whole canvas).
  ZeroedBuffer glyphBlock_, maskBlock_, scratchBlock_;
  uint8_t* glyph_ = nullptr;     // glyph canvas, 1 where the glyph is set
  uint8_t* mask_ = nullptr;      // mask canvas of the outlined looks
  uint32_t* scratch_ = nullptr;  // outline scratch, packed pixels of the target format
  // Area of the glyph canvas holding pixels of the last character (right/bottom exclusive).
  int dirtyL_ = 0, dirtyT_ = 0, dirtyR_ = 0, dirtyB_ = 0;
};
