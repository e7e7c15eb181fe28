/*
 * Checks how appended text turns into placed cells, by reading positions, sizes, colours and
 * counts from the page without drawing anything. The fixture's page, settings and icon table feed
 * AppendText and AppendRuby; each call goes on where the page stands, so a test that loops over
 * cases clears the page first. Changed settings act only on text appended afterwards.
 * FormatWinNumber is tested on its own, as it needs no page.
 */
#include "text/page_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "persist/system_data.h"
#include "text/icon_table.h"

namespace {

std::string Repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Line number of a cell from its y, for 21-pixel lines from origin y 0.
int LineOf(const MessageCell& c) { return (c.y - 9) / 30; }

class PageTextTest : public ::testing::Test {
 protected:
  void Append(const std::string& text) { AppendText(page, settings, text, &icons, nullptr); }
  MessagePage page;
  WindowSettings settings;
  CIconTable icons;
};

TEST_F(PageTextTest, BreakRulesAroundTheThirtiethAndThirtySecondCells) {
  // Cells are counted from 0. An explicit line break takes a cell of its own, an automatic one
  // does not, which is why い after 30 characters and a break is cell 31.
  struct Case {
    const char* what;
    std::string text;
    int cell;  // this cell …
    int line;  // … is on this line
  } cases[] = {
      {"closing mark after the 30th stays on the line", Repeat("あ", 30) + "。あ", 30, 0},
      {"the character after it goes down", Repeat("あ", 30) + "。あ", 31, 1},
      {"31st ordinary character starts the next line", Repeat("あ", 31) + "。", 30, 1},
      {"and the closing mark follows it", Repeat("あ", 31) + "。", 31, 1},
      {"two closing marks: the 32nd still on the line", Repeat("あ", 30) + "。」あ", 31, 0},
      {"after the 32nd always a break", Repeat("あ", 30) + "。」あ", 32, 1},
      {"a third closing mark goes down after the 32nd", Repeat("あ", 30) + "。。。", 32, 1},
      {"an icon after the 30th stays on the line", Repeat("あ", 30) + "{x}あ", 30, 0},
      {"29 characters never break", Repeat("あ", 29) + "い", 29, 0},
      {"explicit line break", "あ\nい", 2, 1},
      {"a line break right after an automatic one adds no empty line", Repeat("あ", 30) + "\nい", 31, 1},
      {"but a second one does", Repeat("あ", 30) + "\n\nい", 32, 2},
  };
  for (const auto& c : cases) {
    page.Clear();
    Append(c.text);
    EXPECT_EQ(LineOf(page.cells[c.cell]), c.line) << c.what;
  }
}

TEST_F(PageTextTest, PositionsWidthsAndEdges) {
  Append("あab\nい");
  EXPECT_EQ(page.cellCount, 5);
  // The next x is the width plus 1: 21 + 1 = 22, then 10 + 1 for each half-width letter. The line
  // break is a cell of width 0 at 44, and page.right, 43, is where the last visible cell ends.
  struct Expect { int cell, x, y, w; } expect[] = {
      {0, 0, 9, 21}, {1, 22, 9, 10}, {2, 33, 9, 10}, {3, 44, 9, 0}, {4, 0, 21 + 18, 21}};
  for (auto e : expect) {
    EXPECT_EQ(page.cells[e.cell].x, e.x) << e.cell;
    EXPECT_EQ(page.cells[e.cell].y, e.y) << e.cell;
    EXPECT_EQ(page.cells[e.cell].width, e.w) << e.cell;
    EXPECT_EQ(page.cells[e.cell].height, 21);
  }
  EXPECT_EQ(page.right, 43);
  EXPECT_EQ(page.bottom, 39 + 21);
}

TEST_F(PageTextTest, RightEdgeAndOrigin) {
  settings.originX = 700;
  settings.originY = 5;
  Append(Repeat("あ", 5));
  // 700, 722, 744, 766; a fifth would end at 809 > 800
  EXPECT_EQ(page.cells[3].x, 766);
  EXPECT_EQ(page.cells[3].y, 14);
  EXPECT_EQ(page.cells[4].x, 700);
  EXPECT_EQ(page.cells[4].y, 5 + 21 + 18);
}

TEST_F(PageTextTest, LineTopsGrowByTheTallestCell) {
  Append("あ\n");
  settings.charWidth = settings.charHeight = 24;  // WinFontSize 3, 3
  Append("い\nう");
  EXPECT_EQ(page.cells[2].width, 24);
  EXPECT_EQ(page.cells[0].y, 9);
  EXPECT_EQ(page.cells[2].y, 21 + 18);
  // A line's top is the sum of the heights above it plus 9 for each line down to its own: 21 + 24
  // + 3 × 9 = 72.
  EXPECT_EQ(page.cells[4].y, 21 + 24 + 27);
}

TEST_F(PageTextTest, TextPastTheNinthLineIsNotPlaced) {
  Append(Repeat("あ\n", 10));
  EXPECT_GT(page.cells[16].y, 0);      // line 8
  EXPECT_EQ(page.cells[18].x, page_text::kUnplaced);  // line 9
  EXPECT_EQ(page.cells[18].y, page_text::kUnplaced);
}

TEST_F(PageTextTest, PagesAndRubyAreCutAtTheirArrays) {
  Append(Repeat("あ", 200));
  EXPECT_EQ(page.cellCount, MessagePage::kMaxCells);
  page.Clear();
  for (int i = 0; i < 20; ++i) AppendRuby(page, settings, "漢", "ななななななな", &icons, nullptr);
  EXPECT_EQ(page.rubyCount, MessagePage::kMaxRubies);
  // Full ruby arrays drop only the reading; the base characters still join the page, so all 20 are
  // there.
  EXPECT_EQ(page.cellCount, 20);
  EXPECT_EQ(page.rubyCellCount, MessagePage::kMaxRubyCells);
  // A ruby text is cut to 15 bytes on a character boundary.
  page.Clear();
  AppendRuby(page, settings, "漢", "ああああああああああ", &icons, nullptr);
  // A character takes two bytes here, so seven of them, 14 bytes, are the most that fit into 15.
  EXPECT_EQ(std::strlen(page.rubies[0].text), 14u);
}

TEST_F(PageTextTest, RubyPositions) {
  struct Case {
    const char* what;
    std::string before, base, ruby;
    // A −1 ends the list, so it cannot serve as an expected position.
    int xs[4];
    int y;
  } cases[] = {
      // u = 22 × 2 − 1 = 43, w = 21, e = 22 − 7 = 15, spread 7: x = 3 + 14 i
      {"spread over a wider base", "", "漢字", "かんじ", {3, 17, 31, -1}, 0},
      // one ruby character: centred, x = base x + 21 − 3
      {"single character", "あ", "漢字", "か", {22 + 18, -1, -1, -1}, 0},
      // wider than its base: no spread, x = base x + 10 − 14 + 7 i
      {"wider than the base", "", "字", "ふりがな", {-4, 3, 10, 17}, 0},
      // on the second line: y = line top 21 + 9
      {"second line", "あ\n", "字", "じ", {0 + 10 - 3, -1, -1, -1}, 30},
  };
  for (const auto& c : cases) {
    page.Clear();
    Append(c.before);
    AppendRuby(page, settings, c.base, c.ruby, &icons, nullptr);
    for (int i = 0; i < 4 && c.xs[i] != -1; ++i) {
      ASSERT_LT(i, page.rubyCellCount) << c.what;
      EXPECT_EQ(page.rubyCells[i].x, c.xs[i]) << c.what << " " << i;
      EXPECT_EQ(page.rubyCells[i].y, c.y) << c.what;
      EXPECT_EQ(page.rubyCells[i].width, 7);
    }
  }
}

TEST_F(PageTextTest, IconReferences) {
  const char csv[] = "no,name,file\r\n1,heart,icon_heart.bmp\r\n2,star,icon_star.bmp\r\n";
  icons.Parse(reinterpret_cast<const uint8_t*>(csv), sizeof csv - 1);
  ASSERT_EQ(icons.Count(), 2);
  // The index is the place in the table from 0, not the number in the first column: star has 2
  // there, but index 1.
  EXPECT_STREQ(icons.Entry(1)->file, "icon_star.bmp");
  Append("a{star}{nothing}b");
  ASSERT_EQ(page.cellCount, 4);
  EXPECT_STREQ(page.cells[1].text, "■");
  EXPECT_EQ(page.cells[1].iconFlag, 1);
  EXPECT_EQ(page.cells[1].iconIndex, 1);
  EXPECT_EQ(page.cells[1].width, 21);
  EXPECT_EQ(page.cells[2].iconFlag, 1);
  // An unknown name still becomes an icon cell of full width, marked by −1.
  EXPECT_EQ(page.cells[2].iconIndex, -1);
  EXPECT_EQ(page.cells[2].width, 21);
  EXPECT_STREQ(page.cells[3].text, "b");
}

TEST_F(PageTextTest, RecordedColours) {
  SystemData system;
  system.speakerColours[3] = 10 | 20 << 8 | 30 << 16;
  settings.r = 1, settings.g = 2, settings.b = 3;
  AppendText(page, settings, "あ", &icons, &system);
  // Colours are fixed when text is appended: the cell already on the page keeps 1, 2, 3, and only
  // the new one takes the speaker's, unpacked with red in the lowest byte.
  page.speakerIndex = 3;
  AppendText(page, settings, "い", &icons, &system);
  EXPECT_EQ(page.cells[0].r + page.cells[0].g + page.cells[0].b, 6);
  EXPECT_EQ(page.cells[1].r, 10);
  EXPECT_EQ(page.cells[1].g, 20);
  EXPECT_EQ(page.cells[1].b, 30);
}

TEST(WinNumberTest, Formats) {
  // The value is unsigned, so −1 comes out as 4294967295; commas start with the fourth digit, and
  // 0 still gives one digit.
  struct Case { uint32_t value; bool full, comma; std::string expected; } cases[] = {
      {1200000, true, true, "１，２００，０００"},
      {1200000, false, true, "1,200,000"},
      {static_cast<uint32_t>(-1), false, false, "4294967295"},
      {999, false, true, "999"},
      {1000, false, true, "1,000"},
      {0, true, false, "０"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatWinNumber(c.value, c.full, c.comma), c.expected) << c.value;
}

}  // namespace
