#include "text/freetype_glyph_source.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/encoding.h"

namespace {

constexpr int kBoldWeight = 600;

// Characters whose presence tells a face that can show Japanese text: kana of both kinds,
// common kanji and punctuation.
constexpr char32_t kJapaneseSample[] = U"あいうえおかきくけこアイウエオ日本語文字漢字今雨、。「」";

struct LoadedFace {
  FT_Face face = nullptr;
  bool syntheticBold = false;
  // The em box's part above the baseline and below it, in font units.
  int ascentUnits = 0;
  int descentUnits = 0;
  long sizedFor = -1;   // size in 1/64 pixel the face is currently set to
  int ascentPixels = 0; // baseline of the cell at that size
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

// Of the fonts fontconfig sorts for a Japanese pattern, the one that shows the most of the
// Japanese sample; false when none shows any of it.
bool BestJapaneseFont(int weight, std::string& file, int& index, int& matchedWeight) {
  FcPattern* pattern = MakePattern(std::string(), weight);
  if (!pattern) return false;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  int best = 0;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcCharSet* chars = nullptr;
    FcChar8* path = nullptr;
    if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch || !chars ||
        FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch || !path)
      continue;
    int shown = 0;
    for (const char32_t* c = kJapaneseSample; *c; ++c) shown += FcCharSetHasChar(chars, *c) ? 1 : 0;
    if (shown <= best) continue;
    best = shown;
    file = reinterpret_cast<const char*>(path);
    index = 0;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    matchedWeight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &matchedWeight);
  }
  if (set) FcFontSetDestroy(set);
  FcPatternDestroy(pattern);
  return best > 0;
}

bool ShowsJapanese(FT_Face face) { return FT_Get_Char_Index(face, 0x3042) != 0; }  // あ

// A font file read through its descriptor as FreeType asks for each part, instead of mapped
// whole: a Japanese face is several megabytes, of which a run of the game reads a scattered
// few hundred glyphs, and every page a glyph's outline touches in a mapping would stay resident.
// A file cut short while it is open reads short (FreeType then reports an error) where a
// mapping would take the game down.
struct FontFileStream {
  FT_StreamRec stream{};
  int fd = -1;
};

unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  // A count of zero asks whether the offset can be sought to: 0 for yes.
  if (count == 0) return offset <= stream->size ? 0 : 1;
  const int fd = static_cast<FontFileStream*>(stream->descriptor.pointer)->fd;
  unsigned long done = 0;
  while (done < count) {
    const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<unsigned long>(n);
  }
  return done;
}

void CloseFontFile(FT_Stream stream) {
  auto* file = static_cast<FontFileStream*>(stream->descriptor.pointer);
  close(file->fd);
  delete file;
}

// FT_New_Face with the file read as above; the face owns the stream and closes it when done
// (FreeType closes it too when the face cannot be opened).
FT_Error OpenFaceReadingFile(FT_Library library, const std::string& path, int index, FT_Face* face) {
  *face = nullptr;
  if (!library) return FT_Err_Invalid_Library_Handle;  // FreeType would not take the stream then
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FT_Err_Cannot_Open_Resource;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    close(fd);
    return FT_Err_Cannot_Open_Resource;
  }
  auto* file = new FontFileStream;
  file->fd = fd;
  file->stream.size = static_cast<unsigned long>(st.st_size);
  file->stream.descriptor.pointer = file;
  file->stream.read = &ReadFontFile;
  file->stream.close = &CloseFontFile;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &file->stream;
  return FT_Open_Face(library, &args, index, face);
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
  // (face name, bold) -> the file fontconfig matched, when it has no Japanese and another
  // face stands in for it
  std::map<std::string, std::string> substituted;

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
    if (OpenFaceReadingFile(library, file, index, &lf.face) != 0) lf.face = nullptr;
    if (lf.face) {
      lf.syntheticBold = syntheticBold;
      // The em is laid into the cell with the baseline where the font puts it in its em box
      // (the typographic ascent and descent, which span one em in Japanese fonts).
      const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(lf.face, FT_SFNT_OS2));
      if (os2 && os2->version != 0xFFFF && os2->sTypoAscender > 0 && os2->sTypoDescender <= 0) {
        lf.ascentUnits = os2->sTypoAscender;
        lf.descentUnits = -os2->sTypoDescender;
      } else if (lf.face->ascender > 0 && lf.face->descender <= 0) {
        lf.ascentUnits = lf.face->ascender;
        lf.descentUnits = -lf.face->descender;
      } else {
        lf.ascentUnits = 7;
        lf.descentUnits = 1;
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
      // A face without Japanese (the name of a Latin font, or no Japanese font installed, so
      // that fontconfig fell back on whatever it has) gives way to the face that shows most
      // Japanese; its metrics would only shrink or misplace the text.
      if (!face || !ShowsJapanese(face->face)) {
        const std::string matchedFile = face ? file : std::string();
        std::string bestFile, bestKey;
        int bestIndex = 0, bestWeight = 0;
        if (BestJapaneseFont(weight, bestFile, bestIndex, bestWeight)) {
          if (LoadedFace* best = Open(bestFile, bestIndex, bold && bestWeight < FC_WEIGHT_DEMIBOLD, bestKey)) {
            face = best;
            key = bestKey;
            substituted[nameKey] = matchedFile.empty() ? std::string("(none)") : matchedFile;
          }
        }
      }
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

  // Sets the face to an em of size64 / 64 pixels in a cell of cellHeight.
  static bool SizeFor(LoadedFace& f, long size64, int cellHeight) {
    if (size64 < 64) size64 = 64;
    if (f.sizedFor == size64) return true;
    if (FT_Set_Char_Size(f.face, 0, size64, 72, 72) != 0) return false;
    f.sizedFor = size64;
    const long units = static_cast<long>(f.ascentUnits) + f.descentUnits;
    f.ascentPixels = static_cast<int>((static_cast<long>(f.ascentUnits) * cellHeight + units / 2) / units);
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

std::string CFreeTypeGlyphSource::FaceWarning(const std::string& face) {
  static constexpr char kInstall[] =
      "no Japanese font is installed, so the game's text cannot be shown; install the package "
      "fonts-ipafont-gothic (sudo apt install fonts-ipafont-gothic)";
  LoadedFace* used = impl_->library ? impl_->ForName(face, 400) : nullptr;
  if (!used || !ShowsJapanese(used->face)) return kInstall;
  auto it = impl_->substituted.find(face + "\nr");
  if (it == impl_->substituted.end()) return {};
  return "the font " + it->second + " has no Japanese characters; the text is drawn with " +
         std::string(used->face->family_name ? used->face->family_name : "another font") + " instead";
}

namespace {

// Renders one character hard-edged at the face's current size into image, placed against the
// cell's top-left corner with the baseline at the face's ascentPixels.
void RenderGlyph(LoadedFace& face, uint32_t codePoint, GlyphImage& image) {
  image = GlyphImage{};
  FT_Face ft = face.face;
  if (FT_Load_Char(ft, codePoint, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return;
  FT_GlyphSlot slot = ft->glyph;
  int extraAdvance = 0;
  if (face.syntheticBold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    const FT_Pos strength = FT_MulFix(ft->units_per_EM, ft->size->metrics.y_scale) / 24;
    FT_Outline_Embolden(&slot->outline, strength);
    extraAdvance = 1;
  }
  image.advance = static_cast<int>((slot->advance.x + 32) >> 6) + extraAdvance;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.width == 0 || bm.rows == 0) return;
  image.width = static_cast<int>(bm.width);
  image.height = static_cast<int>(bm.rows);
  image.left = slot->bitmap_left;
  image.top = face.ascentPixels - slot->bitmap_top;
  image.bits.assign(static_cast<size_t>(image.width) * image.height, 0);
  const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
  for (int j = 0; j < image.height; ++j) {
    const int srcRow = bm.pitch < 0 ? image.height - 1 - j : j;
    const unsigned char* row = bm.buffer + static_cast<size_t>(srcRow) * pitch;
    uint8_t* out = image.bits.data() + static_cast<size_t>(j) * image.width;
    for (int i = 0; i < image.width; ++i) out[i] = (row[i >> 3] >> (7 - (i & 7))) & 1;
  }
}

// Moves a picture that fits the cell into it; cuts one that does not fit at the cell's edges.
void KeepInside(GlyphImage& image, int cellWidth, int cellHeight) {
  if (image.width <= 0 || image.height <= 0) return;
  auto place = [](int& pos, int size, int cell) {
    if (size <= cell) pos = pos < 0 ? 0 : (pos + size > cell ? cell - size : pos);
  };
  place(image.left, image.width, cellWidth);
  place(image.top, image.height, cellHeight);
  const int i0 = std::max(0, -image.left), i1 = std::min(image.width, cellWidth - image.left);
  const int j0 = std::max(0, -image.top), j1 = std::min(image.height, cellHeight - image.top);
  if (i0 == 0 && j0 == 0 && i1 == image.width && j1 == image.height) return;
  GlyphImage cut;
  cut.advance = image.advance;
  if (i1 > i0 && j1 > j0) {
    cut.left = image.left + i0;
    cut.top = image.top + j0;
    cut.width = i1 - i0;
    cut.height = j1 - j0;
    cut.bits.resize(static_cast<size_t>(cut.width) * cut.height);
    for (int j = 0; j < cut.height; ++j)
      for (int i = 0; i < cut.width; ++i) cut.bits[static_cast<size_t>(j) * cut.width + i] = image.At(i0 + i, j0 + j);
  }
  image = std::move(cut);
}

}  // namespace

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
  // The em is the cell height, so the ink fills the cell as the scripts' layout expects.
  const int cellHeight = request.cellHeight;
  const int cellWidth = request.cellWidth > 0 ? request.cellWidth : cellHeight;
  long size64 = 64L * cellHeight;
  if (!Impl::SizeFor(*face, size64, cellHeight)) return false;
  RenderGlyph(*face, request.codePoint, image);
  // A glyph larger than its cell (accented capitals, wide symbols) is drawn a little smaller
  // rather than over its neighbours; it keeps its advance.
  const int advance = image.advance;
  for (int tries = 0; tries < 4 && (image.width > cellWidth || image.height > cellHeight); ++tries) {
    const long fitW = size64 * cellWidth / std::max(image.width, 1);
    const long fitH = size64 * cellHeight / std::max(image.height, 1);
    size64 = std::min({size64 - 16, fitW, fitH});
    if (size64 < 64 || !Impl::SizeFor(*face, size64, cellHeight)) break;
    RenderGlyph(*face, request.codePoint, image);
  }
  image.advance = advance;
  KeepInside(image, cellWidth, cellHeight);
  return true;
}
