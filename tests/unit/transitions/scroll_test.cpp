#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "effects/transitions/scroll.h"
#include "harness.h"

using namespace trans_test;

namespace {

constexpr int kW = 40, kH = 30;

// A background whose every pixel encodes its own position, so that the view's corner can be
// read back from the screen's first pixel.
std::unique_ptr<CDirectDrawSurface> PositionPicture(int w, int h) {
  auto s = MakeSurface(kFormat8888, w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = s->Row(y);
    for (int x = 0; x < w; ++x) {
      row[4 * x + 2] = static_cast<uint8_t>(x & 255);
      row[4 * x + 1] = static_cast<uint8_t>(((x >> 8) & 15) | (((y >> 8) & 15) << 4));
      row[4 * x + 0] = static_cast<uint8_t>(y & 255);
      row[4 * x + 3] = 0;
    }
  }
  return s;
}

void ViewCorner(const CDirectDrawSurface& screen, int& x, int& y) {
  const Rgb c = Fields(screen, 0, 0);
  x = c.r | ((c.g & 15) << 8);
  y = c.b | ((c.g >> 4) << 8);
}

}  // namespace

TEST(ScrollTransition, PansAlongTheLineOnTime) {
  struct Case {
    int x0, y0, x1, y1;
    uint32_t duration;
    int distance, stepTime, increment;
    uint32_t endMs;
  } cases[] = {
      {0, 0, 400, 300, 1000, 500, 2, 1, 1000},
      {0, 0, 1200, 1600, 1000, 2000, 1, 2, 1000},
      {300, 500, 300, 100, 800, 400, 2, 1, 800},  // straight up
      {900, 0, 100, 0, 400, 800, 1, 2, 400},      // to the left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    Harness h;
    auto screen = MakeSolid(kFormat8888, kW, kH, {0, 0, 0});
    auto background = PositionPicture(1300, 1700);
    auto clean = MakeSolid(kFormat8888, kW, kH, {0, 0, 0});
    CScrollTransition scroll(&h.env);
    ASSERT_EQ(scroll.Start(c.duration, c.x0, c.y0, c.x1, c.y1, screen.get(), background.get(),
                           clean.get()),
              1);
    EXPECT_EQ(scroll.Distance(), c.distance);
    EXPECT_EQ(scroll.stepTime, c.stepTime);
    EXPECT_EQ(scroll.stepIncrement, c.increment);

    const double dx = std::abs(c.x1 - c.x0), dy = std::abs(c.y1 - c.y0);
    const double sinA = std::sin(std::atan2(dx, dy)), cosA = std::cos(std::atan2(dx, dy));
    int lastX = c.x0;
    for (uint32_t ms = 1; ms < c.endMs; ms += 97) {
      h.FrameAt(ms);
      const int64_t t = static_cast<int64_t>(ms / c.stepTime) * c.increment;
      const int wantX = c.x0 + static_cast<int>(std::trunc(t * sinA * (c.x1 < c.x0 ? -1 : 1)));
      const int wantY = c.y0 + static_cast<int>(std::trunc(t * cosA * (c.y1 < c.y0 ? -1 : 1)));
      int x = 0, y = 0;
      ViewCorner(*screen, x, y);
      ASSERT_EQ(x, wantX) << "at " << ms;
      ASSERT_EQ(y, wantY) << "at " << ms;
      if (c.x0 == c.x1) {
        EXPECT_EQ(x, c.x0);
      }
      EXPECT_TRUE(c.x1 < c.x0 ? x <= lastX : x >= lastX);
      lastX = x;
      ASSERT_TRUE(scroll.IsRunning());
    }
    h.FrameAt(c.endMs);
    EXPECT_FALSE(scroll.IsRunning());
    int x = 0, y = 0;
    ViewCorner(*screen, x, y);
    EXPECT_EQ(x, c.x1);
    EXPECT_EQ(y, c.y1);
    ViewCorner(*clean, x, y);
    EXPECT_EQ(x, c.x1);
    EXPECT_EQ(y, c.y1);
  }
}

TEST(ScrollTransition, EqualPositionsStartNothingAndHoldNobody) {
  Harness h;
  auto screen = MakeSolid(kFormat8888, kW, kH, {0, 0, 0});
  auto background = PositionPicture(300, 300);
  CScrollTransition scroll(&h.env);
  EXPECT_EQ(scroll.Start(1000, 120, 80, 120, 80, screen.get(), background.get()), 0);
  EXPECT_FALSE(scroll.IsRunning());
  EXPECT_FALSE(h.tasks.Contains(&scroll));
  int x = 0, y = 0;
  ViewCorner(*screen, x, y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 80);
  Waiter w;
  scroll.LinkWaiter(w.link);
  EXPECT_FALSE(w.StillWaiting());
}

TEST(Scroll2Transition, CharacterStaysInPlaceAndSkipShowsTheEnd) {
  Harness h;
  auto screen = MakeSolid(kFormat8888, kW, kH, {0, 0, 0});
  auto background = PositionPicture(400, 400);
  auto clean = MakeSolid(kFormat8888, kW, kH, {0, 0, 0});
  // A 6 × 4 character: opaque left half, transparent right half.
  auto character = MakeSolid(kFormat8888, 6, 4, {255, 255, 255});
  character->alpha.Fill(0);
  character->alpha.FillRect(0, 0, 3, 4, 255);
  CScroll2Transition scroll2(&h.env);
  ASSERT_EQ(scroll2.Start(1000, 0, 0, 300, 0, screen.get(), background.get(), 10, 20,
                          character.get(), clean.get()),
            1);
  scroll2.SetSkippable(1);
  h.FrameAt(500);  // stepTime 3: 166 steps
  int x = 0, y = 0;
  ViewCorner(*screen, x, y);
  EXPECT_EQ(x, 166);
  EXPECT_TRUE(RegionIs(*screen, 10, 20, 3, 4, {255, 255, 255}));
  // The transparent half shows the background under it.
  const Rgb under = Fields(*screen, 13, 20);
  EXPECT_EQ(under.r, (166 + 13) & 255);
  h.Send(WM_LBUTTONUP);
  h.FrameAt(533);
  EXPECT_FALSE(scroll2.IsRunning());
  for (CDirectDrawSurface* s : {screen.get(), clean.get()}) {
    ViewCorner(*s, x, y);
    EXPECT_EQ(x, 300);
    EXPECT_TRUE(RegionIs(*s, 10, 20, 3, 4, {255, 255, 255}));
  }
}

// Every frame of a pan is the view composed on a picture of its own: the background's view and
// the character over it, and where a view leaves the background, what that picture held before
// (black at first). Whatever was on the screen before a frame never shows through, whether the
// pan stays inside the background or not.
TEST(Scroll2Transition, EveryFrameIsTheComposedView) {
  struct Pan {
    const char* name;
    int x1, y1;
  };
  const Pan pans[] = {{"inside", 300, 200}, {"inside to the corner", 360, 370}, {"out at the right", 380, 0},
                      {"out at the bottom", 0, 390}};
  for (const Pan& pan : pans) {
    Harness h;
    auto screen = MakeSolid(kFormat8888, kW, kH, {9, 99, 199});
    auto background = PositionPicture(400, 400);
    auto character = MakeSolid(kFormat8888, 6, 4, {255, 255, 255});
    character->alpha.Fill(0);
    character->alpha.FillRect(0, 0, 3, 4, 255);
    character->alpha.FillRect(3, 0, 2, 4, 100);
    CScroll2Transition scroll2(&h.env);
    ASSERT_EQ(scroll2.Start(1000, 0, 0, pan.x1, pan.y1, screen.get(), background.get(), 10, 20, character.get()), 1)
        << pan.name;
    auto model = MakeSurface(kFormat8888, kW, kH);
    for (uint32_t t = 0; t <= 1100 && scroll2.IsRunning(); t += 33) {
      h.FrameAt(t);
      int x = 0, y = 0;
      ViewCorner(*screen, x, y);  // the top-left pixel always lies inside the background here
      // The last frame shows the end view once more when the pan ends.
      for (int shown = scroll2.IsRunning() ? 1 : 2; shown > 0; --shown) {
        model->Blt(0, 0, kW, kH, background.get(), x, y, 0);
        model->Blt(10, 20, 6, 4, character.get(), 0, 0, 2);
      }
      for (int row = 0; row < kH; ++row)
        for (int col = 0; col < kW; ++col)
          ASSERT_EQ(Fields(*screen, col, row), Fields(*model, col, row))
              << pan.name << ": frame at " << t << " ms, view " << x << "," << y << ", pixel " << col << "," << row;
      // What other drawing may leave on the screen between two frames.
      screen->FillRect(0, 0, kW, kH, 9, 99, 199);
    }
    EXPECT_FALSE(scroll2.IsRunning()) << pan.name;
  }
}
