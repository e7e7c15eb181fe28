// The schedule screen: which buttons react for the offered commands, the "SEL_PID" value of
// each button, the blink of changed values at PlayEnd and the click that ends it, and skip
// mode, in which the fades and the blink are cut.
#include <gtest/gtest.h>

#include "screens/schedule_screen.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

// A point inside each button: the ten commands, then the end button.
constexpr int kButtonPoints[11][2] = {{500, 168}, {500, 184}, {500, 217}, {500, 232}, {500, 248}, {500, 265},
                                      {500, 280}, {500, 296}, {500, 313}, {500, 328}, {500, 390}};

class ScheduleTest : public ScreensWorld {
 protected:
  ScheduleTest() {
    std::string rows = "日付,815,101,1231\r\nSEL_CID,0,0,2\r\nSEL_PID,-1,-1,11\r\n";
    for (const char* prefix : {"A_", "B_", "C_"}) {
      for (int i = 0; i < CScheduleScreen::kValues; ++i)
        rows += CScheduleScreen::ValueVariable(prefix, i) + ",10,0,999\r\n";
      for (int b = 0; b < CScheduleScreen::kCommands; ++b)
        rows += CScheduleScreen::CommandVariable(prefix, b) + ",0,0,1\r\n";
    }
    Variables(rows);
    // The signs of a change look unlike the digits.
    glyphs.Set(U'+', SyntheticGlyphs::Block(2, 10, 20, 4));
    glyphs.Set(U'-', SyntheticGlyphs::Block(2, 12, 20, 2));
    screen.SetDeps(deps);
    PaintCodedBackBuffer();
  }
  // Runs frames until the screen waits for the player (or has ended).
  void Settle() {
    for (int i = 0; i < 60 && screen.Running() && (screen.WaitingForFade() || screen.State() < 3); ++i)
      FrameAt(Now() + 33);
  }
  void RunToEnd() {
    for (int i = 0; i < 100 && screen.Running(); ++i) FrameAt(Now() + 33);
  }

  CScheduleScreen screen;
  CWaitLink waiter;
};

TEST_F(ScheduleTest, OnlyOfferedButtonsReactAndEachWritesItsValue) {
  EXPECT_EQ(CScheduleScreen::CommandVariable("A_", 2), "A_03_CMD") << "there is no 02";
  EXPECT_EQ(CScheduleScreen::CommandVariable("C_", 9), "C_10_CMD");
  const int pids[11] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (int b = 0; b < 11; ++b) {
    EXPECT_EQ(CScheduleScreen::HitTest(kButtonPoints[b][0], kButtonPoints[b][1]), b);
    EXPECT_EQ(CScheduleScreen::PidOf(b), pids[b]);
  }
  EXPECT_EQ(CScheduleScreen::HitTest(475, 168), CScheduleScreen::kNone) << "the bounds are exclusive";
  EXPECT_EQ(CScheduleScreen::HitTest(500, 200), CScheduleScreen::kNone) << "between the second and third";

  // Only the first command of set A is offered: the others neither light up nor choose.
  Set("A_00_CMD", 1);
  Set("B_03_CMD", 1);
  screen.PlayStart(waiter);
  Settle();
  ASSERT_EQ(screen.State(), 4);
  for (int b = 0; b < 11; ++b) {
    SCOPED_TRACE(b);
    const bool offered = b == 0 || b == 10;
    EXPECT_EQ(screen.Offered(b), offered);
    Send(WM_MOUSEMOVE, 0, MakeLParam(kButtonPoints[b][0], kButtonPoints[b][1]));
    EXPECT_EQ(screen.Hovered(), offered ? b : CScheduleScreen::kNone);
    if (b != 0 && b != 10) {
      Click(kButtonPoints[b][0], kButtonPoints[b][1]);
      FrameAt(Now() + 33);
      EXPECT_EQ(screen.Chosen(), CScheduleScreen::kNone);
    }
  }
  // A hovered button is drawn from the lit picture: the screen changes under the pointer.
  Click(kButtonPoints[0][0], kButtonPoints[0][1]);
  RunToEnd();
  EXPECT_EQ(Value("SEL_PID"), 0);
  EXPECT_FALSE(waiter.Poll());

  // All of set B offered: the third button writes 3, the end button 11.
  Set("SEL_CID", 1);
  for (int b = 0; b < CScheduleScreen::kCommands; ++b) Set(CScheduleScreen::CommandVariable("B_", b).c_str(), 1);
  for (auto [button, pid] : {std::pair{2, 3}, std::pair{10, 11}, std::pair{9, 10}}) {
    SCOPED_TRACE(button);
    screen.PlayStart(waiter);
    Settle();
    EXPECT_TRUE(waiter.Poll());
    Click(kButtonPoints[button][0], kButtonPoints[button][1]);
    RunToEnd();
    EXPECT_EQ(Value("SEL_PID"), pid);
    EXPECT_FALSE(waiter.Poll());
  }
}

TEST_F(ScheduleTest, ButtonsAndPanelsAreDrawnFromTheirPicturesOverTheGameScreen) {
  WriteFlatBmp("コマンドA.BMP", 88, 176, {90, 90, 90});
  WriteFlatBmp("コマンドB.BMP", 88, 176, {250, 220, 0});
  WriteFlatBmp("コマンドC.BMP", 88, 176, {30, 30, 30});
  WriteFlatBmp("調教終了A.BMP", 130, 36, {0, 90, 0});
  WriteFlatBmp("調教終了B.BMP", 130, 36, {0, 200, 90});
  Set("A_00_CMD", 1);
  Set("A_03_CMD", 1);
  screen.PlayStart(waiter);
  Settle();
  Send(WM_MOUSEMOVE, 0, MakeLParam(kButtonPoints[2][0], kButtonPoints[2][1]));
  FrameAt(Now() + 33);
  EXPECT_EQ(PixelAt(back, 520, 168), (Rgb{90, 90, 90})) << "offered";
  EXPECT_EQ(PixelAt(back, 520, 184), (Rgb{30, 30, 30})) << "not offered";
  EXPECT_EQ(PixelAt(back, 520, 217), (Rgb{250, 220, 0})) << "hovered";
  EXPECT_EQ(PixelAt(back, 450, 390), (Rgb{0, 90, 0})) << "the end button";
  Send(WM_MOUSEMOVE, 0, MakeLParam(kButtonPoints[10][0], kButtonPoints[10][1]));
  FrameAt(Now() + 33);
  EXPECT_EQ(PixelAt(back, 520, 217), (Rgb{90, 90, 90}));
  EXPECT_EQ(PixelAt(back, 450, 390), (Rgb{0, 200, 90}));
  // Outside the panels the game screen shows; inside, the window colour at its opacity.
  EXPECT_EQ(PixelAt(back, 30, 30), Coded(30, 30));
  CDirectDrawSurface tinted;
  tinted.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
  for (auto [x, y] : {std::pair{72, 130}, std::pair{140, 345}, std::pair{508, 141}}) {
    Rgb c = Coded(x, y);
    tinted.FillRect(x, y, 1, 1, c.r, c.g, c.b);
    tinted.TintRect(x, y, 1, 1, 128, 0, 0, 255);
    EXPECT_EQ(PixelAt(back, x, y), PixelAt(tinted, x, y)) << x << "," << y;
    EXPECT_NE(PixelAt(back, x, y), c);
  }
  // The chosen button stays lit while the screen fades out.
  Click(kButtonPoints[0][0], kButtonPoints[0][1]);
  FrameAt(Now() + 33);
  FrameAt(Now() + 33);
  EXPECT_EQ(PixelAt(back, 520, 168), (Rgb{250, 220, 0}));
  RunToEnd();
  EXPECT_EQ(PixelAt(back, 520, 168), Coded(520, 168)) << "the game screen again";
}

TEST_F(ScheduleTest, ChangedValuesBlinkFourTimesAndAClickEndsTheBlink) {
  Set("A_00_CMD", 1);
  screen.PlayStart(waiter);
  Settle();
  Click(kButtonPoints[0][0], kButtonPoints[0][1]);
  RunToEnd();
  // The command raised the first value by 5 and left the others.
  Set("A_体力", 15);
  screen.PlayEnd(waiter);
  FrameAt(Now() + 33);  // composed, fading in
  Settle();
  ASSERT_EQ(screen.State(), 3);
  EXPECT_TRUE(screen.ValueChanged(0));
  for (int i = 1; i < CScheduleScreen::kValues; ++i) EXPECT_FALSE(screen.ValueChanged(i)) << i;
  CDirectDrawSurface shown;
  shown.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
  shown.Blt(0, 0, 800, 600, &back, 0, 0, 0);
  // Every 300 ms the changed value turns into its change ("+5") and back, four times; the
  // unchanged rows stay as they are.
  const uint32_t t0 = Now();
  std::vector<int> phases;
  for (uint32_t t = t0; t < t0 + 1500 && screen.State() == 3; t += 10) {
    FrameAt(t);
    if (phases.empty() || phases.back() != int(screen.ShowingDifferences())) {
      phases.push_back(screen.ShowingDifferences());
      const bool firstRowSame = SamePixels(back, shown, 150, 154, 39, 24);
      EXPECT_EQ(firstRowSame, !screen.ShowingDifferences()) << "at " << t - t0;
      EXPECT_TRUE(SamePixels(back, shown, 150, 186, 39, 24 + 32 * 4)) << "at " << t - t0;
    }
  }
  EXPECT_EQ(phases, (std::vector<int>{0, 1, 0, 1, 0}));
  EXPECT_GE(Now() - t0, 1200u);
  RunToEnd();
  EXPECT_FALSE(waiter.Poll());
  EXPECT_EQ(Value("SEL_PID"), 0) << "PlayEnd chooses nothing";

  // A click during the blink ends it at once (the values, not the change, stay).
  Set("A_体力", 12);
  screen.PlayEnd(waiter);
  FrameAt(Now() + 33);
  Settle();
  ASSERT_EQ(screen.State(), 3);
  while (!screen.ShowingDifferences() && screen.State() == 3) FrameAt(Now() + 10);
  EXPECT_EQ(Click(400, 300), 1) << "the click is taken";
  FrameAt(Now() + 10);
  EXPECT_EQ(screen.State(), 6);
  EXPECT_FALSE(screen.ShowingDifferences());
  RunToEnd();
  EXPECT_FALSE(screen.Running());
}

TEST_F(ScheduleTest, SkippingCutsTheFadesAndTheBlink) {
  Set("A_00_CMD", 1);
  skipping = true;
  screen.PlayStart(waiter);
  FrameAt(Now() + 33);
  EXPECT_FALSE(screen.WaitingForFade());
  EXPECT_FALSE(tasks.Contains(cross.get()));
  FrameAt(Now() + 33);
  EXPECT_EQ(screen.State(), 4) << "the choice is still the player's";
  Click(kButtonPoints[10][0], kButtonPoints[10][1]);
  FrameAt(Now() + 33);
  FrameAt(Now() + 33);
  FrameAt(Now() + 33);
  EXPECT_FALSE(screen.Running());
  EXPECT_EQ(Value("SEL_PID"), 11);
  CDirectDrawSurface before;
  before.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
  PaintCodedBackBuffer();
  before.Blt(0, 0, 800, 600, &back, 0, 0, 0);
  Set("A_精神", 3);
  screen.PlayEnd(waiter);
  for (int i = 0; i < 6; ++i) FrameAt(Now() + 33);
  EXPECT_FALSE(screen.Running()) << "no blink while skipping";
  EXPECT_FALSE(waiter.Poll());
  EXPECT_TRUE(SamePixels(back, before)) << "the game screen is given back";
}

}  // namespace
}  // namespace screens_test
