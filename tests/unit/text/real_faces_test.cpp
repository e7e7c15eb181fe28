// Text drawn with real faces, each test with a fontconfig configuration of its own that holds
// only the faces it expects: the em fills the cell, every glyph stays in its cell, codes with
// no character are empty cells, and a face without Japanese gives way to one with it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "font_config.h"
#include "graphics/pixel_format.h"
#include "graphics/surface.h"
#include "text/font_draw.h"
#include "text/freetype_glyph_source.h"

namespace {

using fixture::PrivateFontConfig;

constexpr char kFace[] = "ＭＳ ゴシック";

struct Face {
  const char* name;
  const char* file;
};
const Face kJapaneseFaces[] = {{"IPAGothic", fixture::kIpaGothicFile}, {"VL Gothic", fixture::kVlGothicFile}};

#define ASSERT_PRIVATE_FONTS(config, files)                                                             \
  PrivateFontConfig config(files);                                                                      \
  ASSERT_TRUE(config.Ready()) << "a font of the test is missing (scripts/packages.txt installs them)"

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

int Ink(const GlyphImage& g) {
  int n = 0;
  for (uint8_t b : g.bits) n += b;
  return n;
}

TEST(RealFaces, TheEmIsTheCellAndEveryGlyphStaysInItsCell) {
  for (const Face& face : kJapaneseFaces) {
    SCOPED_TRACE(face.name);
    ASSERT_PRIVATE_FONTS(config, {face.file});
    CFreeTypeGlyphSource source;
    EXPECT_EQ(BaseName(source.ResolveFile(kFace, 400)), BaseName(face.file));
    EXPECT_EQ(source.FaceWarning(kFace), "");
    for (int cell : {16, 21, 42}) {
      for (int weight : {400, 1000}) {
        // Kana, kanji, punctuation, full-width forms, and Latin letters that reach above or
        // below the usual lines.
        const char32_t* full = U"あ日本語鬱字「」、。｜＿Ｗ";
        const char32_t* half = U"AgjÅ_W|ｶﾟ";
        for (const auto& [text, width] : {std::pair{full, cell}, std::pair{half, cell / 2}}) {
          for (const char32_t* c = text; *c; ++c) {
            GlyphRequest request{kFace, cell, weight, static_cast<uint32_t>(*c), width};
            GlyphImage g;
            ASSERT_TRUE(source.Render(request, g));
            ASSERT_GT(Ink(g), 0) << std::hex << uint32_t(*c) << std::dec << " at " << cell;
            EXPECT_GE(g.left, 0) << std::hex << uint32_t(*c) << std::dec << " at " << cell;
            EXPECT_GE(g.top, 0) << std::hex << uint32_t(*c) << std::dec << " at " << cell;
            EXPECT_LE(g.left + g.width, width) << std::hex << uint32_t(*c) << std::dec << " at " << cell;
            EXPECT_LE(g.top + g.height, cell) << std::hex << uint32_t(*c) << std::dec << " at " << cell;
          }
        }
        // The em is the cell: a full-width character advances by the cell height, and a
        // kanji's ink fills most of it.
        GlyphImage kana, kanji;
        ASSERT_TRUE(source.Render({kFace, cell, weight, 0x3042, cell}, kana));
        EXPECT_EQ(kana.advance, cell + (weight == 1000 ? 1 : 0));  // neither face has a bold: emboldened
        ASSERT_TRUE(source.Render({kFace, cell, weight, 0x9B31, cell}, kanji));  // 鬱
        EXPECT_GE(kanji.height, cell * 8 / 10) << cell;
      }
    }
  }
}

// The same page in two Japanese faces: each draws its own glyphs, and in both every inked
// pixel lies in the cell of its character (the outlined and anti-aliased looks add at most one
// pixel of edge around it).
TEST(RealFaces, OnePageInTwoFacesStaysInItsCells) {
  const char* text = "「雨の日は、Ａｇ鬱ＷＷ」abc_Wgj ｶﾅ。";
  std::vector<std::pair<int, int>> cells;  // x range of each character
  std::vector<std::vector<uint8_t>> pictures;
  constexpr int kW = 21, kH = 21, kX = 6, kY = 10;
  for (const Face& face : kJapaneseFaces) {
    SCOPED_TRACE(face.name);
    ASSERT_PRIVATE_FONTS(config, {face.file});
    CFontDraw font;
    font.Init();
    std::vector<uint8_t> picture;
    for (int style : {0, 2, 3, 4}) {
      SCOPED_TRACE(style);
      CDirectDrawSurface s;
      ASSERT_EQ(s.CreateInFormat(600, 50, CDirectDrawSurface::kCapsSystemMemory, kFormat8888), 0);
      font.SetStyle(style);
      font.SetSize(kW, kH);
      font.SetPos(kX, kY);
      font.DrawString(&s, text);
      cells.clear();
      int x = kX;
      for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        const bool two = (*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC);
        const int advance = two ? kW : kW / 2;
        if (*p != ' ') cells.emplace_back(x, x + advance);
        x += advance;
        p += two ? 2 : 1;
      }
      const int margin = style == 0 ? 0 : 1;
      std::vector<int> inkPerCell(cells.size(), 0);
      for (int yy = 0; yy < 50; ++yy)
        for (int xx = 0; xx < 600; ++xx) {
          if (!s.alpha.At(xx, yy)) continue;
          ASSERT_GE(yy, kY - margin) << xx;
          ASSERT_LT(yy, kY + kH + margin) << xx;
          bool inOne = false;
          for (size_t i = 0; i < cells.size(); ++i) {
            if (xx >= cells[i].first - margin && xx < cells[i].second + margin) inOne = true;
            if (xx >= cells[i].first && xx < cells[i].second) ++inkPerCell[i];
          }
          ASSERT_TRUE(inOne) << "ink at " << xx << "," << yy << " outside every cell";
        }
      for (size_t i = 0; i < cells.size(); ++i) EXPECT_GT(inkPerCell[i], 2) << "character " << i;
      if (style == 0)
        for (int yy = 0; yy < 50; ++yy)
          for (int xx = 0; xx < 600; ++xx) picture.push_back(s.alpha.At(xx, yy));
    }
    pictures.push_back(picture);
  }
  EXPECT_NE(pictures[0], pictures[1]) << "both runs drew with the same face";
}

TEST(RealFaces, CodesWithoutACharacterAreEmptyCells) {
  // DejaVu Sans has a glyph for the replacement character; it must not stand in for codes
  // cp932 has no character for.
  ASSERT_PRIVATE_FONTS(config, (std::vector<std::string>{fixture::kIpaGothicFile, fixture::kDejaVuSansFile}));
  CFontDraw font;
  font.Init();
  // あ, an unassigned pair, あ, the single bytes 0x80, 0xA0, 0xFD, a user-defined code, あ.
  const char text[] = "あ\x85\x40あ\x80\xA0\xFD\xF0\x40あ";
  const int starts[] = {0, 20, 40, 60, 70, 80, 90, 110};
  const bool inked[] = {true, false, true, false, false, false, false, true};
  for (int style : {0, 2}) {
    CDirectDrawSurface s;
    ASSERT_EQ(s.CreateInFormat(200, 30, CDirectDrawSurface::kCapsSystemMemory, kFormat565), 0);
    font.SetStyle(style);
    font.SetSize(20, 20);
    font.SetPos(0, 5);
    font.DrawString(&s, text);
    for (int i = 0; i < 8; ++i) {
      const int end = i + 1 < 8 ? starts[i + 1] : 130;
      int ink = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = starts[i]; x < end; ++x) ink += s.alpha.At(x, y) != 0;
      if (inked[i]) {
        EXPECT_GT(ink, 20) << "cell " << i << " style " << style;
      } else {
        EXPECT_EQ(ink, 0) << "cell " << i << " style " << style;
      }
    }
  }
}

TEST(RealFaces, AFaceWithoutJapaneseGivesWayAndIsReported) {
  ASSERT_TRUE(fixture::FileExists(fixture::kDejaVuSansFile)) << "fonts-dejavu-core is not installed";
  // No Japanese font at all: the player is told which package to install.
  {
    ASSERT_PRIVATE_FONTS(config, {fixture::kDejaVuSansFile});
    CFreeTypeGlyphSource source;
    const std::string warning = source.FaceWarning(kFace);
    EXPECT_NE(warning.find("fonts-ipafont-gothic"), std::string::npos) << warning;
    GlyphImage g;
    ASSERT_TRUE(source.Render({kFace, 21, 400, 0x3042, 21}, g));
    EXPECT_GE(g.left, 0);
    EXPECT_GE(g.top, 0);
    EXPECT_LE(g.left + g.width, 21);
    EXPECT_LE(g.top + g.height, 21);
  }
  // The Japanese face's own pictures, to compare with.
  std::vector<GlyphImage> ipa(2);
  {
    ASSERT_PRIVATE_FONTS(config, {fixture::kIpaGothicFile});
    CFreeTypeGlyphSource source;
    ASSERT_TRUE(source.Render({"IPAGothic", 21, 400, 'A', 10}, ipa[0]));
    ASSERT_TRUE(source.Render({"IPAGothic", 21, 400, 0x3042, 21}, ipa[1]));
  }
  // A Latin face asked for by name, with a Japanese face installed beside it: the Japanese
  // face draws everything, Latin letters too, and the substitution is reported.
  ASSERT_PRIVATE_FONTS(config, (std::vector<std::string>{fixture::kDejaVuSansFile, fixture::kIpaGothicFile}));
  CFreeTypeGlyphSource source;
  EXPECT_EQ(BaseName(source.ResolveFile("DejaVu Sans", 400)), "DejaVuSans.ttf");
  const std::string warning = source.FaceWarning("DejaVu Sans");
  EXPECT_NE(warning.find("DejaVuSans.ttf"), std::string::npos) << warning;
  EXPECT_NE(warning.find("IPAGothic"), std::string::npos) << warning;
  GlyphImage latin, kana;
  ASSERT_TRUE(source.Render({"DejaVu Sans", 21, 400, 'A', 10}, latin));
  ASSERT_TRUE(source.Render({"DejaVu Sans", 21, 400, 0x3042, 21}, kana));
  EXPECT_EQ(latin.bits, ipa[0].bits);
  EXPECT_EQ(latin.left, ipa[0].left);
  EXPECT_EQ(latin.top, ipa[0].top);
  EXPECT_EQ(kana.bits, ipa[1].bits);
}

// The font file is read as glyphs are drawn, never mapped: its pages do not stay with the game,
// and a file cut short while the game runs (rewritten in place by an upgrade) only loses the
// glyphs that lay beyond the cut, where a mapping of it would end the game at the first of them.
TEST(RealFaces, TheFontFileIsReadNotMappedAndACutFileLosesOnlyItsGlyphs) {
  ASSERT_TRUE(fixture::FileExists(fixture::kVlGothicFile)) << "fonts-vlgothic is not installed";
  char pattern[] = "/tmp/krv_cut_font_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path copy = dir / "VL-Gothic-Regular.ttf";
  std::filesystem::copy_file(fixture::kVlGothicFile, copy);
  {
    ASSERT_PRIVATE_FONTS(config, {copy.string()});
    CFreeTypeGlyphSource source;
    ASSERT_EQ(BaseName(source.ResolveFile(kFace, 400)), copy.filename().string());
    // Kanji from all over the font's glyph order.
    std::vector<uint32_t> kanji;
    for (uint32_t cp = 0x4E00; cp < 0x9FA0; cp += 97) kanji.push_back(cp);
    int inkedBefore = 0;
    for (uint32_t cp : kanji) {
      GlyphImage g;
      ASSERT_TRUE(source.Render({kFace, 21, 400, cp, 21}, g));
      inkedBefore += Ink(g) > 0;
    }
    EXPECT_GT(inkedBefore, static_cast<int>(kanji.size()) * 9 / 10);
    std::ifstream maps("/proc/self/maps");
    std::stringstream lines;
    lines << maps.rdbuf();
    EXPECT_EQ(lines.str().find(copy.string()), std::string::npos) << "the font file is mapped";

    std::filesystem::resize_file(copy, std::filesystem::file_size(copy) / 2);
    int inkedAfter = 0;
    for (uint32_t cp : kanji) {
      GlyphImage g;
      ASSERT_TRUE(source.Render({kFace, 21, 400, cp, 21}, g));
      inkedAfter += Ink(g) > 0;
    }
    EXPECT_LT(inkedAfter, inkedBefore) << "the cut reached no glyph";
    EXPECT_GT(inkedAfter, 0) << "the glyphs before the cut are still drawn";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
