/*
 * Checks how a circle transition uncovers a new picture in 4 by 4 blocks, first as plain
 * arithmetic and then on drawn frames. Position turns elapsed time into a number b; b plus a
 * block's table entry, clamped to 0..1023, picks a ramp value, which serves as the block's mask
 * entry and blend level. The frame tests work this out again for the pixels of the surface and
 * compare it with the mask or the screen. They move time with the harness's FrameAt, so expected
 * values depend on the frame time at which Start was called.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/effect_tables.h"
#include "effects/transitions/circle.h"
#include "harness.h"

using namespace trans_test;

namespace {

constexpr int kW = 42, kH = 26;  // not multiples of 4: the last blocks are cut
const Rgb kOld{220, 30, 90};
const Rgb kNew{10, 180, 250};

}  // namespace

TEST(CircleTransition, PositionAndDuration) {
  // Radial runs use elapsed * 1024 / duration, so 500 of 1000 gives 512 and 999 gives 1022.
  // Angular runs subtract 512, so 1499 gives 1534 - 512 = 1022. Results stop at 1023, and a zero
  // duration gives 1023 instead of a division. In the last case 4194304 * 1024 is 2^32, which
  // wraps to 0.
  struct Case {
    bool radial;
    uint32_t elapsed, duration;
    int b;
  } cases[] = {
      {true, 0, 1000, 0},       {true, 500, 1000, 512},   {true, 999, 1000, 1022},
      {true, 1000, 1000, 1023}, {true, 5000, 1000, 1023}, {false, 0, 1000, -512},
      {false, 1000, 1000, 512}, {false, 1499, 1000, 1022}, {false, 1500, 1000, 1023},
      {true, 3, 0, 1023},
      // 32-bit products wrap and only the low 22 bits are kept.
      {true, 4194304, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.radial << " " << c.elapsed << "/" << c.duration);
    EXPECT_EQ(CCircleTransition::Position(c.elapsed, c.duration, c.radial), c.b);
  }
}

TEST(CircleTransition, MaskFramesAndEnd) {
  for (bool radial : {true, false}) {
    SCOPED_TRACE(radial ? "radial" : "angular");
    Harness h;
    OwnedCircleTables tables(kW, kH);
    auto screen = MakeSolid(kFormat8888, kW, kH, {0, 0, 0});
    auto before = MakeSolid(kFormat8888, kW, kH, kOld);
    auto after = MakeSolid(kFormat8888, kW, kH, kNew);
    CCircleTransition circle(&h.env, tables.tables);
    ASSERT_EQ(circle.Start(screen.get(), before.get(), after.get(), radial, 1000), 1);
    // An angular run starts at -512 and so needs half as long again to reach the top: 1500 * 1024
    // / 1000 - 512 = 1024. Position is still given the nominal 1000 below.
    const uint32_t end = radial ? 1000 : 1500;
    for (uint32_t ms : {0u, 250u, 700u, 999u, end - 1}) {
      SCOPED_TRACE(ms);
      h.FrameAt(ms);
      const int b = CCircleTransition::Position(ms, 1000, radial);
      const std::vector<int16_t>& table = radial ? tables.radial : tables.angle;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          // Pixels share the entry of their block's top left corner; x = 41 reads column 40, where
          // the cut last block starts.
          const int bx = x & ~3, by = y & ~3;
          // The sum can leave the ramp at either end, as b alone is -512 when an angular run
          // starts, so it is clamped before the lookup.
          const int e = std::clamp(b + table[by * kW + bx], 0, 1023);
          const int m = OwnedCircleTables::RampValue(e);
          ASSERT_EQ(circle.Mask().At(x, y), m) << x << "," << y;
          ASSERT_EQ(Fields(*screen, x, y), BlendFields(kFormat8888, kOld, kNew, m)) << x << "," << y;
        }
      EXPECT_TRUE(circle.IsRunning());
    }
    h.FrameAt(end);
    EXPECT_FALSE(circle.IsRunning());
    EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, kNew));
  }
}

TEST(CircleTransition, MissingTablesStartNothing) {
  Harness h;
  CircleTables none;
  auto screen = MakeSolid(kFormat8888, kW, kH, {0, 0, 0});
  auto before = MakeSolid(kFormat8888, kW, kH, kOld);
  auto after = MakeSolid(kFormat8888, kW, kH, kNew);
  CCircleTransition circle(&h.env, none);
  // Without tables Start returns 0 and registers no task, but it still puts the new picture on the
  // screen at once.
  EXPECT_EQ(circle.Start(screen.get(), before.get(), after.get(), true, 1000), 0);
  EXPECT_FALSE(h.tasks.Contains(&circle));
  EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, kNew));
}

// With the application's tables, runs in either mode draw the masks of the formulas, a run
// repeated draws the same masks, and the whole tables are never made for them; the mask is
// given back when a run ends and made again by the next.
TEST(CircleTransition, EffectTablesGiveTheMasksWithoutBeingMadeWhole) {
  Harness h;
  CEffectTables tables;
  ASSERT_EQ(tables.BuildComputed(kW, kH), 1);
  auto screen = MakeSolid(kFormat8888, kW, kH, {0, 0, 0});
  auto before = MakeSolid(kFormat8888, kW, kH, kOld);
  auto after = MakeSolid(kFormat8888, kW, kH, kNew);
  CCircleTransition circle(&h.env, &tables);
  uint32_t base = 0;
  // Each mode runs twice in a row, so the second run has to make again the mask that was given
  // back after the first.
  for (bool radial : {true, true, false, false}) {
    SCOPED_TRACE(radial ? "radial" : "angular");
    // The clock is set before Start, so that a frame at base + ms has ms elapsed.
    h.FrameAt(base);
    ASSERT_EQ(circle.Start(screen.get(), before.get(), after.get(), radial, 1000), 1);
    for (CEffectTables::Table t : {CEffectTables::kRamp, CEffectTables::kRadial, CEffectTables::kAngle})
      EXPECT_FALSE(tables.Made(t)) << t;
    for (uint32_t ms : {100u, 600u, 950u}) {
      h.FrameAt(base + ms);
      const int b = CCircleTransition::Position(ms, 1000, radial);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          // Entries are addressed by the block corner's offset from the screen centre: x = 41
          // gives 40 - 21 = 19, and x = 0 gives -21.
          const int dx = (x & ~3) - kW / 2, dy = (y & ~3) - kH / 2;
          const int t = radial ? CEffectTables::RadialEntry(dx, dy) : CEffectTables::AngleEntry(dx, dy);
          ASSERT_EQ(circle.Mask().At(x, y), CEffectTables::RampEntry(std::clamp(b + t, 0, 1023)))
              << ms << " ms, " << x << "," << y;
        }
    }
    // 2000 ms is past the end in both modes, 1000 radial and 1500 angular.
    h.FrameAt(base + 2000);
    EXPECT_FALSE(circle.IsRunning());
    EXPECT_TRUE(circle.Mask().Empty());
    EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, kNew));
    base += 3000;
  }
}

// Effect tables built again for another screen are read again: the masks follow the new size's
// formulas, not the entries kept from the first.
TEST(CircleTransition, TablesBuiltForAnotherScreenAreTakenAgain) {
  Harness h;
  CEffectTables tables;
  // The transition is created before any table is built, so it has to take the screen size from
  // the tables at Start, not at construction.
  CCircleTransition circle(&h.env, &tables);
  uint32_t base = 0;
  for (auto [w, h2] : {std::pair{kW, kH}, {30, 50}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h2);
    ASSERT_EQ(tables.BuildComputed(w, h2), 1);
    auto screen = MakeSolid(kFormat8888, w, h2, {0, 0, 0});
    auto before = MakeSolid(kFormat8888, w, h2, kOld);
    auto after = MakeSolid(kFormat8888, w, h2, kNew);
    h.FrameAt(base);
    ASSERT_EQ(circle.Start(screen.get(), before.get(), after.get(), true, 1000), 1);
    h.FrameAt(base + 400);
    const int b = CCircleTransition::Position(400, 1000, true);
    for (int y = 0; y < h2; ++y)
      for (int x = 0; x < w; ++x) {
        const int t = CEffectTables::RadialEntry((x & ~3) - w / 2, (y & ~3) - h2 / 2);
        ASSERT_EQ(circle.Mask().At(x, y), CEffectTables::RampEntry(std::clamp(b + t, 0, 1023))) << x << "," << y;
      }
    h.FrameAt(base + 2000);
    EXPECT_FALSE(circle.IsRunning());
    base += 3000;
  }
}
