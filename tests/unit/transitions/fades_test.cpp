/*
 * Checks the step timing rule and the fade transitions against pixel values computed from the
 * harness's blend formulas. The timing rule is tested on its own; the other tests start a
 * transition on solid-colour surfaces, move a virtual clock to an absolute time with FrameAt, and
 * compare the screen with the level due at that time. Frame times within a test must rise, since
 * the clock is not moved backwards. Each transition is declared after the fixture that owns its
 * environment and surfaces, so it is destroyed before them.
 */
#include <gtest/gtest.h>

#include "effects/transitions/fades.h"
#include "harness.h"

using namespace trans_test;

namespace {

constexpr int kW = 40, kH = 24;
// In 565 these two colours are stored as (25, 10, 1) and (2, 60, 16), so tests that run in both
// formats compare stored fields through OldF and NewF instead of these bytes.
const Rgb kOld{200, 40, 10};
const Rgb kNew{16, 240, 128};

struct FadeFixture {
  explicit FadeFixture(int format)
      : format(format),
        screen(MakeSolid(format, kW, kH, {0, 0, 0})),
        before(MakeSolid(format, kW, kH, kOld)),
        after(MakeSolid(format, kW, kH, kNew)) {}
  Rgb OldF() const { return FieldsOf(format, kOld); }
  Rgb NewF() const { return FieldsOf(format, kNew); }

  int format;
  Harness h;
  std::unique_ptr<CDirectDrawSurface> screen, before, after;
};

}  // namespace

// A long fade gets a step time of duration / 256 and moves one level per step; a short one keeps a
// 1 ms step and takes several levels at once. So 1000 ms ends early, at 3 × 255 = 765 ms, while
// 100 ms runs over to 128 ms.
TEST(StepTiming, LevelsTable) {
  struct Case {
    uint32_t duration;
    int stepTime, increment;
    uint32_t endMs;  // first time at which level 255 is reached
  } cases[] = {
      {1000, 3, 1, 765}, {100, 1, 2, 128}, {0, 1, 256, 1}, {1, 1, 256, 1},
      {256, 1, 1, 255},  {512, 2, 1, 510}, {10000, 39, 1, 9945}, {200, 1, 1, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    StepTiming t = StepTiming::ForLevels(c.duration);
    EXPECT_EQ(t.stepTime, c.stepTime);
    EXPECT_EQ(t.stepIncrement, c.increment);
    // This pair brackets the exact millisecond of completion. For 100 ms, 127 steps of 2 give 254,
    // and 128 steps give 256, which Progress caps at 255.
    EXPECT_EQ(t.Progress(t.Steps(0, c.endMs), 255), 255);
    EXPECT_LT(t.Progress(t.Steps(0, c.endMs - 1), 255), 255);
  }
  // Counting units: the wipe's 53 bands over 1000 ms, a 2000-pixel pan over 1000 ms.
  EXPECT_EQ(StepTiming::ForUnits(1000, 53).stepTime, 18);
  EXPECT_EQ(StepTiming::ForUnits(1000, 2000).stepIncrement, 2);
  EXPECT_EQ(StepTiming::ForUnits(1000, 2000).stepTime, 1);
  // Elapsed time is measured across the wrap of the 32-bit clock.
  EXPECT_EQ(StepTiming::ForLevels(1000).Steps(0xFFFFFFFEu, 4), 2);
}

TEST(CrossTransition, FramesFollowTheLevelInBothFormats) {
  for (int format : {kFormat8888, kFormat565}) {
    SCOPED_TRACE(format);
    FadeFixture f(format);
    CCrossTransition cross(&f.h.env);
    Waiter w;
    ASSERT_EQ(cross.Start(f.screen.get(), f.before.get(), f.after.get(), 1000), 1);
    cross.LinkWaiter(w.link);
    cross.SetSkippable(1);
    EXPECT_TRUE(f.h.Listed(cross));

    f.h.FrameAt(2);  // step 0
    EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, f.OldF()));
    // Steps are rounded down: 302 / 3 gives level 100, and 764 is the last millisecond of level
    // 254.
    struct { uint32_t ms; int level; } frames[] = {{3, 1}, {302, 100}, {764, 254}};
    for (auto fr : frames) {
      SCOPED_TRACE(fr.ms);
      f.h.FrameAt(fr.ms);
      EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH,
                           BlendFields(format, f.OldF(), f.NewF(), fr.level)));
      EXPECT_TRUE(cross.IsRunning());
      EXPECT_TRUE(w.StillWaiting());
    }
    f.h.FrameAt(765);
    EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, f.NewF()));
    EXPECT_FALSE(cross.IsRunning());
    EXPECT_EQ(cross.skipped, 0);
    EXPECT_FALSE(w.StillWaiting());
    EXPECT_FALSE(f.h.tasks.Contains(&cross));
    // The task has left its list by the end of the frame, but the receiver list is looked at only
    // after one more message has been dispatched.
    f.h.Send(WM_MOUSEMOVE);
    EXPECT_FALSE(f.h.receivers.Contains(&cross));
  }
}

// A duration of 0 is raised to 1 ms, which makes 256 levels per step, so a single elapsed
// millisecond completes the fade. The end callback must still run exactly once.
TEST(CrossTransition, ZeroDurationEndsOnTheFirstFrame) {
  FadeFixture f(kFormat8888);
  CCrossTransition cross(&f.h.env);
  Waiter w;
  int ends = 0;
  f.h.env.onEnd = [&] { ++ends; };
  cross.Start(f.screen.get(), f.before.get(), f.after.get(), 0);
  cross.LinkWaiter(w.link);
  EXPECT_EQ(cross.duration, 1u);
  f.h.FrameAt(33);
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, f.NewF()));
  EXPECT_FALSE(cross.IsRunning());
  EXPECT_FALSE(w.StillWaiting());
  EXPECT_EQ(ends, 1);
}

TEST(CrossTransition, RestartRunsFromTheBeginning) {
  FadeFixture f(kFormat8888);
  CCrossTransition cross(&f.h.env);
  cross.Start(f.screen.get(), f.before.get(), f.after.get(), 1000);
  f.h.FrameAt(600);
  // Restart from the screen the other way round; the task and receiver stay listed once.
  cross.Start(f.screen.get(), f.after.get(), f.before.get(), 1000);
  EXPECT_EQ(f.h.receivers.Count(), 1u);
  f.h.FrameAt(603);
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, BlendFields(kFormat8888, f.NewF(), f.OldF(), 1)));
}

TEST(Cross2Transition, BrightensToWhiteAndLeavesWhite) {
  for (int format : {kFormat8888, kFormat565}) {
    SCOPED_TRACE(format);
    FadeFixture f(format);
    CCross2Transition cross2(&f.h.env);
    cross2.Start(f.screen.get(), f.after.get(), 100);  // 2 levels per ms, 128 ms
    f.h.FrameAt(0);
    EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, f.NewF()));
    f.h.FrameAt(50);  // level 100
    // The level is added to each channel and capped at the field's maximum. In 8888 the new colour
    // (16, 240, 128) becomes (116, 255, 228); in 565 the level is shifted down to the field width
    // first, giving (14, 63, 28).
    Rgb expect;
    if (format == kFormat565)
      expect = {std::min(31, (kNew.r >> 3) + (100 >> 3)), std::min(63, (kNew.g >> 2) + (100 >> 2)),
                std::min(31, (kNew.b >> 3) + (100 >> 3))};
    else
      expect = {std::min(255, kNew.r + 100), std::min(255, kNew.g + 100), std::min(255, kNew.b + 100)};
    EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, expect));
    f.h.FrameAt(128);
    EXPECT_FALSE(cross2.IsRunning());
    EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, FieldsOf(format, {255, 255, 255})));
  }
}

TEST(Cross2Transition, SkipDrawsWhiteAtOnceAndEndsNextFrame) {
  FadeFixture f(kFormat8888);
  CCross2Transition cross2(&f.h.env);
  cross2.Start(f.screen.get(), f.after.get(), 1000);
  cross2.SetSkippable(1);
  f.h.FrameAt(30);
  // The skip paints the final white during the dispatch itself, but the transition counts as
  // running until the next frame ends it.
  f.h.Send(WM_LBUTTONUP);
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, {255, 255, 255}));
  EXPECT_TRUE(cross2.IsRunning());
  f.h.FrameAt(63);
  EXPECT_FALSE(cross2.IsRunning());
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, {255, 255, 255}));
}

TEST(NoiseTransition, FadesThroughNoiseInTwoTimedHalves) {
  FadeFixture f(kFormat8888);
  CNoiseTransition noise(&f.h.env);
  ASSERT_EQ(noise.Start(f.screen.get(), f.before.get(), f.after.get(), 1000), 1);
  // Each half lasts 500 ms: one level every 1 ms (500 >> 8), one level per step.
  EXPECT_EQ(noise.stepTime, 1);
  EXPECT_EQ(noise.stepIncrement, 1);
  f.h.FrameAt(0);
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, f.OldF()));

  // The grey of the first two pixels comes from the first draw of the generator.
  auto firstGrey = [](uint32_t state) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0xFF);
  };
  // The generator is seeded immediately before the frame because the expected grey is the first
  // draw made in that frame. State 1 yields grey 198, and at level 100 over (200, 40, 10) the
  // pixel becomes (199, 102, 84).
  SetNoiseState(1);
  f.h.FrameAt(100);
  int g = firstGrey(1);
  Rgb expect = BlendFields(kFormat8888, f.OldF(), {g, g, g}, 100);
  EXPECT_EQ(Fields(*f.screen, 0, 0), expect);
  EXPECT_EQ(Fields(*f.screen, 1, 0), expect);
  EXPECT_EQ(noise.Phase(), 1);

  f.h.FrameAt(255);  // level 255: pure noise, the second half starts now
  EXPECT_EQ(noise.Phase(), 2);
  SetNoiseState(7);
  // Levels of the second half count from the frame that began it, at 255, so this is level 40 of
  // noise turning into the new picture.
  f.h.FrameAt(255 + 40);
  g = firstGrey(7);
  EXPECT_EQ(Fields(*f.screen, 0, 0), BlendFields(kFormat8888, {g, g, g}, f.NewF(), 40));
  f.h.FrameAt(255 + 254);
  EXPECT_TRUE(noise.IsRunning());
  f.h.FrameAt(255 + 255);
  EXPECT_FALSE(noise.IsRunning());
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, f.NewF()));
}

TEST(NoiseTransition, SecondHalfNeverFallsBackToTheOldPicture) {
  // A long fade: 20000 ms halves of 10000 ms have a step of 39 ms, so the first frame of the
  // second half has no whole step yet.
  FadeFixture f(kFormat8888);
  CNoiseTransition noise(&f.h.env);
  noise.Start(f.screen.get(), f.before.get(), f.after.get(), 20000);
  f.h.FrameAt(39 * 255);
  ASSERT_EQ(noise.Phase(), 2);
  SetNoiseState(1);
  // 20 ms is less than one 39 ms step, so the level is 0 and the pixel must be pure noise.
  f.h.FrameAt(39 * 255 + 20);
  const int g = [] { uint32_t s = 1u * 1103515245u + 12345u; return static_cast<int>((s >> 16) & 0xFF); }();
  EXPECT_EQ(Fields(*f.screen, 0, 0), (Rgb{g, g, g}));
}
