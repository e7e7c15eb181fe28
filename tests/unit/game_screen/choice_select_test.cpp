// The choice object's lookups: the hover strips of the two known masks, the hit rectangles of
// text choices and the Up/Down steps between the selectable ones.
#include <gtest/gtest.h>

#include <string>

#include "text/choice_select.h"

namespace {

struct StripCase {
  const char* mask;
  int y;
  int strip;  // −1: none
};

// The cases probe both edges of the strips, which are 40 rows high with both ends included, such
// as 221 to 260. The name is matched whole and without regard to case, so a longer name that
// starts with a known one gets no strip.
TEST(ChoiceSelect, HoverStripsOfTheKnownMasksOnly) {
  const StripCase cases[] = {
      {"sel2_mask.bmp", 220, -1}, {"sel2_mask.bmp", 221, 0}, {"sel2_mask.bmp", 260, 0},
      {"sel2_mask.bmp", 261, -1}, {"sel2_mask.bmp", 272, 1}, {"sel2_mask.bmp", 311, 1},
      {"sel2_mask.bmp", 312, -1}, {"SEL2_MASK.BMP", 230, 0}, {"sel3_mask.bmp", 193, -1},
      {"sel3_mask.bmp", 194, 0},  {"sel3_mask.bmp", 233, 0}, {"sel3_mask.bmp", 246, 1},
      {"sel3_mask.bmp", 250, 1},  {"sel3_mask.bmp", 285, 1}, {"sel3_mask.bmp", 290, -1},
      {"sel3_mask.bmp", 295, 2},  {"sel3_mask.bmp", 334, 2}, {"sel3_mask.bmp", 335, -1},
      {"other_mask.bmp", 230, -1}, {"sel2_mask.bmp.bak", 230, -1},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " y " + std::to_string(c.y));
    CSelect select;
    select.LoadMask(c.mask, nullptr);  // no archive: the picture is missing, the strips are known
    EXPECT_EQ(select.StripAt(c.y), c.strip);
  }
}

TEST(ChoiceSelect, AMissingMaskPicksNothing) {
  CSelect select;
  EXPECT_EQ(select.LoadMask("sel3_mask.bmp", nullptr), 0);
  // Black is registered on purpose: a missing mask must not read as black and pick this choice.
  select.colours[0] = ChoiceColour{0, 0, 0, 0};
  select.colourCount = 1;
  EXPECT_EQ(select.HitMaskChoice(10, 10), -1);
  EXPECT_EQ(select.HitMaskChoice(-1, -1), -1);
}

// Rectangles for records 0, 1 and 3 (2 missing), or with record 1 shown but without a label.
void SetRects(CSelect& select, bool secondHasLabel) {
  select.rects[0] = ChoiceRect{0, 9, 452, 30, 2};
  select.rects[1] = ChoiceRect{0, 39, 452, 60, secondHasLabel ? 2 : 1};
  select.rects[3] = ChoiceRect{0, 69, 452, 90, 2};
  // Three records are filled but the highest index is 3, so count is no upper bound for an index.
  select.count = 3;
}

// A from of −1 means that no choice is current yet; direction 1 steps down and −1 up.
struct StepCase {
  bool secondHasLabel;
  int from, direction, to;
};

// With no current choice, both directions start at the first one. From 0 down without a second
// label, the step passes 1 (no label) and 2 (empty) and lands on 3; one more step down wraps to 0.
TEST(ChoiceSelect, UpAndDownStepBetweenSelectableChoicesAndWrap) {
  const StepCase cases[] = {
      {true, -1, 1, 0},  {true, -1, -1, 0}, {true, 0, 1, 1},   {true, 1, 1, 3},  {true, 3, 1, 0},
      {true, 0, -1, 3},  {true, 3, -1, 1},  {false, 0, 1, 3},  {false, 3, -1, 0}, {false, 3, 1, 0},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.direction));
    CSelect select;
    SetRects(select, c.secondHasLabel);
    EXPECT_EQ(select.StepChoice(c.from, c.direction), c.to);
  }
  CSelect none;
  EXPECT_EQ(none.StepChoice(-1, 1), -1);
  CSelect onlyLast;
  // A single selectable choice is its own neighbour, so the search has to come round to where it
  // began.
  onlyLast.rects[4] = ChoiceRect{0, 0, 452, 20, 2};
  EXPECT_EQ(onlyLast.StepChoice(-1, 1), 4);
  EXPECT_EQ(onlyLast.StepChoice(4, 1), 4);
  EXPECT_EQ(onlyLast.StepChoice(4, -1), 4);
}

struct HitCase {
  bool secondHasLabel;
  int x, y, choice;
};

// Right edge 452 and bottom edge 30 still hit, while 453 and 31 miss. A point at y 65 falls
// between the rectangles, and y 50 lies inside record 1 but misses when that has no label.
TEST(ChoiceSelect, HitRectanglesHaveInclusiveEdgesAndNeedALabel) {
  const HitCase cases[] = {
      {true, 0, 9, 0},     {true, 452, 30, 0}, {true, 453, 20, -1}, {true, -1, 20, -1},
      {true, 10, 8, -1},   {true, 10, 31, -1}, {true, 10, 39, 1},      {true, 10, 65, -1},
      {true, 10, 80, 3},   {false, 10, 50, -1}, {false, 10, 80, 3},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    CSelect select;
    SetRects(select, c.secondHasLabel);
    EXPECT_EQ(select.HitTextChoice(c.x, c.y), c.choice);
  }
  CSelect select;
  SetRects(select, false);
  // Left unset, so r is read only after a call has returned 0.
  ChoiceRect r;
  EXPECT_EQ(select.GetChoiceRect(1, r), -1);
  EXPECT_EQ(select.GetChoiceRect(2, r), -1);
  EXPECT_EQ(select.GetChoiceRect(7, r), -1);
  ASSERT_EQ(select.GetChoiceRect(3, r), 0);
  EXPECT_EQ(r.top, 69);
}

}  // namespace
