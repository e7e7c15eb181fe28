/*
 * Compares the strip wipe with a separate model of the picture. ExpectedLine gives the colour a
 * row or column should have after a number of band steps, and the test checks the screen against
 * it line by line each time the harness clock jumps ahead. Columns and rows, hard and blended
 * edges and two pixel formats are each covered.
 */
#include <gtest/gtest.h>

#include "effects/transitions/wipe.h"
#include "harness.h"

using namespace trans_test;

namespace {

constexpr int kW = 64, kH = 48;
const Rgb kOld{250, 10, 60};
const Rgb kNew{0, 200, 255};

// What line i (row, or column for "x") shows after c band steps.
Rgb ExpectedLine(int format, bool hardEdge, int i, int c) {
  const int j = i / 16, l = i % 16, k = c - j;
  const Rgb oldF = FieldsOf(format, kOld), newF = FieldsOf(format, kNew);
  if (k < 0) return oldF;
  const int kk = std::min(15, k);
  if (hardEdge) return l <= kk ? newF : oldF;
  return BlendFields(format, oldF, newF, 16 * kk + 15);
}

}  // namespace

TEST(WipeTransition, BandCounts) {
  // The counts fit whole 16-pixel bands plus 16: 37 + 16 = 53 and 50 + 16 = 66.
  EXPECT_EQ(CWipeTransition::BandCount(600), 53);
  EXPECT_EQ(CWipeTransition::BandCount(800), 66);
}

TEST(WipeTransition, StripsOpenBandByBand) {
  struct Case {
    const char* name;
    bool columns, hardEdge;
    int format;
  } cases[] = {
      {"Waip x", true, true, kFormat8888},   {"Waip rows", false, true, kFormat565},
      {"Blind x", true, false, kFormat565},  {"Blind rows", false, false, kFormat8888},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    auto screen = MakeSolid(c.format, kW, kH, {0, 0, 0});
    auto before = MakeSolid(c.format, kW, kH, kOld);
    auto after = MakeSolid(c.format, kW, kH, kNew);
    CWipeTransition wipe(&h.env);
    const int side = c.columns ? kW : kH;
    const int bands = CWipeTransition::BandCount(side);
    ASSERT_EQ(wipe.Start(screen.get(), before.get(), after.get(), c.columns, c.hardEdge,
                         static_cast<uint32_t>(bands * 10)),
              1);
    ASSERT_EQ(wipe.stepTime, 10);
    h.FrameAt(5);
    EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, FieldsOf(c.format, kOld)));
    // Frames that advance by one band, by several bands, and past the strips.
    for (int steps : {1, 2, 7, 12, 18}) {
      SCOPED_TRACE(steps);
      h.FrameAt(static_cast<uint32_t>(steps * 10));
      for (int i = 0; i < side; ++i) {
        const Rgb want = ExpectedLine(c.format, c.hardEdge, i, steps);
        if (c.columns)
          ASSERT_TRUE(RegionIs(*screen, i, 0, 1, kH, want)) << "column " << i;
        else
          ASSERT_TRUE(RegionIs(*screen, 0, i, kW, 1, want)) << "row " << i;
      }
      EXPECT_TRUE(wipe.IsRunning());
    }
    h.FrameAt(static_cast<uint32_t>(bands * 10));
    EXPECT_FALSE(wipe.IsRunning());
    EXPECT_TRUE(RegionIs(*screen, 0, 0, kW, kH, FieldsOf(c.format, kNew)));
  }
}
