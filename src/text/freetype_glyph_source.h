// Glyphs from the installed fonts: fontconfig picks the file for a face name (matched for
// Japanese, so a Windows face name lands on an installed Japanese face), FreeType renders the
// character hard-edged. The em of the face is the asked cell height (the scripts' sizes were laid
// out for a face whose em fills the cell), and every glyph is kept inside its cell. A face with
// no Japanese gives way to the installed face that shows the most Japanese.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "text/glyph_source.h"

class CFreeTypeGlyphSource : public IGlyphSource {
 public:
  CFreeTypeGlyphSource();
  ~CFreeTypeGlyphSource() override;
  CFreeTypeGlyphSource(const CFreeTypeGlyphSource&) = delete;
  CFreeTypeGlyphSource& operator=(const CFreeTypeGlyphSource&) = delete;

  bool Render(const GlyphRequest& request, GlyphImage& image) override;
  std::string FaceWarning(const std::string& face) override;

  // The font file a face name resolves to (empty when none); for diagnostics and tests.
  std::string ResolveFile(const std::string& face, int weight);
  // True when fontconfig knows at least one font that covers Japanese.
  static bool HasJapaneseFont();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
