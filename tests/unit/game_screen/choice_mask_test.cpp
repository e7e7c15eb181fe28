// The mask of a picture choice: every pixel reads back exactly the colour of the picture,
// whether the mask keeps colour indices (up to 256 colours) or whole pixels (more), and a
// choice is picked only by its exact colour.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bmp_fixture.h"
#include "resources/dib.h"
#include "text/choice_mask.h"
#include "text/choice_select.h"

namespace {

using PixelFn = void (*)(int x, int y, uint8_t* bgr);

struct MaskCase {
  const char* name;
  int w, h;
  PixelFn pixel;
  bool indexed;
};

// Three bands in the key colours of a choice mask on black.
void Bands(int, int y, uint8_t* p) {
  static const uint8_t colours[3][3] = {{0, 0, 255}, {255, 0, 0}, {0, 255, 255}};
  p[0] = p[1] = p[2] = 0;
  if (y % 10 < 6) {
    const uint8_t* c = colours[(y / 10) % 3];
    p[0] = c[0], p[1] = c[1], p[2] = c[2];
  }
}
// Colours that differ in one channel only: a grey reading of any one channel would merge them.
void OneChannelApart(int x, int, uint8_t* p) { p[0] = 7, p[1] = uint8_t(x % 4), p[2] = uint8_t(x % 3); }
// Exactly 256 colours, one per pixel.
void Colours256(int x, int y, uint8_t* p) { p[0] = uint8_t(y * 16 + x), p[1] = 1, p[2] = uint8_t(255 - y); }
// 257 colours and more.
void Gradient(int x, int y, uint8_t* p) { p[0] = uint8_t(x * 7), p[1] = uint8_t(y * 5), p[2] = uint8_t(x + y); }

TEST(ChoiceMask, EveryPixelReadsBackItsColour) {
  const MaskCase cases[] = {
      {"bands", 37, 45, Bands, true},
      {"colours one channel apart", 12, 3, OneChannelApart, true},
      {"256 colours", 16, 16, Colours256, true},
      {"more than 256 colours", 41, 29, Gradient, false},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = fixture::MakeBmp24(c.w, c.h, c.pixel);
    CDIB picture;
    ASSERT_EQ(picture.Parse(file.data(), file.size()), 0);
    CChoiceMask mask;
    ASSERT_EQ(mask.Take(picture), 1);
    EXPECT_EQ(mask.Indexed(), c.indexed);
    EXPECT_EQ(mask.Width(), c.w);
    EXPECT_EQ(mask.Height(), c.h);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        uint8_t want[3];
        c.pixel(x, y, want);
        MaskColour got;
        if (!mask.ColourAt(x, y, got) || !(got == MaskColour{want[2], want[1], want[0]})) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    MaskColour outside;
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {c.w, 0}, {0, c.h}}) EXPECT_FALSE(mask.ColourAt(x, y, outside));
  }
}

TEST(ChoiceMask, EmptyUntilAPictureIsTaken) {
  CChoiceMask mask;
  MaskColour colour;
  EXPECT_TRUE(mask.Empty());
  EXPECT_FALSE(mask.ColourAt(0, 0, colour));
  EXPECT_EQ(mask.Load("no such mask.bmp", nullptr), 0);
  EXPECT_TRUE(mask.Empty());
  CDIB notLoaded;
  EXPECT_EQ(mask.Take(notLoaded), 0);
  EXPECT_TRUE(mask.Empty());
}

// A picture choice on a mask read from disk: only the exact registered colour picks.
TEST(ChoiceMask, ChoicePickedByTheExactColourOnly) {
  char dir[] = "/tmp/choice_mask_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/mask.bmp";
  {
    // Columns 0–9: (10, 20, 30); 10–19: (10, 20, 31); 20–29: (10, 21, 30); 30–39: black.
    const std::vector<uint8_t> file = fixture::MakeBmp24(40, 8, [](int x, int, uint8_t* p) {
      const int band = x / 10;
      p[2] = band < 3 ? 10 : 0;
      p[1] = band < 3 ? uint8_t(band == 2 ? 21 : 20) : 0;
      p[0] = band < 3 ? uint8_t(band == 1 ? 31 : 30) : 0;
    });
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  CSelect select;
  ASSERT_EQ(select.LoadMask(path.c_str(), nullptr), 1);
  select.colours[0] = ChoiceColour{10, 20, 30, 3};
  select.colours[1] = ChoiceColour{10, 21, 30, 1};
  select.colourCount = 2;
  const struct {
    int x, y, choice;
  } hits[] = {{0, 0, 3}, {9, 7, 3}, {10, 0, -1}, {19, 4, -1}, {20, 0, 1}, {29, 7, 1},
              {35, 3, -1}, {40, 0, -1}, {0, 8, -1}, {-1, 0, -1}};
  for (auto h : hits) {
    SCOPED_TRACE(std::to_string(h.x) + "," + std::to_string(h.y));
    EXPECT_EQ(select.HitMaskChoice(h.x, h.y), h.choice);
  }
  std::remove(path.c_str());
  rmdir(dir);
}

}  // namespace
