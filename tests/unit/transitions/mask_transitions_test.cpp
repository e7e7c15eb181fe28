/*
 * Drives the transitions that reveal a new picture through a grey mask, where 0 shows the old
 * picture and 255 the new one. Masks are given as functions of x and y, and the fixture's loader
 * turns them into grey maps when a transition asks by name. The tests work out the mask expected
 * at a given time, then compare it with the transition's own mask, with the blended screen, or
 * with both. Durations are mostly picked so that milliseconds convert easily into levels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "effects/transitions/mask_transitions.h"
#include "harness.h"

using namespace trans_test;

namespace {

constexpr int kW = 40, kH = 24;
const Rgb kOld{240, 20, 100};
const Rgb kNew{10, 200, 30};

struct MaskFixture {
  MaskFixture()
      : screen(MakeSolid(kFormat8888, kW, kH, {0, 0, 0})),
        before(MakeSolid(kFormat8888, kW, kH, kOld)),
        after(MakeSolid(kFormat8888, kW, kH, kNew)) {
    // An unknown name makes the load fail. Values are cut to a byte, so a mask function has to
    // stay within 0 to 255. The hook captures this, so the fixture must not be moved.
    h.env.loadMask = [this](const char* name, CGrayMap& into) {
      auto it = masks.find(name);
      if (it == masks.end()) return false;
      const auto& [w, hh, fn] = it->second;
      into.Create(w, hh);
      for (int y = 0; y < hh; ++y)
        for (int x = 0; x < w; ++x) into.Row(y)[x] = static_cast<uint8_t>(fn(x, y));
      return true;
    };
  }
  void AddMask(const char* name, int w, int hh, std::function<int(int, int)> fn) {
    masks[name] = {w, hh, std::move(fn)};
  }
  // Every pixel is the blend of old and new by the given mask value.
  ::testing::AssertionResult ScreenFollows(std::function<int(int, int)> mask) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Rgb want = BlendFields(kFormat8888, kOld, kNew, mask(x, y));
        if (!(Fields(*screen, x, y) == want))
          return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << Fields(*screen, x, y)
                                               << " want " << want << " (mask " << mask(x, y) << ")";
      }
    return ::testing::AssertionSuccess();
  }

  Harness h;
  std::map<std::string, std::tuple<int, int, std::function<int(int, int)>>> masks;
  std::unique_ptr<CDirectDrawSurface> screen, before, after;
};

}  // namespace

// Scale 1024 is the mask's natural size. The 1024 scale units over 1000 ms give 1 unit per 1 ms
// step, so the run ends at 1024 ms rather than at 1000.
TEST(AlphaCTransition, GrowsFromNothingToItsOwnSize) {
  MaskFixture f;
  f.AddMask("disc", 20, 12, [](int, int) { return 255; });  // an opaque 20 × 12 block
  CAlphaCTransition alpha(&f.h.env);
  ASSERT_EQ(alpha.Start(1000, "disc", 0, 1024, false, f.screen.get(), f.before.get(), f.after.get()), 1);
  EXPECT_EQ(alpha.stepTime, 1);
  EXPECT_EQ(alpha.stepIncrement, 1);
  f.h.FrameAt(512);
  EXPECT_EQ(alpha.CurrentScale(), 512.0f);
  // Half size about the centre (20, 12): a 10 × 6 block of the new picture.
  EXPECT_EQ(Fields(*f.screen, 20, 12), kNew);
  EXPECT_EQ(Fields(*f.screen, 16, 10), kNew);
  EXPECT_EQ(Fields(*f.screen, 12, 12), kOld);
  EXPECT_EQ(Fields(*f.screen, 0, 0), kOld);
  f.h.FrameAt(1023);
  EXPECT_TRUE(alpha.IsRunning());
  EXPECT_EQ(Fields(*f.screen, 11, 7), kNew);  // almost the whole 20 × 12 block at (10, 6)
  EXPECT_EQ(Fields(*f.screen, 9, 12), kOld);
  // The mask never covers more than 20 × 12 here, so the end has to draw the whole new picture
  // itself.
  f.h.FrameAt(1024);
  EXPECT_FALSE(alpha.IsRunning());
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, kNew));
}

// When the scale falls, the roles swap: the shrinking block holds the old picture and the new one
// fills the area around it. 4096 units over 1000 ms make 4 per millisecond, so 900 ms gives 4096 -
// 3600 = 496, a block a little under 10 × 6.
TEST(AlphaCTransition, ShrinkingKeepsTheOldPictureInside) {
  MaskFixture f;
  f.AddMask("disc", 20, 12, [](int, int) { return 255; });
  CAlphaCTransition alpha(&f.h.env);
  ASSERT_EQ(alpha.Start(1000, "disc", 4096, 0, true, f.screen.get(), f.before.get(), f.after.get()), 1);
  EXPECT_EQ(alpha.stepIncrement, 4);
  f.h.FrameAt(512);  // scale 2048: the block covers 40 × 24 about the centre, turning
  EXPECT_EQ(alpha.CurrentScale(), 2048.0f);
  // The centre stays inside the block at any angle, so it can be checked without knowing the
  // rotation.
  EXPECT_EQ(Fields(*f.screen, 20, 12), kOld);
  f.h.FrameAt(900);  // scale 496: the new picture all around a small old block
  EXPECT_EQ(Fields(*f.screen, 20, 12), kOld);
  EXPECT_EQ(Fields(*f.screen, 0, 0), kNew);
  EXPECT_EQ(Fields(*f.screen, 39, 23), kNew);
  f.h.FrameAt(1024);
  EXPECT_FALSE(alpha.IsRunning());
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, kNew));
}

TEST(AlphaCTransition, EqualScalesStartNothing) {
  MaskFixture f;
  CAlphaCTransition alpha(&f.h.env);
  // With no scale change there is nothing to animate: Start returns 0 and puts the new picture up
  // at once, without a frame being run.
  EXPECT_EQ(alpha.Start(1000, "disc", 700, 700, false, f.screen.get(), f.before.get(), f.after.get()), 0);
  EXPECT_FALSE(f.h.tasks.Contains(&alpha));
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, kNew));
}

// Over levels 0 to 255 the mask fades in from nothing to its own values; from 256 on it is lifted
// towards full white. The scalar path divides by 255 and the vector path by 256, so they can
// differ by a little: grey 130 at 510 ms, level 255, gives 130 scalar but 129 vector.
TEST(ImageCrossTransition, WhiteAndBlackMasksOnBothPaths) {
  struct Case {
    const char* name;
    int value;
    bool vector;
  } cases[] = {{"white scalar", 255, false}, {"white vector", 255, true},
               {"black scalar", 0, false},   {"black vector", 0, true},
               {"grey scalar", 130, false},  {"grey vector", 130, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaskFixture f;
    f.h.vectorPaths = c.vector;
    f.AddMask("m", kW, kH, [&](int, int) { return c.value; });
    CImageCrossTransition ic(&f.h.env);
    ASSERT_EQ(ic.Start(1024, "m", f.screen.get(), f.before.get(), f.after.get()), 1);
    EXPECT_EQ(ic.stepTime, 2);  // 512 levels over 1024 ms
    for (uint32_t ms : {1u, 200u, 510u, 512u, 700u, 1020u}) {
      SCOPED_TRACE(ms);
      f.h.FrameAt(ms);
      const int level = static_cast<int>(ms / 2);
      int want = 0;
      if (level > 0) {
        // For grey 130 at 700 ms the level is 350, which is 94 into the second half. The scalar
        // formula gives 130 - 47 + 94 = 177 and the vector one 45030 / 256 = 175.
        if (level <= 255)
          want = c.vector ? c.value * level / 256 : c.value * level / 255;
        else if (c.vector)
          want = (255 * (level - 256) + (256 - (level - 256)) * c.value) / 256;
        else
          want = c.value - c.value * (level - 256) / 255 + (level - 256);
      }
      EXPECT_TRUE(f.ScreenFollows([&](int, int) { return level == 0 ? 0 : want; }));
      if (c.value == 255 && level >= 256) {
        EXPECT_EQ(want, 255);  // holds the new picture
      }
      if (c.value == 0 && level <= 255) {
        EXPECT_EQ(want, 0);  // still the old picture
      }
    }
    // 1022 ms is level 511, the last one, so the transition finishes 2 ms before its nominal
    // duration.
    f.h.FrameAt(1022);
    EXPECT_FALSE(ic.IsRunning());
    EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, kNew));
  }
}

// Without the soft edge a pixel switches when its grey plus the level reaches 255. Grey 100 does
// so at level 155, and the remaining levels up to 255 still run with nothing left to change.
TEST(ImageBlindTransition, OneGreyLevelSwitchesInOneFrame) {
  MaskFixture f;
  f.AddMask("grey", kW, kH, [](int, int) { return 100; });
  CImageBlindTransition blind(&f.h.env);
  ASSERT_EQ(blind.Start(256, "grey", false, f.screen.get(), f.before.get(), f.after.get()), 1);
  f.h.FrameAt(154);
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, kOld));
  f.h.FrameAt(155);
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, kNew));
  EXPECT_TRUE(blind.IsRunning());
  f.h.FrameAt(255);
  EXPECT_FALSE(blind.IsRunning());
}

TEST(ImageBlindTransition, SoftEdgeRisesAndNeverFalls) {
  MaskFixture f;
  // Left half bright (200), right half dark (20).
  f.AddMask("half", kW, kH, [](int x, int) { return x < kW / 2 ? 200 : 20; });
  CImageBlindTransition blind(&f.h.env);
  ASSERT_EQ(blind.Start(256, "half", true, f.screen.get(), f.before.get(), f.after.get()), 1);
  // The sum of grey and level is capped at 255, and only its top 20 values show: 236 gives 46, and
  // each further step adds 11 up to 255. The bright half goes 0, 90, 200 at levels 30, 40, 50,
  // while the dark half reaches 200 only at level 230.
  auto soft = [](int m, int level) {
    const int v = std::min(255, m + level);
    return v > 235 ? (v - 236) * 11 + 46 : 0;
  };
  for (int level : {30, 40, 50, 230, 254}) {
    SCOPED_TRACE(level);
    f.h.FrameAt(static_cast<uint32_t>(level));
    EXPECT_EQ(blind.Mask().At(0, 0), soft(200, level));
    EXPECT_EQ(blind.Mask().At(kW - 1, 0), soft(20, level));
    EXPECT_TRUE(f.ScreenFollows([&](int x, int) { return soft(x < kW / 2 ? 200 : 20, level); }));
  }
}

// The edge picture slides in as a band, 8 rows per count c. Rows it has not reached are 0, rows it
// has passed are 255, and rows under it take its own values. It has left the screen at c = 6, but
// the count runs on to 9 before the end.
TEST(ImageCross2Transition, FromTheTopDown) {
  MaskFixture f;
  // The edge picture: row r has the value 10 × r.
  f.AddMask("edge", kW, kH, [](int, int y) { return 10 * y; });
  CImageCross2Transition wipe(&f.h.env);
  EXPECT_EQ(CImageCross2Transition::DirectionOf("top"), 1);
  // The capital letter is deliberate input: a direction name is recognised in this spelling too.
  EXPECT_EQ(CImageCross2Transition::DirectionOf("Right"), 2);
  EXPECT_EQ(CImageCross2Transition::DirectionOf("bottom"), 3);
  EXPECT_EQ(CImageCross2Transition::DirectionOf("left"), 0);
  ASSERT_EQ(wipe.Start(90, "edge", CImageCross2Transition::kFromTop, f.screen.get(), f.before.get(),
                       f.after.get()),
            1);
  EXPECT_EQ(wipe.Travel(), 9);  // 3 × 24 / 8
  EXPECT_EQ(wipe.stepTime, 10);
  struct { uint32_t ms; std::function<int(int)> row; } frames[] = {
      // c = 1: the band's last eight rows (16 … 23) are on rows 0 … 7, the rest not reached.
      {10, [](int y) { return y < 8 ? 10 * (y + 16) : 0; }},
      // c = 3: the band covers the screen exactly.
      {30, [](int y) { return 10 * y; }},
      // c = 4: passed above, band rows 0 … 15 on rows 8 … 23.
      {40, [](int y) { return y < 8 ? 255 : 10 * (y - 8); }},
      // c = 6: the band has left: everything passed.
      {60, [](int) { return 255; }},
  };
  for (auto& fr : frames) {
    SCOPED_TRACE(fr.ms);
    f.h.FrameAt(fr.ms);
    for (int y = 0; y < kH; ++y) ASSERT_EQ(wipe.Mask().At(5, y), fr.row(y)) << "row " << y;
    EXPECT_TRUE(f.ScreenFollows([&](int, int y) { return fr.row(y); }));
  }
  f.h.FrameAt(90);
  EXPECT_FALSE(wipe.IsRunning());
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, kNew));
}

TEST(ImageCross2Transition, FromTheRight) {
  MaskFixture f;
  f.AddMask("edge", kW, kH, [](int x, int) { return 5 * x; });
  CImageCross2Transition wipe(&f.h.env);
  ASSERT_EQ(wipe.Start(150, "edge", CImageCross2Transition::kFromRight, f.screen.get(),
                       f.before.get(), f.after.get()),
            1);
  // Travel follows the width for a sideways wipe: 3 × 40 / 8 = 15, so 150 ms again makes 10 ms per
  // count.
  EXPECT_EQ(wipe.Travel(), 15);
  f.h.FrameAt(20);  // c = 2, p = 16: band columns 24 … 63, left of it not reached
  // The band enters with its column 0 leading, so the picture is shifted and not mirrored: screen
  // column 24 shows band column 0. Row 3 stands for all rows, as this edge picture depends only on
  // x.
  for (int x = 0; x < kW; ++x) ASSERT_EQ(wipe.Mask().At(x, 3), x < 24 ? 0 : 5 * (x - 24)) << x;
  f.h.FrameAt(70);  // c = 7, p = 56: band columns −16 … 23, right of it passed
  for (int x = 0; x < kW; ++x) ASSERT_EQ(wipe.Mask().At(x, 3), x < 24 ? 5 * (x + 16) : 255) << x;
}
