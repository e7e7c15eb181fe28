// Where hard-edged glyph pictures come from. The font object asks for one character at a
// time; everything it does with the samples afterwards is its own arithmetic, so a test can
// put a synthetic source here and know every sample.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GlyphRequest {
  std::string face;       // cp932 face name as the caller set it
  int cellHeight = 0;     // the em in pixels: the height of the character's cell
  int weight = 0;         // 0 … 1000; 600 and above is bold
  uint32_t codePoint = 0; // Unicode
  int cellWidth = 0;      // the cell's width: the em, or half of it for a one-byte character
};

// A 1-bit picture, one byte (0 or 1) per pixel, placed relative to the top-left corner of the
// character cell: pixel (i, j) lands at (left + i, top + j).
struct GlyphImage {
  int left = 0, top = 0;
  int width = 0, height = 0;
  int advance = 0;  // horizontal advance of the character in pixels
  std::vector<uint8_t> bits;

  uint8_t At(int i, int j) const { return bits[static_cast<size_t>(j) * width + i]; }
};

class IGlyphSource {
 public:
  virtual ~IGlyphSource() = default;
  // Fills image (an empty picture for a blank character). False when the source cannot
  // render at all (no font); the character is then drawn as nothing.
  virtual bool Render(const GlyphRequest& request, GlyphImage& image) = 0;
  // A warning for the player when the face cannot show Japanese text well (empty when it can).
  virtual std::string FaceWarning(const std::string& face) {
    (void)face;
    return {};
  }
};
