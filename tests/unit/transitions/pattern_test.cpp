#include <gtest/gtest.h>

#include "effects/transitions/pattern.h"
#include "harness.h"

using namespace trans_test;

namespace {

constexpr int kW = 100, kH = 60;
const Rgb kNew{0, 90, 200};
const Rgb kBefore{77, 77, 77};

Rgb FrameColour(int k) { return {10 + 20 * k, 250 - 20 * k, 5}; }

// Loads "pat" as a strip of `frames` cells of cw × ch: cell k is FrameColour(k), opaque in its
// left half and transparent in its right half.
void InstallPatternLoader(Harness& h, int frames, int cw, int ch, std::vector<std::string>* asked) {
  h.env.loadPicture = [=](const char* name, int format, CDirectDrawSurface& into) {
    if (asked) asked->push_back(name);
    if (std::string(name) != "pat") return false;
    if (into.CreateInFormat(frames * cw, ch, CDirectDrawSurface::kCapsSystemMemory, format)) return false;
    into.alpha.Fill(0);
    for (int k = 0; k < frames; ++k) {
      const Rgb c = FrameColour(k);
      into.FillRect(k * cw, 0, cw, ch, c.r, c.g, c.b);
      into.alpha.FillRect(k * cw, 0, cw / 2, ch, 255);
    }
    return true;
  };
}

// The whole screen after frame k was drawn over a grid of cols × rows cells.
void ExpectCells(const CDirectDrawSurface& screen, int k, int cw, int ch, int cols, int rows) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int c = x / cw, r = y / ch;
      Rgb want = kBefore;
      if (c < cols && r < rows) want = (x % cw) < cw / 2 ? FrameColour(k) : kNew;
      ASSERT_EQ(Fields(screen, x, y), want) << "at " << x << "," << y;
    }
}

}  // namespace

TEST(PatternTransition, GridRoundsHalvesUp) {
  EXPECT_EQ(CPatternTransition::CellCount(800, 300), 3);  // 2.67
  EXPECT_EQ(CPatternTransition::CellCount(600, 250), 2);  // 2.4
  EXPECT_EQ(CPatternTransition::CellCount(100, 40), 3);   // 2.5
  EXPECT_EQ(CPatternTransition::CellCount(60, 40), 2);    // 1.5
  EXPECT_EQ(CPatternTransition::CellCount(800, 0), 0);
  EXPECT_EQ(CPatternTransition::CellCount(800, -5), 0);
}

TEST(PatternTransition, TenFramesOverOneSecond) {
  struct Case {
    int cw, ch;
  } cases[] = {{30, 25}, {40, 40}, {20, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch);
    Harness h;
    std::vector<std::string> asked;
    InstallPatternLoader(h, 10, c.cw, c.ch, &asked);
    auto screen = MakeSolid(kFormat8888, kW, kH, kBefore);
    auto after = MakeSolid(kFormat8888, kW, kH, kNew);
    CPatternTransition pattern(&h.env);
    Waiter w;
    ASSERT_EQ(pattern.Start(1000, "pat", 10, c.cw, c.ch, screen.get(), after.get()), 1);
    pattern.LinkWaiter(w.link);
    EXPECT_EQ(asked, std::vector<std::string>{"pat"});
    const int cols = CPatternTransition::CellCount(kW, c.cw);
    const int rows = CPatternTransition::CellCount(kH, c.ch);
    EXPECT_EQ(pattern.stepTime, 100);
    struct { uint32_t ms; int frame; } frames[] = {{250, 2}, {399, 3}, {400, 4}, {899, 8}};
    for (auto f : frames) {
      SCOPED_TRACE(f.ms);
      h.FrameAt(f.ms);
      EXPECT_EQ(pattern.CurrentFrame(), f.frame);
      ExpectCells(*screen, f.frame, c.cw, c.ch, cols, rows);
      EXPECT_TRUE(w.StillWaiting());
    }
    h.FrameAt(900);
    EXPECT_FALSE(pattern.IsRunning());
    EXPECT_FALSE(w.StillWaiting());
    ExpectCells(*screen, 9, c.cw, c.ch, cols, rows);
  }
}

TEST(PatternTransition, FirstStepShowsTheNewPictureAndSkipShowsTheLastFrame) {
  Harness h;
  InstallPatternLoader(h, 4, 25, 20, nullptr);
  auto screen = MakeSolid(kFormat565, kW, kH, kBefore);
  auto after = MakeSolid(kFormat565, kW, kH, kNew);
  CPatternTransition pattern(&h.env);
  pattern.Start(1000, "pat", 4, 25, 20, screen.get(), after.get());
  pattern.SetSkippable(1);
  h.FrameAt(100);  // stepTime 250: still step 0
  EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, FieldsOf(kFormat565, kNew)));
  h.Send(WM_LBUTTONUP);
  h.FrameAt(133);
  EXPECT_FALSE(pattern.IsRunning());
  EXPECT_TRUE(RegionIs(*screen, 0, 0, 12, 20, FieldsOf(kFormat565, FrameColour(3))));
  EXPECT_TRUE(RegionIs(*screen, 13, 0, 12, 20, FieldsOf(kFormat565, kNew)));
}

TEST(PatternTransition, NoFramesStartsNothingAndZeroCellsShowTheNewPicture) {
  Harness h;
  InstallPatternLoader(h, 4, 25, 20, nullptr);
  auto screen = MakeSolid(kFormat8888, kW, kH, kBefore);
  auto after = MakeSolid(kFormat8888, kW, kH, kNew);
  CPatternTransition pattern(&h.env);
  EXPECT_EQ(pattern.Start(1000, "pat", 0, 25, 20, screen.get(), after.get()), 0);
  EXPECT_FALSE(h.tasks.Contains(&pattern));
  EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, kNew));
  Waiter w;
  pattern.LinkWaiter(w.link);
  EXPECT_FALSE(w.StillWaiting());

  screen->FillRect(0, 0, kW, kH, kBefore.r, kBefore.g, kBefore.b);
  ASSERT_EQ(pattern.Start(400, "pat", 4, 0, 20, screen.get(), after.get()), 1);
  h.FrameAt(50);
  EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, kNew));
  h.FrameAt(300);
  EXPECT_FALSE(pattern.IsRunning());
  EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, kNew));
}
