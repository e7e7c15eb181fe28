#include "text/freetype_glyph_source.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cstring>

#include "platform/encoding.h"

namespace {

constexpr int kBoldWeight = 600;

struct LoadedFace {
  FT_Face face = nullptr;
  bool syntheticBold = false;
  int cellUnits = 0;    // ascent + descent in font units, the GDI cell
  int ascentUnits = 0;
  int sizedFor = -1;    // cell height the face is currently sized for
  int ascentPixels = 0;
};

// Fontconfig patterns are built field by field, never parsed from the name, so that a face
// name holding ':' or '-' cannot change what is asked for.
FcPattern* MakePattern(const std::string& faceUtf8, int weight) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  if (!faceUtf8.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceUtf8.c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight >= kBoldWeight ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  return pattern;
}

// Runs the match; fills file, index and the matched weight. False when nothing matched.
bool Match(FcPattern* pattern, std::string& file, int& index, int& matchedWeight) {
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  if (!found) return false;
  FcChar8* path = nullptr;
  bool ok = FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path;
  if (ok) {
    file = reinterpret_cast<const char*>(path);
    index = 0;
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    matchedWeight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(found, FC_WEIGHT, 0, &matchedWeight);
    // A regular face matched for bold comes back marked for emboldening (and may report the
    // asked weight): it has no bold of its own.
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden)
      matchedWeight = FC_WEIGHT_REGULAR;
  }
  FcPatternDestroy(found);
  return ok;
}

}  // namespace

struct CFreeTypeGlyphSource::Impl {
  FT_Library library = nullptr;
  bool fontconfigReady = false;
  // (file, index, synthetic bold) -> face
  std::map<std::string, LoadedFace> faces;
  // (face name, bold) -> key into faces ("" when unresolvable)
  std::map<std::string, std::string> resolved;
  // code point -> key of a fallback face that covers it ("" when none)
  std::map<uint32_t, std::string> fallback;

  ~Impl() {
    for (auto& [key, f] : faces)
      if (f.face) FT_Done_Face(f.face);
    if (library) FT_Done_FreeType(library);
  }

  LoadedFace* Open(const std::string& file, int index, bool syntheticBold, std::string& key) {
    key = file + '\n' + std::to_string(index) + (syntheticBold ? "\nb" : "\nr");
    auto it = faces.find(key);
    if (it != faces.end()) return it->second.face ? &it->second : nullptr;
    LoadedFace lf;
    if (FT_New_Face(library, file.c_str(), index, &lf.face) != 0) lf.face = nullptr;
    if (lf.face) {
      lf.syntheticBold = syntheticBold;
      const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(lf.face, FT_SFNT_OS2));
      if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        lf.ascentUnits = os2->usWinAscent;
        lf.cellUnits = os2->usWinAscent + os2->usWinDescent;
      } else {
        lf.ascentUnits = lf.face->ascender;
        lf.cellUnits = lf.face->ascender - lf.face->descender;
      }
      if (lf.cellUnits <= 0) {
        lf.cellUnits = lf.face->units_per_EM > 0 ? lf.face->units_per_EM : 1000;
        lf.ascentUnits = lf.cellUnits * 7 / 8;
      }
    }
    auto& stored = faces[key] = lf;
    return stored.face ? &stored : nullptr;
  }

  LoadedFace* ForName(const std::string& faceCp932, int weight) {
    const bool bold = weight >= kBoldWeight;
    const std::string nameKey = faceCp932 + (bold ? "\nb" : "\nr");
    auto it = resolved.find(nameKey);
    if (it != resolved.end()) {
      if (it->second.empty()) return nullptr;
      auto f = faces.find(it->second);
      return (f != faces.end() && f->second.face) ? &f->second : nullptr;
    }
    std::string file;
    int index = 0, matchedWeight = 0;
    LoadedFace* face = nullptr;
    std::string key;
    if (fontconfigReady) {
      FcPattern* pattern = MakePattern(Cp932ToUtf8(faceCp932), weight);
      if (pattern && Match(pattern, file, index, matchedWeight))
        face = Open(file, index, bold && matchedWeight < FC_WEIGHT_DEMIBOLD, key);
      if (pattern) FcPatternDestroy(pattern);
    }
    resolved[nameKey] = face ? key : std::string();
    return face;
  }

  // A face that has a glyph for the code point, asked of fontconfig by coverage.
  LoadedFace* ForCodePoint(uint32_t cp, bool bold) {
    auto it = fallback.find(cp);
    std::string key;
    if (it == fallback.end()) {
      LoadedFace* face = nullptr;
      FcPattern* pattern = fontconfigReady ? MakePattern(std::string(), bold ? 1000 : 400) : nullptr;
      FcCharSet* set = FcCharSetCreate();
      if (pattern && set) {
        FcCharSetAddChar(set, cp);
        FcPatternAddCharSet(pattern, FC_CHARSET, set);
        std::string file;
        int index = 0, matchedWeight = 0;
        if (Match(pattern, file, index, matchedWeight))
          face = Open(file, index, bold && matchedWeight < FC_WEIGHT_DEMIBOLD, key);
        if (face && FT_Get_Char_Index(face->face, cp) == 0) face = nullptr;
      }
      if (set) FcCharSetDestroy(set);
      if (pattern) FcPatternDestroy(pattern);
      fallback[cp] = face ? key : std::string();
      return face;
    }
    if (it->second.empty()) return nullptr;
    auto f = faces.find(it->second);
    return (f != faces.end() && f->second.face) ? &f->second : nullptr;
  }

  static bool SizeFor(LoadedFace& f, int cellHeight) {
    if (f.sizedFor == cellHeight) return true;
    const long upem = f.face->units_per_EM > 0 ? f.face->units_per_EM : f.cellUnits;
    // The em is chosen so that the GDI cell (win ascent + win descent) comes to cellHeight.
    long ppem64 = (static_cast<long>(cellHeight) * upem * 64 + f.cellUnits / 2) / f.cellUnits;
    ppem64 = (ppem64 + 32) & ~63L;  // whole pixels, as hinting wants
    if (ppem64 < 64) ppem64 = 64;
    if (FT_Set_Char_Size(f.face, 0, ppem64, 72, 72) != 0) return false;
    f.sizedFor = cellHeight;
    f.ascentPixels = static_cast<int>((static_cast<long>(f.ascentUnits) * cellHeight + f.cellUnits / 2) / f.cellUnits);
    return true;
  }
};

CFreeTypeGlyphSource::CFreeTypeGlyphSource() : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
  impl_->fontconfigReady = FcInit() == FcTrue;
}

CFreeTypeGlyphSource::~CFreeTypeGlyphSource() = default;

bool CFreeTypeGlyphSource::HasJapaneseFont() {
  if (FcInit() != FcTrue) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  const bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcLangSetDestroy(langs);
  FcPatternDestroy(pattern);
  return found;
}

std::string CFreeTypeGlyphSource::ResolveFile(const std::string& face, int weight) {
  if (!impl_->fontconfigReady) return {};
  std::string file;
  int index = 0, matchedWeight = 0;
  FcPattern* pattern = MakePattern(Cp932ToUtf8(face), weight);
  if (pattern) {
    if (!Match(pattern, file, index, matchedWeight)) file.clear();
    FcPatternDestroy(pattern);
  }
  return file;
}

bool CFreeTypeGlyphSource::Render(const GlyphRequest& request, GlyphImage& image) {
  image = GlyphImage{};
  if (!impl_->library || request.cellHeight <= 0) return false;
  LoadedFace* face = impl_->ForName(request.face, request.weight);
  if (!face) return false;
  if (request.codePoint < 0x20 || request.codePoint == 0x7F) return true;  // control: blank
  if (FT_Get_Char_Index(face->face, request.codePoint) == 0) {
    LoadedFace* other = impl_->ForCodePoint(request.codePoint, request.weight >= kBoldWeight);
    if (other) face = other;
  }
  if (!Impl::SizeFor(*face, request.cellHeight)) return false;
  FT_Face ft = face->face;
  if (FT_Load_Char(ft, request.codePoint, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return true;
  FT_GlyphSlot slot = ft->glyph;
  int extraAdvance = 0;
  if (face->syntheticBold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    const FT_Pos strength = FT_MulFix(ft->units_per_EM, ft->size->metrics.y_scale) / 24;
    FT_Outline_Embolden(&slot->outline, strength);
    extraAdvance = 1;
  }
  image.advance = static_cast<int>((slot->advance.x + 32) >> 6) + extraAdvance;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return true;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.width == 0 || bm.rows == 0) return true;
  image.width = static_cast<int>(bm.width);
  image.height = static_cast<int>(bm.rows);
  image.left = slot->bitmap_left;
  image.top = face->ascentPixels - slot->bitmap_top;
  image.bits.assign(static_cast<size_t>(image.width) * image.height, 0);
  const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
  for (int j = 0; j < image.height; ++j) {
    const int srcRow = bm.pitch < 0 ? image.height - 1 - j : j;
    const unsigned char* row = bm.buffer + static_cast<size_t>(srcRow) * pitch;
    uint8_t* out = image.bits.data() + static_cast<size_t>(j) * image.width;
    for (int i = 0; i < image.width; ++i) out[i] = (row[i >> 3] >> (7 - (i & 7))) & 1;
  }
  return true;
}
