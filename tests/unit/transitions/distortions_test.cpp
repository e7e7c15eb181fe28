/*
 * Compares drawn frames of the raster, water, whirl and zoom transitions with formulas worked out
 * independently here, and checks the block distances that Water and Whirl use. The distortion
 * tests mostly start from a picture whose pixels encode their own coordinates, so a wrong source
 * position shows up as a wrong colour, and they fade to a uniform picture. Tests start a
 * transition, move the harness clock with FrameAt and then read the screen. Several transitions
 * finish when their level reaches 255 rather than when the requested duration is over, which
 * explains end times such as 765 for 768 and 2550 for 2560.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "effects/transitions/block_distances.h"
#include "effects/transitions/distortions.h"
#include "harness.h"

using namespace trans_test;

namespace {

constexpr int kW = 40, kH = 24;
const Rgb kNew{10, 200, 30};

struct DistortFixture {
  DistortFixture()
      : screen(MakeSolid(kFormat8888, kW, kH, {0, 0, 0})),
        before(MakeCoded(kW, kH)),
        after(MakeSolid(kFormat8888, kW, kH, kNew)) {}
  // Declared before the surfaces, so it is destroyed after them.
  Harness h;
  std::unique_ptr<CDirectDrawSurface> screen, before, after;
};

// The horizontal shift for amplitude a at wave position j, with a full turn over 256 positions.
// Truncation goes towards zero, and the float constant matters: at j = 64 the sine falls just
// short of 1, so an amplitude of 255 gives 254.
int WaveOf(int a, int j) {
  return static_cast<int>(std::trunc(a * std::sin(static_cast<double>(static_cast<float>(j) * 0.0245436728f))));
}

// Copies only the visible 4 bytes per pixel of each row, so bytes between the end of one row and
// the start of the next can't make equal pictures differ.
std::vector<uint8_t> PixelsOf(const CDirectDrawSurface& s) {
  std::vector<uint8_t> bytes;
  for (int y = 0; y < s.Height(); ++y)
    bytes.insert(bytes.end(), s.Row(y), s.Row(y) + size_t(s.Width()) * 4);
  return bytes;
}

}  // namespace

TEST(RasterTransition, RowsFollowTheWaveThroughThreePhases) {
  DistortFixture f;
  CRasterTransition raster(&f.h.env);
  for (int a = 0; a < 256; ++a)
    for (int j = 0; j < 256; ++j) ASSERT_EQ(raster.Wave(a, j), WaveOf(a, j)) << a << "," << j;
  // Both arguments wrap at 256: 511 counts as 255 and 320 as 64.
  EXPECT_EQ(raster.Wave(256 + 255, 256 + 64), WaveOf(255, 64));
  ASSERT_EQ(raster.Start(768, f.screen.get(), f.before.get(), f.after.get()), 1);
  EXPECT_EQ(raster.stepTime, 1);  // each phase lasts 256 ms
  // Finds the source column of a row moved right by k with wrap-around. The shift may exceed the
  // width or be negative, and % keeps the sign, hence the second step: x = 0 with k = 63 gives
  // -23, then 17.
  auto shifted = [](int x, int k) { return (((x - k) % kW) + kW) % kW; };

  f.h.FrameAt(100);  // distorting at amplitude 100
  EXPECT_EQ(raster.Phase(), 0);
  for (int y = 0; y < kH; ++y) {
    // The step count is both the amplitude and the start of the wave, and each row is one position
    // further on. In row 0 this is 100 * sin(100/256 of a turn), which truncates to 63.
    const int k = WaveOf(100, (100 + y) & 255);
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(Fields(*f.screen, x, y), Coded(shifted(x, k), y)) << x << "," << y << " k " << k;
  }
  // Step 255 ends the first phase, and the frame that ends it starts the next one from zero. The
  // phases run in the order 0, 2, 1.
  f.h.FrameAt(255);
  EXPECT_EQ(raster.Phase(), 2);
  f.h.FrameAt(255 + 100);  // cross-fading at full amplitude
  for (int y = 0; y < kH; ++y) {
    // The amplitude stays at 255 in this phase, while the step count restarts and also serves as
    // the blend level, here 100.
    const int k = WaveOf(255, (100 + y) & 255);
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(Fields(*f.screen, x, y), BlendFields(kFormat8888, Coded(shifted(x, k), y), kNew, 100))
          << x << "," << y;
  }
  f.h.FrameAt(510);
  EXPECT_EQ(raster.Phase(), 1);
  // The third phase began at 510, so this is its step 254, the last before the end at 765.
  f.h.FrameAt(764);
  EXPECT_TRUE(raster.IsRunning());
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, kNew));  // the new picture is uniform
  f.h.FrameAt(765);
  EXPECT_FALSE(raster.IsRunning());
}

TEST(RasterTransition, ShortDurationsReachEachPhaseEndAtOnce) {
  for (uint32_t d : {0u, 1u, 3u}) {
    SCOPED_TRACE(d);
    DistortFixture f;
    CRasterTransition raster(&f.h.env);
    ASSERT_EQ(raster.Start(d, f.screen.get(), f.before.get(), f.after.get()), 1);
    // One step of 256 passes the end value 255, so each frame completes a phase, whatever its
    // time. Durations of 0 and 1, less than one millisecond per phase, must work as well.
    EXPECT_EQ(raster.stepIncrement, 256);
    f.h.FrameAt(1);
    EXPECT_EQ(raster.Phase(), 2);
    f.h.FrameAt(2);
    EXPECT_EQ(raster.Phase(), 1);
    f.h.FrameAt(3);
    EXPECT_FALSE(raster.IsRunning());
    EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, kNew));
  }
}

TEST(WaterTransition, RipplesStrongestHalfWay) {
  DistortFixture f;
  CWaterTransition water(&f.h.env, kW, kH);
  ASSERT_EQ(water.Start(2560, f.screen.get(), f.before.get(), f.after.get()), 1);
  EXPECT_EQ(water.stepTime, 10);
  for (uint32_t ms : {640u, 1280u, 1900u}) {
    SCOPED_TRACE(ms);
    f.h.FrameAt(ms);
    const int level = static_cast<int>(ms / 10);
    // The amplitude rises to 254 at level 128 and falls again, so the ripple vanishes at both
    // ends: levels 64, 128 and 190 give 128, 254 and 130.
    const int a = std::min(255, level < 128 ? 2 * level : 2 * (255 - level));
    const int wave = -static_cast<int>(ms / 10);
    for (int y = 0; y < kH; y += 2)
      for (int x = 0; x < kW; x += 2) {
        const double dy = y - kH / 2, dx = kW / 2 - x;
        // Halving and truncating before the factor 32 makes the wave advance in steps of 32 table
        // positions.
        const int dist = static_cast<int>(std::trunc(std::sqrt(dy * dy + dx * dx) * 0.5)) * 32;
        // The wave moves outwards as its offset falls, and the mask wraps negative sums: at the
        // centre, level 64 gives -64 & 1023 = 960.
        const int i = (dist + wave) & 1023;
        const int s = static_cast<int>(std::trunc((std::sin(2 * M_PI * i / 1024) + 1) * 127));
        // A 2 by 2 block moves sideways as a whole, and the limit kW - 2 keeps its second column
        // inside the picture. For the centre block at 640 ms, s is 78 and the shift 128 * (78 -
        // 128) / 255 = -25, so x = 20 would read column -5 and is held at 0.
        const int xs = std::clamp(x + a * (s - 128) / 255, 0, kW - 2);
        for (int j = 0; j < 2; ++j)
          for (int k = 0; k < 2; ++k)
            ASSERT_EQ(Fields(*f.screen, x + k, y + j),
                      BlendFields(kFormat8888, Coded(xs + k, y + j), kNew, level))
                << x << "," << y;
      }
  }
  f.h.FrameAt(2550);
  EXPECT_FALSE(water.IsRunning());
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, kNew));
}

TEST(WaterTransition, EffectWithoutAmplitudeLeavesThePicture) {
  DistortFixture f;
  CWaterTransition water(&f.h.env, kW, kH);
  // The effect takes a single picture and has nothing to fade to. It still runs at exactly 100 ms,
  // stops only after that, and leaves the picture on the screen.
  ASSERT_EQ(water.StartEffect(100, 0, f.screen.get(), f.before.get()), 1);
  for (uint32_t ms : {0u, 50u, 100u}) {
    f.h.FrameAt(ms);
    EXPECT_TRUE(water.IsRunning());
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ASSERT_EQ(Fields(*f.screen, x, y), Coded(x, y));
  }
  f.h.FrameAt(101);
  EXPECT_FALSE(water.IsRunning());
  EXPECT_EQ(Fields(*f.screen, 7, 5), Coded(7, 5));
}

TEST(WhirlTransition, TurnsGrowWithDistance) {
  Harness h;
  CWhirlTransition whirl(&h.env, 800, 600);
  EXPECT_EQ(whirl.Distance(400 + 256, 300), 256);
  struct Case {
    int x, y;
    uint32_t b;
    int u, v;
  } cases[] = {
      {400, 300, 700, 400, 300},        // the centre never moves
      {656, 300, 1024, 656, 300},       // distance 256: one whole turn at the end
      {528, 300, 1024, 272, 300},       // distance 128: half a turn
      {400, 428, 1024, 400, 172},       // below the centre, half a turn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    int u = 0, v = 0;
    // The turn grows with distance times b, where 256 * 1024 is a whole turn. Half the distance
    // therefore gives half a turn, which moves x = 528 to the opposite side, 400 - 128 = 272.
    whirl.SourceOf(c.x, c.y, c.b, u, v);
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
  }
}

TEST(WhirlTransition, CentreBlockFadesInPlaceAndEndsOnTheNewPicture) {
  DistortFixture f;
  CWhirlTransition whirl(&f.h.env, kW, kH);
  ASSERT_EQ(whirl.Start(1000, f.screen.get(), f.before.get(), f.after.get()), 1);
  // The centre block has distance 0 and never turns, so only the fade shows there; the level is b
  // / 4.
  f.h.FrameAt(500);  // b = 512, level 128
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 2; ++k)
      EXPECT_EQ(Fields(*f.screen, kW / 2 + k, kH / 2 + j),
                BlendFields(kFormat8888, Coded(kW / 2 + k, kH / 2 + j), kNew, 128));
  // Level 255 is reached once b = 1020, at 997 ms.
  f.h.FrameAt(996);
  // At 996 ms b is 1019 and the level 254, one short of the end.
  EXPECT_TRUE(whirl.IsRunning());
  f.h.FrameAt(997);
  EXPECT_FALSE(whirl.IsRunning());
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, kNew));
}

TEST(ZoomTransition, GrowsOverTheOldScreenOrCoversItEachFrame) {
  // A scale of 1024 shows the picture at its own size.
  const Rgb kOld{240, 20, 100};
  struct Case {
    bool rotating;
    int from, to;
  } cases[] = {{false, 0, 1024}, {false, 2048, 1024}, {true, 0, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotating << " " << c.from << "->" << c.to);
    Harness h;
    auto screen = MakeSolid(kFormat8888, kW, kH, kOld);
    auto before = MakeSolid(kFormat8888, kW, kH, kOld);
    auto after = MakeSolid(kFormat8888, kW, kH, kNew);
    CZoomTransition zoom(&h.env, c.rotating);
    ASSERT_EQ(zoom.Start(c.from, c.to, 1024, screen.get(), before.get(), after.get()), 1);
    h.FrameAt(0);  // step 0: Zoom draws nothing, ZoomR shows the new picture unscaled
    EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, c.rotating ? kNew : kOld));
    h.FrameAt(512);
    // Half way the scale is 512 when growing from 0 and 1536 when shrinking from 2048. At 512 the
    // picture covers only the middle 20 by 12 pixels, at 1536 the whole screen.
    EXPECT_EQ(zoom.CurrentScale(), (c.from + c.to) / 2.0f);
    if (c.from < c.to) {
      EXPECT_EQ(Fields(*screen, kW / 2, kH / 2), kNew);
      if (!c.rotating) {
        EXPECT_EQ(Fields(*screen, 0, 0), kOld);  // the smaller picture leaves the old screen
      }
    } else {
      EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, kNew));
    }
    h.FrameAt(1024);
    EXPECT_FALSE(zoom.IsRunning());
    EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, kNew));
  }
}

TEST(ZoomTransition, EqualScalesStartNothingAndSkipDrawsTheEndAtOnce) {
  Harness h;
  auto screen = MakeSolid(kFormat8888, kW, kH, {0, 0, 0});
  auto after = MakeSolid(kFormat8888, kW, kH, kNew);
  CZoomTransition zoom(&h.env, false);
  EXPECT_EQ(zoom.Start(512, 512, 1000, screen.get(), nullptr, after.get()), 0);
  EXPECT_FALSE(h.tasks.Contains(&zoom));
  Waiter w;
  // A waiter linked after a Start that returned 0 must not be left waiting, as no frame would ever
  // release it.
  zoom.LinkWaiter(w.link);
  EXPECT_FALSE(w.StillWaiting());

  // Cleared so that the new picture found later must come from the second Start.
  screen->FillRect(0, 0, kW, kH, 0, 0, 0);
  ASSERT_EQ(zoom.Start(0, 1024, 1000, screen.get(), nullptr, after.get()), 1);
  zoom.SetSkippable(1);
  h.FrameAt(100);
  EXPECT_FALSE(RegionIs(*screen, 0, 0, kW, kH, kNew));
  // The key draws the final picture at once, but the transition stays registered as running until
  // the next frame ends it.
  h.Send(WM_KEYUP, VK_RETURN);
  EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, kNew));
  EXPECT_TRUE(zoom.IsRunning());
  h.FrameAt(133);
  EXPECT_FALSE(zoom.IsRunning());
  EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, kNew));
}

// Water (the transition and the screen effect) and Whirl hold their distance table only while
// they run; a second run, which makes the table again, draws exactly the frames of the first.
TEST(DistortionTransitions, ASecondRunDrawsTheFramesOfTheFirst) {
  DistortFixture f;
  CWaterTransition water(&f.h.env, kW, kH);
  CWaterTransition waterEffect(&f.h.env, kW, kH);
  CWhirlTransition whirl(&f.h.env, kW, kH);
  // The function objects let Start and StartEffect, which take different arguments, go through the
  // same loop.
  struct Case {
    const char* name;
    CTransition* transition;
    std::function<bool()> holdsTables;
    std::function<int()> start;
  } cases[] = {
      {"Water", &water, [&] { return water.HoldsTables(); },
       [&] { return water.Start(1000, f.screen.get(), f.before.get(), f.after.get()); }},
      {"Water effect", &waterEffect, [&] { return waterEffect.HoldsTables(); },
       [&] { return waterEffect.StartEffect(1000, 200, f.screen.get(), f.before.get()); }},
      {"Whirl", &whirl, [&] { return whirl.HoldsTables(); },
       [&] { return whirl.Start(1000, f.screen.get(), f.before.get(), f.after.get()); }},
  };
  uint32_t base = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<uint8_t>> firstRun;
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      // On the second run this also shows that the first one gave its table back.
      EXPECT_FALSE(c.holdsTables());
      f.h.FrameAt(base);
      // Blanking the screen gives both runs the same start, so leftovers of an earlier run can't
      // account for a match or a difference.
      f.screen->FillRect(0, 0, kW, kH, 0, 0, 0);
      ASSERT_EQ(c.start(), 1);
      EXPECT_TRUE(c.holdsTables());
      int frame = 0;
      for (uint32_t ms : {10u, 250u, 500u, 730u, 990u}) {
        f.h.FrameAt(base + ms);
        if (run == 0)
          firstRun.push_back(PixelsOf(*f.screen));
        else
          EXPECT_EQ(PixelsOf(*f.screen), firstRun[frame]) << ms << " ms";
        ++frame;
      }
      f.h.FrameAt(base + 1100);
      EXPECT_FALSE(c.transition->IsRunning());
      EXPECT_FALSE(c.holdsTables());
      base += 2000;
    }
    // The frames are rippled or twisted, not plain pictures.
    EXPECT_NE(firstRun[2], PixelsOf(*f.before));
    EXPECT_NE(firstRun[2], PixelsOf(*f.after));
  }
}

// The distances Water and Whirl move blocks by, followed along each row in whole numbers, are
// the formula's at every block, for even and odd sizes and a screen far larger than the game's.
TEST(BlockDistances, EveryBlockHasTheFormulasDistance) {
  // Odd sizes have a cut last block, so counts round up: 7 by 3 pixels make 4 by 2 blocks, and 1
  // by 1 makes one.
  for (auto [w, h] : {std::pair{800, 600}, {801, 601}, {7, 3}, {1, 1}, {2, 5}, {4000, 3000}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    CBlockDistances d;
    ASSERT_TRUE(d.Make(w, h));
    ASSERT_TRUE(d.MadeFor(w, h));
    EXPECT_EQ(d.BlocksX(), (w + 1) / 2);
    // Mismatches are counted and checked once per size, since 4000 by 3000 alone has three million
    // blocks.
    int mismatches = 0;
    for (int j = 0; j < (h + 1) / 2; ++j)
      for (int i = 0; i < d.BlocksX(); ++i) mismatches += d.Row(j)[i] != CBlockDistances::Of(w, h, 2 * i, 2 * j);
    EXPECT_EQ(mismatches, 0);
    d.Release();
    EXPECT_FALSE(d.MadeFor(w, h));
  }
  CBlockDistances none;
  // A zero or negative side makes Make return false.
  EXPECT_FALSE(none.Make(0, 600));
  EXPECT_FALSE(none.Make(800, -1));
}
