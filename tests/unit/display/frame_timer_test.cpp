#include "graphics/frame_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"

namespace {

class FrameTimerTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualClock(5000); }
  void TearDown() override { UseRealClock(); }

  // Runs frames that each take work[i] ms before waiting and returns how long each frame
  // lasted from one Wait's return to the next.
  std::vector<uint32_t> Run(CFrameTimer& timer, const std::vector<uint32_t>& work) {
    std::vector<uint32_t> lengths;
    uint32_t start = TimeGetTime();
    for (uint32_t w : work) {
      AdvanceVirtualClock(w);
      timer.Wait();
      const uint32_t now = TimeGetTime();
      lengths.push_back(now - start);
      start = now;
    }
    return lengths;
  }
};

TEST_F(FrameTimerTest, StartsAtSixtyAndTakesThirty) {
  CFrameTimer timer;
  EXPECT_EQ(timer.fps, 60u);
  EXPECT_EQ(timer.interval, 1092266u);
  timer.SetFps(30);
  EXPECT_EQ(timer.interval, 2184533u);
}

TEST_F(FrameTimerTest, ThirtyFramesPerSecondRunThirtyThreeAndThirtyFour) {
  UseVirtualClock(0);  // the schedule starts at 0 with the clock
  CFrameTimer timer;
  timer.SetFps(30);
  const std::vector<uint32_t> lengths = Run(timer, std::vector<uint32_t>(90, 5));
  const std::vector<uint32_t> expectedStart = {33, 33, 33, 34, 33, 33, 34, 33, 33, 34};
  EXPECT_EQ(std::vector<uint32_t>(lengths.begin(), lengths.begin() + 10), expectedStart);
  for (int block = 0; block < 3; ++block) {
    uint32_t sum = 0;
    for (int i = 0; i < 30; ++i) sum += lengths[block * 30 + i];
    EXPECT_GE(sum, 999u) << block;
    EXPECT_LE(sum, 1000u) << block;
  }
}

// Lateness under 250 ms keeps the ideal times: the frames that follow do not sleep until the
// schedule is met again. 250 ms or more restarts the schedule from the late frame.
TEST_F(FrameTimerTest, LateFramesKeepOrRestartTheSchedule) {
  struct Case {
    const char* what;
    uint32_t slowWork;
    std::vector<uint32_t> expected;  // lengths of the slow frame and the six after it
  } cases[] = {
      // 100 ms against a 34 ms frame: 66 ms behind. The next frames take only their 5 ms of
      // work until the schedule is met, then the 33/33/34 rhythm resumes where it stood.
      {"100 ms", 100, {100, 5, 5, 24, 33, 33, 34}},
      {"300 ms", 300, {300, 33, 33, 34, 33, 33, 34}},
      {"249 ms late", 34 + 249, {283, 5, 5, 5, 5, 5, 5}},
      {"250 ms late", 34 + 250, {284, 33, 33, 34, 33, 33, 34}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseVirtualClock(5000);
    CFrameTimer timer;
    timer.SetFps(30);
    timer.Wait();
    Run(timer, std::vector<uint32_t>(2, 5));  // frames of 33, 33, 33 ms so far: the next is 34
    std::vector<uint32_t> work(7, 5);
    work[0] = c.slowWork;
    const std::vector<uint32_t> lengths = Run(timer, work);
    EXPECT_EQ(lengths, c.expected);
  }
}

TEST_F(FrameTimerTest, CatchesUpToTheIdealTimesAfterALateFrame) {
  CFrameTimer timer;
  timer.SetFps(30);
  timer.Wait();
  const uint32_t origin = TimeGetTime();
  std::vector<uint32_t> work(40, 5);
  work[2] = 100;
  Run(timer, work);
  // After 40 frames the clock stands on the schedule as if no frame had been late.
  uint32_t ideal = 0, fraction = 0;
  for (int i = 0; i <= 40; ++i) {  // the first step went to the restarting Wait
    fraction = (fraction & 0xFFFF) + 2184533u;
    if (i > 0) ideal += fraction >> 16;
  }
  EXPECT_EQ(TimeGetTime() - origin, ideal);
}

TEST_F(FrameTimerTest, NoPacingAtZeroFramesPerSecond) {
  CFrameTimer timer;
  timer.SetFps(0);
  const uint32_t start = TimeGetTime();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(timer.Wait(), 0u);
  EXPECT_EQ(TimeGetTime(), start);
  // Back at 30 the first frame finds itself far behind and restarts without sleeping.
  AdvanceVirtualClock(10000);
  timer.SetFps(30);
  EXPECT_EQ(timer.Wait(), 0u);
  EXPECT_EQ(timer.Wait(), 33u);
}

}  // namespace
