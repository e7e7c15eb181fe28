// Japanese text on pictures (name plates, button labels, signs), through FreeType with the
// Japanese face that fontconfig picks. Strings are UTF-32 so that they do not depend on the
// code page narrow literals are compiled in.
#pragma once
#include <string>

#include "canvas.h"

class TextPainter {
 public:
  TextPainter();
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  bool Ready() const { return face != nullptr; }
  // Width in pixels of the text at the size.
  int Measure(const std::u32string& text, int px);
  // Draws with the pen's baseline at y; an outline colour with alpha > 0 draws a rim first.
  void Draw(Canvas& c, const std::u32string& text, int px, float x, float baseline, const Rgba& colour,
            const Rgba& outline = {0, 0, 0, 0}, int outlineWidth = 1);
  // Centred horizontally on cx, vertically on cy.
  void DrawCentred(Canvas& c, const std::u32string& text, int px, float cx, float cy, const Rgba& colour,
                   const Rgba& outline = {0, 0, 0, 0}, int outlineWidth = 1);

 private:
  void DrawOnce(Canvas& c, const std::u32string& text, int px, float x, float baseline, const Rgba& colour);
  void* library = nullptr;
  void* face = nullptr;
};
