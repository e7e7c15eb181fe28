// The date card: its text and weekday, the colours of "W" and of the plain card, the two
// cross-fades around the one-second hold, a click that shortens the hold, the input it takes,
// and the immediate card with effects off or while skipping.
#include <gtest/gtest.h>

#include "screens/date_window.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

struct WeekdayCase {
  int value;
  const char* text;
  int weekday;
};

TEST(StoryDateTest, TextAndWeekdayFollowTheStoryCalendar) {
  const WeekdayCase cases[] = {
      {815, " 8月15日", 0}, {801, " 8月 1日", 0}, {802, " 8月 2日", 1}, {831, " 8月31日", 2},
      {901, " 9月 1日", 3}, {905, " 9月 5日", 0}, {930, " 9月30日", 4}, {1024, "10月24日", 0}, {712, " 7月12日", 0},
  };
  const char* const names[] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};
  for (const WeekdayCase& c : cases) {
    SCOPED_TRACE(c.value);
    StoryDate d = StoryDate::FromValue(c.value);
    EXPECT_EQ(d.Text(), c.text);
    EXPECT_EQ(d.weekday, c.weekday);
    EXPECT_STREQ(d.WeekdayName(), names[c.weekday]);
  }
}

class DateWindowTest : public ScreensWorld {
 protected:
  DateWindowTest() {
    Variables("日付,815,101,1231\r\n");
    date.SetDeps(deps);
    PaintCodedBackBuffer();
    before.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
    before.Blt(0, 0, 800, 600, &back, 0, 0, 0);
  }
  void Start(bool white) { date.Start(StoryDate::FromValue(Value("日付")), white, waiter); }
  // Ink drawn in the cell of a character whose top-left is (x, y), paper elsewhere.
  void ExpectCardText(Rgb paper, Rgb ink) {
    // " 8月15日": the space leaves its 24 pixels blank, then 8, 月, 1, 5, 日.
    const int dateCells[] = {264, 288, 336, 360, 384};
    for (int x : dateCells) EXPECT_EQ(PixelAt(back, x + 4, 180 + 4), ink) << "date cell at " << x;
    EXPECT_EQ(PixelAt(back, 240 + 4, 180 + 4), paper) << "the padding space";
    EXPECT_EQ(PixelAt(back, 312 + 4, 180 + 4), paper) << "月 is 48 wide, 1 starts at 336";
    // 日曜日 from (264, 230), 48 apart.
    for (int x : {264, 312, 360}) EXPECT_EQ(PixelAt(back, x + 4, 230 + 4), ink) << "weekday cell at " << x;
    EXPECT_EQ(PixelAt(back, 10, 10), paper);
    EXPECT_EQ(PixelAt(back, 799, 599), paper);
  }

  CDateWindow date;
  CWaitLink waiter;
  CDirectDrawSurface before;
};

TEST_F(DateWindowTest, WhiteCardFadesInHoldsASecondAndFadesBack) {
  Start(true);
  EXPECT_TRUE(waiter.Poll());
  FrameAt(0);  // state 0 → 1
  FrameAt(33);  // the fade-in starts from the screen
  EXPECT_TRUE(date.WaitingForFade());
  FrameAt(500);
  const Rgb mid = PixelAt(back, 10, 10), was = Coded(10, 10);
  EXPECT_GT(mid.r, was.r);
  EXPECT_LT(mid.r, 255);
  while (date.WaitingForFade() && Now() < 1500) FrameAt(Now() + 33);
  ASSERT_EQ(date.State(), 3) << "the fade-in is over";
  const uint32_t held = Now();
  ExpectCardText({255, 255, 255}, {0, 0, 0});
  // The hold: still the card well within the second, the fade back after it.
  RunUntil(held + 900);
  EXPECT_EQ(date.State(), 3);
  ExpectCardText({255, 255, 255}, {0, 0, 0});
  RunUntil(held + 1100);
  EXPECT_TRUE(date.WaitingForFade());
  EXPECT_TRUE(waiter.Poll());
  RunUntil(held + 2200);
  EXPECT_FALSE(date.Running());
  EXPECT_TRUE(SamePixels(back, before));
  EXPECT_FALSE(waiter.Poll()) << "the game screen goes on";
  EXPECT_FALSE(tasks.Contains(&date));
  Send(WM_MOUSEMOVE);
  EXPECT_FALSE(receivers.Contains(&date));
}

TEST_F(DateWindowTest, PlainCardIsWhiteOnBlack) {
  Start(false);
  RunUntil(1200);
  ExpectCardText({0, 0, 0}, {255, 255, 255});
}

TEST_F(DateWindowTest, ClickOrEnterShortensTheHoldAndInputIsTaken) {
  for (UINT message : {static_cast<UINT>(WM_LBUTTONUP), static_cast<UINT>(WM_KEYUP)}) {
    SCOPED_TRACE(message);
    const uint32_t t0 = Now();
    Start(true);
    FrameAt(t0 + 33);
    FrameAt(t0 + 66);
    // During its own fade the card lets input pass.
    EXPECT_EQ(Send(message, message == WM_KEYUP ? VK_RETURN : 0), 0);
    RunUntil(t0 + 1200);
    ASSERT_EQ(date.State(), 3);
    EXPECT_EQ(Send(WM_KEYUP, 'Z'), 1) << "other keys are taken too, without effect";
    FrameAt(t0 + 1240);
    EXPECT_EQ(date.State(), 3);
    EXPECT_EQ(Send(message, message == WM_KEYUP ? VK_RETURN : 0), 1);
    FrameAt(t0 + 1280);
    EXPECT_EQ(date.State(), 4);
    RunUntil(t0 + 2400);
    EXPECT_FALSE(date.Running());
    EXPECT_TRUE(SamePixels(back, before));
  }
}

TEST_F(DateWindowTest, EffectsOffOrSkippingShowsTheCardAtOnce) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "effects off" : "skipping");
    options.effectsCut = run == 0;
    skipping = run == 1;
    const uint32_t t0 = Now();
    Start(true);
    FrameAt(t0 + 1);
    FrameAt(t0 + 2);
    EXPECT_FALSE(date.WaitingForFade());
    EXPECT_FALSE(tasks.Contains(cross.get()));
    ExpectCardText({255, 255, 255}, {0, 0, 0});
    for (uint32_t t = 3; t < 7; ++t) FrameAt(t0 + t);
    EXPECT_FALSE(date.Running());
    EXPECT_TRUE(SamePixels(back, before));
    EXPECT_FALSE(waiter.Poll());
  }
}

}  // namespace
}  // namespace screens_test
