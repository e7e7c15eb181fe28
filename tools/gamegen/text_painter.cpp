/*
 * Finds a Japanese font through fontconfig, opens it with FreeType and blends its glyphs onto a
 * canvas. The constructor does all the set-up; if any of it fails, face stays null, measuring
 * gives 0 and drawing does nothing. DrawCentred measures and passes on to Draw, which stamps the
 * outline and then the text through DrawOnce.
 */
#include "text_painter.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>

namespace {

// Returns an empty path on failure. Fontconfig gives its closest match, so the file may belong to
// a different face from the one asked for.
std::string FindJapaneseFace() {
  std::string path;
  if (!FcInit()) return path;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(u8"IPAGothic:lang=ja:style=Regular"));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  if (match) {
    FcChar8* file = nullptr;
    // The string belongs to match, so it is copied into path before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return path;
}

}  // namespace

TextPainter::TextPainter() {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) return;
  library = lib;
  std::string path = FindJapaneseFace();
  FT_Face f = nullptr;
  if (path.empty() || FT_New_Face(lib, path.c_str(), 0, &f)) {
    std::fprintf(stderr, "gamegen: no Japanese font found; pictures are drawn without their labels\n");
    return;
  }
  face = f;
}

TextPainter::~TextPainter() {
  // The face goes first because it belongs to the library.
  if (face) FT_Done_Face(static_cast<FT_Face>(face));
  if (library) FT_Done_FreeType(static_cast<FT_Library>(library));
}

int TextPainter::Measure(const std::u32string& text, int px) {
  if (!face) return 0;
  FT_Face f = static_cast<FT_Face>(face);
  FT_Set_Pixel_Sizes(f, 0, px);
  long adv = 0;
  for (char32_t ch : text) {
    if (FT_Load_Char(f, ch, FT_LOAD_DEFAULT)) continue;
    adv += f->glyph->advance.x;
  }
  // Advances are in 1/64 pixel. They are summed before the shift, so fractions are not lost at
  // each glyph.
  return int(adv >> 6);
}

// Does not check face; Draw does that before calling.
void TextPainter::DrawOnce(Canvas& c, const std::u32string& text, int px, float x, float baseline,
                           const Rgba& colour) {
  FT_Face f = static_cast<FT_Face>(face);
  FT_Set_Pixel_Sizes(f, 0, px);
  float pen = x;
  for (char32_t ch : text) {
    if (FT_Load_Char(f, ch, FT_LOAD_RENDER)) continue;
    FT_GlyphSlot g = f->glyph;
    // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence the
    // subtraction.
    int ox = int(pen + 0.5f) + g->bitmap_left, oy = int(baseline + 0.5f) - g->bitmap_top;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned q = 0; q < g->bitmap.width; ++q) {
        // Rows lie pitch bytes apart, which can be more than the width.
        unsigned char v = g->bitmap.buffer[r * g->bitmap.pitch + q];
        if (v) c.Blend(ox + int(q), oy + int(r), colour, v / 255.0f);
      }
    pen += g->advance.x / 64.0f;
  }
}

void TextPainter::Draw(Canvas& c, const std::u32string& text, int px, float x, float baseline,
                       const Rgba& colour, const Rgba& outline, int outlineWidth) {
  if (!face) return;
  // The rim is the text drawn at each offset around the origin, eight copies for width 1. It comes
  // first so that the text covers its middle.
  if (outline.a > 0)
    for (int dy = -outlineWidth; dy <= outlineWidth; ++dy)
      for (int dx = -outlineWidth; dx <= outlineWidth; ++dx)
        if (dx || dy) DrawOnce(c, text, px, x + dx, baseline + dy, outline);
  DrawOnce(c, text, px, x, baseline, colour);
}

void TextPainter::DrawCentred(Canvas& c, const std::u32string& text, int px, float cx, float cy,
                              const Rgba& colour, const Rgba& outline, int outlineWidth) {
  if (!face) return;
  int width = Measure(text, px);
  // The em box's baseline sits at about 88 % of the size for this face family.
  Draw(c, text, px, cx - width / 2.0f, cy + px * 0.38f, colour, outline, outlineWidth);
}
