#include "text/font_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "font_config.h"
#include "graphics/pixel_format.h"
#include "graphics/surface.h"
#include "resources/dib.h"
#include "synthetic_glyphs.h"
#include "text/freetype_glyph_source.h"

namespace {

// The code point 'A' is drawn by the synthetic source for one-byte tests.
constexpr uint32_t kA = 'A';

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

uint32_t RawPixel(CDirectDrawSurface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + x * BytesPerPixel(s.FormatCode());
  switch (s.FormatCode()) {
    case kFormat555:
    case kFormat565: return static_cast<uint32_t>(p[0] | p[1] << 8);
    case kFormat8888: return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
    default: return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
  }
}

Rgb PixelRgb(CDirectDrawSurface& s, int x, int y) {
  const uint32_t v = RawPixel(s, x, y);
  switch (s.FormatCode()) {
    case kFormat555: return {int((v >> 10) & 31) << 3, int((v >> 5) & 31) << 3, int(v & 31) << 3};
    case kFormat565: return {int((v >> 11) & 31) << 3, int((v >> 5) & 63) << 2, int(v & 31) << 3};
    default: return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
  }
}

// The value a channel keeps after packing into the format.
int Narrow(int format, int channel, int which) {
  if (format == kFormat555) return channel & ~7;
  if (format == kFormat565) return which == 1 ? channel & ~3 : channel & ~7;
  return channel;
}

class FontDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { font.Init(&glyphs); }

  void MakeSurface(CDirectDrawSurface& s, int format, int w, int h) {
    ASSERT_EQ(s.CreateInFormat(w, h, CDirectDrawSurface::kCapsSystemMemory, format), 0);
  }
  void Fill(CDirectDrawSurface& s, int r, int g, int b, int alpha) {
    s.FillRect(0, 0, s.Width(), s.Height(), r, g, b);
    s.alpha.Fill(alpha);
  }

  SyntheticGlyphs glyphs;
  CFontDraw font;
};

const int kAllFormats[] = {kFormatDib, kFormat555, kFormat565, kFormat888, kFormat8888};

// ---- settings ----

TEST_F(FontDrawTest, InitGivesDefaults) {
  font.SetSize(5, 7);
  font.SetStyle(4);
  font.Init(&glyphs);
  EXPECT_STREQ(font.Face(), "ＭＳ ゴシック");
  EXPECT_EQ(font.Width(), 20);
  EXPECT_EQ(font.Height(), 20);
  EXPECT_EQ(font.Weight(), 400);
  EXPECT_EQ(font.StyleCode(), 0);
  EXPECT_EQ(font.Red() + font.Green() + font.Blue(), 3 * 255);
}

TEST_F(FontDrawTest, SettersClamp) {
  struct Case { int level, weight; } weights[] = {{10, 1000}, {12, 1000}, {-1, 0}, {4, 400}, {0, 0}};
  for (auto c : weights) {
    font.SetWeight(c.level);
    EXPECT_EQ(font.Weight(), c.weight) << c.level;
  }
  struct StyleCase { int in, out; } styles[] = {{-3, 0}, {2, 2}, {6, 6}, {9, 6}};
  for (auto c : styles) {
    font.SetStyle(c.in);
    EXPECT_EQ(font.StyleCode(), c.out) << c.in;
  }
  font.SetSize(-4, -1);
  EXPECT_EQ(font.Width(), 0);
  EXPECT_EQ(font.Height(), 0);
  // A face name is cut to 31 bytes, never in the middle of a two-byte character.
  font.SetFace("ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱ");  // 17 two-byte characters
  EXPECT_EQ(std::strlen(font.Face()), 30u);
}

TEST_F(FontDrawTest, NonDrawingStylesRestorePositionAndClampColour) {
  glyphs.Set(kA, SyntheticGlyphs::Block(0, 0, 4, 4));
  for (int style : {1, 5, 6}) {
    CDirectDrawSurface s;
    MakeSurface(s, kFormat8888, 32, 16);
    font.SetStyle(style);
    font.SetSize(8, 8);
    font.SetPos(3, 4);
    font.SetColor(300, -5, 128);
    font.DrawString(&s, "AAA");
    EXPECT_EQ(font.X(), 3);
    EXPECT_EQ(font.Y(), 4);
    EXPECT_EQ(font.Red(), 255);
    EXPECT_EQ(font.Green(), 0);
    EXPECT_EQ(font.Blue(), 128);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(s.alpha.At(x, y), 0) << style;
    EXPECT_FALSE(s.IsDirty());
  }
}

// ---- anti-aliased coverage and compositing ----

TEST_F(FontDrawTest, IsolatedSampleOpacityPerFormat) {
  // One set sample at (2, 2) of the doubled cell: only box pixel (1, 1) sees it, as its centre.
  glyphs.Set(kA, {{2, 2}});
  struct Case { int format, p; } cases[] = {
      {kFormatDib, 31}, {kFormat555, 143}, {kFormat565, 143}, {kFormat888, 143}, {kFormat8888, 143}};
  for (auto c : cases) {
    CDirectDrawSurface s;
    MakeSurface(s, c.format, 8, 8);
    font.SetStyle(2);
    font.SetSize(4, 4);
    font.SetPos(0, 0);
    font.SetColor(200, 100, 48);
    font.DrawString(&s, "A");
    EXPECT_EQ(s.alpha.At(1, 1), c.p) << c.format;
    EXPECT_EQ(PixelRgb(s, 1, 1), (Rgb{Narrow(c.format, 200, 0), Narrow(c.format, 100, 1), Narrow(c.format, 48, 2)}))
        << c.format;
    int touched = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) touched += s.alpha.At(x, y) != 0;
    EXPECT_EQ(touched, 1) << c.format;
  }
}

TEST_F(FontDrawTest, CoverageCountsNeighboursCornersOnlyThroughBonus) {
  // Samples are read around (2c, 2r) of the doubled cell. Each case sets samples and names the
  // coverage K that box pixel (1, 1) (centre sample (2, 2)) must get; P = (K + 8) × 255 / 16.
  struct Case { const char* what; SyntheticGlyphs::Dots dots; int k; } cases[] = {
      {"corner (-1,-1) alone", {{1, 1}}, 0},
      {"corner (1,1) alone", {{3, 3}}, 0},
      {"corner (-1,1) counts", {{1, 3}}, 1},
      {"corner (1,-1) counts", {{3, 1}}, 1},
      {"left and right without centre", {{1, 2}, {3, 2}}, 2},
      {"centre with left and right: bonus", {{2, 2}, {1, 2}, {3, 2}}, 4},
      {"centre with both bonus-only corners", {{2, 2}, {1, 1}, {3, 3}}, 2},
      {"centre with up only", {{2, 2}, {2, 1}}, 2},
      {"full 3x3", SyntheticGlyphs::Block(1, 1, 3, 3), 8},
  };
  for (const auto& c : cases) {
    glyphs.Set(kA, c.dots);
    font.Cache().Clear();
    CDirectDrawSurface s;
    MakeSurface(s, kFormat8888, 8, 8);
    font.SetStyle(2);
    font.SetSize(4, 4);
    font.SetPos(0, 0);
    font.DrawString(&s, "A");
    const int expected = c.k ? ((c.k + 8) * 255) >> 4 : 0;
    EXPECT_EQ(s.alpha.At(1, 1), expected) << c.what;
  }
}

TEST_F(FontDrawTest, CompositingOverOpaqueAndTransparent) {
  glyphs.Set(kA, {{2, 2}});  // P = 143 in 8888
  struct Case { int alpha; Rgb expected; int newAlpha; } cases[] = {
      // alpha 0: the ink exactly, alpha P
      {0, {200, 100, 48}, 143},
      // alpha 255: S = 112, A' = 255, channel = (old × 112 + ink × 143) / 255
      {255, {(10 * 112 + 200 * 143) / 255, (20 * 112 + 100 * 143) / 255, (30 * 112 + 48 * 143) / 255}, 255},
      // alpha 100: S = 100 × 112 / 255 = 43, A' = 186
      {100, {(10 * 43 + 200 * 143) / 186, (20 * 43 + 100 * 143) / 186, (30 * 43 + 48 * 143) / 186}, 186},
  };
  for (const auto& c : cases) {
    CDirectDrawSurface s;
    MakeSurface(s, kFormat8888, 8, 8);
    Fill(s, 10, 20, 30, c.alpha);
    font.SetStyle(2);
    font.SetSize(4, 4);
    font.SetPos(0, 0);
    font.SetColor(200, 100, 48);
    font.DrawString(&s, "A");
    EXPECT_EQ(PixelRgb(s, 1, 1), c.expected) << c.alpha;
    EXPECT_EQ(s.alpha.At(1, 1), c.newAlpha) << c.alpha;
    EXPECT_EQ(PixelRgb(s, 0, 0), (Rgb{10, 20, 30}));
    EXPECT_EQ(s.alpha.At(0, 0), c.alpha);
    EXPECT_EQ(RawPixel(s, 1, 1) >> 24, 0u);  // the fourth byte stays zero
  }
}

TEST_F(FontDrawTest, SixteenBitBlendWidensAndNarrows) {
  glyphs.Set(kA, {{2, 2}});
  CDirectDrawSurface s;
  MakeSurface(s, kFormat565, 8, 8);
  Fill(s, 0xF8, 0xFC, 0xF8, 255);  // white in 565 widens to (248, 252, 248)
  font.SetStyle(2);
  font.SetSize(4, 4);
  font.SetPos(0, 0);
  font.SetColor(0, 0, 0);
  font.DrawString(&s, "A");
  // S = 112: red (248 × 112) / 255 = 108 → 13 << 11; green 252 × 112 / 255 = 110 → 27 << 5; blue 13
  EXPECT_EQ(RawPixel(s, 1, 1), (13u << 11) | (27u << 5) | 13u);
}

// ---- plain ----

TEST_F(FontDrawTest, PlainCopiesSetSamplesAndAdvancesByHalfWidth) {
  glyphs.Set(kA, {{0, 0}});
  glyphs.Set(0x3042, {{1, 0}});  // あ
  CDirectDrawSurface s;
  MakeSurface(s, kFormat565, 40, 8);
  font.SetStyle(0);
  font.SetSize(5, 4);  // one-byte advance 2 (the half pixel is lost), two-byte 5
  font.SetPos(1, 2);
  font.SetColor(255, 255, 255);
  font.DrawString(&s, "AAあA");
  // 'A' at 1, 3; あ at 5 (its dot at 6); 'A' at 10
  std::vector<int> set;
  for (int x = 0; x < 40; ++x)
    if (s.alpha.At(x, 2)) set.push_back(x);
  EXPECT_EQ(set, (std::vector<int>{1, 3, 6, 10}));
  EXPECT_EQ(RawPixel(s, 6, 2), 0xFFFFu);
  EXPECT_EQ(glyphs.requests.front().cellHeight, 4);
}

TEST_F(FontDrawTest, AtMost1024CharactersPerCall) {
  glyphs.Set(kA, {{0, 0}});
  CDirectDrawSurface s;
  MakeSurface(s, kFormat8888, 1100, 2);
  font.SetSize(2, 1);  // advance 1 per one-byte character
  font.SetPos(0, 0);
  const std::string text(1030, 'A');
  font.DrawString(&s, text.c_str());
  EXPECT_EQ(s.alpha.At(1023, 0), 255);
  EXPECT_EQ(s.alpha.At(1024, 0), 0);
}

// ---- outlined ----

TEST_F(FontDrawTest, OutlineRingsAveragedDown) {
  // One doubled sample at (4, 4): ink there, grey on its four neighbours, black two steps out.
  glyphs.Set(kA, {{4, 4}});
  struct Expect { int x, y; Rgb rgb; };
  const Expect e8888[] = {
      {2, 2, {(200 + 256) >> 2, (100 + 256) >> 2, (40 + 256) >> 2}},  // ink, two greys, black
      {1, 2, {32, 32, 32}},                                           // black, grey, black, black
      {2, 1, {32, 32, 32}},
      {3, 2, {0, 0, 0}},                                              // the black ring
  };
  CDirectDrawSurface s;
  MakeSurface(s, kFormat8888, 8, 8);
  font.SetStyle(3);
  font.SetSize(4, 4);
  font.SetPos(0, 0);
  font.SetColor(200, 100, 40);
  font.DrawString(&s, "A");
  for (const auto& e : e8888) {
    EXPECT_EQ(PixelRgb(s, e.x, e.y), e.rgb) << e.x << "," << e.y;
    EXPECT_EQ(s.alpha.At(e.x, e.y), 255);
  }
  EXPECT_EQ(s.alpha.At(1, 1), 0);  // diagonal: outside both rings
  EXPECT_EQ(s.alpha.At(3, 3), 0);

  // In 565 the average is taken on the packed fields: ink (25, 25, 5), grey (16, 32, 16).
  CDirectDrawSurface t;
  MakeSurface(t, kFormat565, 8, 8);
  font.DrawString(&t, "A");
  EXPECT_EQ(RawPixel(t, 2, 2), (((25u + 32) >> 2) << 11) | (((25u + 64) >> 2) << 5) | ((5u + 32) >> 2));
  EXPECT_EQ(RawPixel(t, 1, 2), (4u << 11) | (8u << 5) | 4u);
}

TEST_F(FontDrawTest, OutlinedAntiAliasedUsesMaskCoverage) {
  glyphs.Set(kA, {{4, 4}});
  CDirectDrawSurface s;
  MakeSurface(s, kFormat565, 8, 8);
  font.SetStyle(4);
  font.SetSize(4, 4);
  font.SetPos(0, 0);
  font.SetColor(200, 100, 40);
  font.DrawString(&s, "A");
  // Box (2, 2): mask centre, its four neighbours and the up/down bonus: K = 6, P = 191 in
  // every format; onto alpha 0 the colour is the average itself.
  EXPECT_EQ(s.alpha.At(2, 2), 191);
  EXPECT_EQ(RawPixel(s, 2, 2), (14u << 11) | (22u << 5) | 9u);
  // Box (1, 2): mask centre (two steps left) and its right neighbour: K = 2, P = 63.
  EXPECT_EQ(s.alpha.At(1, 2), 63);
  EXPECT_EQ(s.alpha.At(1, 1), 0);
}

// ---- clipping ----

TEST_F(FontDrawTest, BoxesAreCutAtTheSurfaceEdges) {
  glyphs.Set(kA, SyntheticGlyphs::Block(-2, -2, 40, 40));  // covers the whole box and more
  struct Pos { int x, y; } positions[] = {{6, 7}, {-5, -3}, {9, -10}, {-20, 5}};
  for (int format : kAllFormats) {
    for (int style : {0, 2, 3, 4}) {
      for (auto pos : positions) {
        CDirectDrawSurface s;
        MakeSurface(s, format, 12, 10);
        const size_t guard = static_cast<size_t>(s.Pitch()) * 2;
        std::memset(s.Row(10), 0x5A, guard);
        font.SetStyle(style);
        font.SetSize(4, 6);  // box 8 × 6
        font.SetPos(pos.x, pos.y);
        font.SetColor(255, 255, 255);
        font.DrawString(&s, "A");
        for (int y = 0; y < 10; ++y)
          for (int x = 0; x < 12; ++x) {
            const bool inBox = x >= pos.x && x < pos.x + 8 && y >= pos.y && y < pos.y + 6;
            if (!inBox) {
              ASSERT_EQ(s.alpha.At(x, y), 0) << format << " " << style << " " << x << "," << y;
              ASSERT_EQ(RawPixel(s, x, y) & 0xFFFFFFu, 0u) << format << " " << style;
            }
          }
        for (size_t i = 0; i < guard; ++i) ASSERT_EQ(s.Row(10)[i], 0x5A) << format << " " << style;
      }
    }
  }
}

// ---- drawing onto a bitmap ----

TEST_F(FontDrawTest, BitmapLooks) {
  struct Case { int style; SyntheticGlyphs::Dots dots; int x, y; Rgb expected; } cases[] = {
      // anti-aliased: (backdrop × (8 − K) + ink × K) / 8 with K = 1
      {2, {{2, 2}}, 1, 1, {(10 * 7 + 200) / 8, (20 * 7 + 100) / 8, (30 * 7 + 48) / 8}},
      {2, {{2, 2}}, 0, 0, {10, 20, 30}},
      // outlined at 1×: a lone glyph pixel is ink − 1, its ring black, beyond it untouched
      {3, {{2, 2}}, 2, 2, {199, 99, 47}},
      {3, {{2, 2}}, 3, 3, {0, 0, 0}},
      {3, {{2, 2}}, 4, 2, {10, 20, 30}},
      // outlined anti-aliased: ink, two greys and the untouched backdrop averaged
      {4, {{4, 4}}, 2, 2, {(200 + 256 + 10) >> 2, (100 + 256 + 20) >> 2, (48 + 256 + 30) >> 2}},
      // plain: the ink wherever the glyph is set
      {0, {{3, 1}}, 3, 1, {200, 100, 48}},
  };
  for (const auto& c : cases) {
    glyphs.Set(kA, c.dots);
    font.Cache().Clear();
    CDIB dib;
    dib.Create(12, 10, 1, 24);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        uint8_t* p = dib.Pixel(x, y);
        p[0] = 30, p[1] = 20, p[2] = 10;
      }
    font.SetStyle(c.style);
    font.SetSize(4, 4);
    font.SetPos(0, 0);
    font.SetColor(200, 100, 48);
    font.DrawStringDC(&dib, "A");
    const uint8_t* p = dib.Pixel(c.x, c.y);
    EXPECT_EQ((Rgb{p[2], p[1], p[0]}), c.expected) << "style " << c.style << " at " << c.x << "," << c.y;
  }
}

TEST_F(FontDrawTest, BitmapAdvancesFollowTheFont) {
  glyphs.Set(kA, {{0, 0}}, 7);
  CDIB dib;
  dib.Create(40, 4, 1, 24);
  font.SetStyle(2);
  font.SetSize(4, 2);
  font.SetPos(1, 0);
  font.SetColor(255, 255, 255);
  font.DrawStringDC(&dib, "AAA");
  // K = 1 at box pixel (0, 0) of each character: 255 / 8 = 31
  for (int x : {1, 8, 15}) EXPECT_EQ(dib.Pixel(x, 0)[0], 31) << x;
  EXPECT_EQ(dib.Pixel(2, 0)[0], 0);
}

TEST_F(FontDrawTest, BitmapPlainKeepsTheWidthPerByteGrid) {
  glyphs.Set(kA, {{0, 0}});
  glyphs.Set(0x3042, {{0, 0}});  // あ
  CDIB dib;
  dib.Create(40, 4, 1, 24);
  font.SetStyle(0);
  font.SetSize(4, 2);
  font.SetPos(1, 1);
  font.SetColor(255, 255, 255);
  font.DrawStringDC(&dib, "AあA");
  // byte offsets 0, 1 and 3: x = 1, 5, 13
  std::vector<int> set;
  for (int x = 0; x < 40; ++x)
    if (dib.Pixel(x, 1)[0]) set.push_back(x);
  EXPECT_EQ(set, (std::vector<int>{1, 5, 13}));
}

TEST_F(FontDrawTest, CodesWithoutACharacterAskNoFontAndKeepTheirWidth) {
  // A source that would draw the replacement character and private-use codes as blocks.
  for (uint32_t cp : {0x3042u, 0xFFFDu, 0xE000u, uint32_t('A')}) glyphs.Set(cp, SyntheticGlyphs::Block(0, 0, 8, 8), 20);
  CDirectDrawSurface s;
  MakeSurface(s, kFormat8888, 200, 20);
  font.SetSize(20, 20);
  font.SetPos(0, 0);
  font.DrawString(&s, "\x85\x40\x80\xA0\xFD\xF0\x40あ");  // unassigned, three single bytes, user-defined
  for (const GlyphRequest& r : glyphs.requests) {
    EXPECT_NE(r.codePoint, 0xFFFDu);
    EXPECT_NE(r.codePoint, 0xE000u);
  }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(s.alpha.At(x, y) != 0, x >= 70 && x < 78 && y < 8) << x << "," << y;
  // On a bitmap, where the pen follows each character's advance, they keep their cells' widths.
  CDIB dib;
  dib.Create(200, 20, 1, 24);
  font.SetStyle(2);
  font.DrawStringDC(&dib, "\x85\x40\x80" "A");
  int firstInk = -1;
  for (int x = 0; x < 200 && firstInk < 0; ++x)
    for (int y = 0; y < 20; ++y)
      if (dib.Pixel(x, y)[0]) firstInk = x;
  EXPECT_EQ(firstInk, 30);
}

TEST_F(FontDrawTest, AbsurdSizesAreCutNotOverrun) {
  glyphs.Set(kA, SyntheticGlyphs::Block(0, 0, 3000, 3000));
  for (int style : {0, 2, 3, 4}) {
    CDirectDrawSurface s;
    MakeSurface(s, kFormat565, 30, 20);
    font.SetStyle(style);
    font.SetSize(0x7FFFFFFF, 0x7FFFFFFF);
    font.SetPos(0x7FFFFF00, 5);
    font.DrawString(&s, "AAAA");
    font.SetPos(-5, -7);
    font.DrawString(&s, "AAAA");
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) ASSERT_EQ(s.alpha.At(x, y), 255) << style << " " << x << "," << y;
    CDIB dib;
    dib.Create(30, 20, 1, 24);
    font.DrawStringDC(&dib, "AAAA");
  }
  for (const GlyphRequest& r : glyphs.requests) EXPECT_LE(r.cellHeight, CGlyphCache::kMaxCellHeight);
}

// ---- the installed font ----

TEST(FontDrawRealFont, JapaneseTextDrawsInsideItsBoxes) {
  fixture::PrivateFontConfig fonts({fixture::kIpaGothicFile});
  ASSERT_TRUE(fonts.Ready()) << "fonts-ipafont-gothic is not installed";
  CFontDraw font;
  font.Init();
  const char* text = "日本語の文字、ｶﾅ。";
  const int lengths[] = {2, 2, 2, 2, 2, 2, 2, 1, 1, 2};
  for (int style : {0, 2, 3, 4}) {
    for (int format : {kFormat565, kFormat8888}) {
      CDirectDrawSurface s;
      ASSERT_EQ(s.CreateInFormat(400, 60, CDirectDrawSurface::kCapsSystemMemory, format), 0);
      font.SetStyle(style);
      font.SetWeight(style == 4 ? 10 : 0);
      font.SetSize(21, 21);
      font.SetPos(10, 20);
      font.DrawString(&s, text);
      int x = 10;
      std::vector<int> counts;
      std::vector<int> owner(400, -1);
      for (int i = 0; i < 10; ++i) {
        const int advance = lengths[i] == 2 ? 21 : 10;
        for (int c = x; c < x + advance; ++c) owner[c] = i;
        x += advance;
        counts.push_back(0);
      }
      for (int yy = 0; yy < 60; ++yy)
        for (int xx = 0; xx < 400; ++xx) {
          if (!s.alpha.At(xx, yy)) continue;
          ASSERT_GE(yy, 20) << style;
          ASSERT_LT(yy, 41) << style;
          ASSERT_GE(xx, 10) << style;
          ASSERT_LT(xx, 10 + 21 * 8 + 10 * 2 + 21) << style;  // the last box is 2W wide
          if (owner[xx] >= 0) ++counts[owner[xx]];
        }
      for (int i = 0; i < 10; ++i) EXPECT_GT(counts[i], 4) << "character " << i << " style " << style;
    }
  }
  CFreeTypeGlyphSource source;
  EXPECT_FALSE(source.ResolveFile("ＭＳ ゴシック", 400).empty());
}

TEST(FreeTypeGlyphs, TheCellHeightIsTheEmAndBoldIsHeavier) {
  fixture::PrivateFontConfig fonts({fixture::kIpaGothicFile});
  ASSERT_TRUE(fonts.Ready()) << "fonts-ipafont-gothic is not installed";
  CFreeTypeGlyphSource source;
  for (int cell : {21, 42}) {
    GlyphRequest request{"ＭＳ ゴシック", cell, 400, 0xFF5C};  // full-width vertical line
    GlyphImage bar;
    ASSERT_TRUE(source.Render(request, bar));
    EXPECT_GE(bar.top, 0) << cell;
    EXPECT_LE(bar.top + bar.height, cell) << cell;
    EXPECT_GE(bar.height, cell / 2) << cell;
    request.codePoint = 0x3042;  // あ: a full-width advance of one em, the cell
    GlyphImage regular, bold;
    ASSERT_TRUE(source.Render(request, regular));
    request.weight = 1000;
    ASSERT_TRUE(source.Render(request, bold));
    int r = 0, b = 0;
    for (uint8_t v : regular.bits) r += v;
    for (uint8_t v : bold.bits) b += v;
    EXPECT_GT(b, r) << cell;
    EXPECT_EQ(regular.advance, cell) << cell;
    request.weight = 0;
    GlyphImage zero;
    ASSERT_TRUE(source.Render(request, zero));
    EXPECT_EQ(zero.bits, regular.bits) << "weight 0 is the regular face";
  }
}

}  // namespace
