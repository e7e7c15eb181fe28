// The bar of system buttons: what is drawn is exactly what a click can reach, in a normal game
// and in a recollection (where there is no saving or loading).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "graphics/pixel_format.h"
#include "graphics/surface.h"
#include "script/system_buttons.h"

namespace {

// Reads four bytes per pixel, so it fits only the 32-bit surfaces made in SetUp. The copy through
// memcpy avoids an unaligned or mistyped read; x and y are not checked.
uint32_t Pixel(const CDirectDrawSurface& s, int x, int y) {
  uint32_t v;
  std::memcpy(&v, s.Row(y) + 4 * x, 4);
  return v;
}

class SystemButtonBar : public testing::Test {
 protected:
  void SetUp() override {
    const uint32_t caps = CDirectDrawSurface::kCapsSystemMemory;
    ASSERT_EQ(screen.CreateInFormat(800, 600, caps, kFormat8888), 0);
    ASSERT_EQ(winParts.CreateInFormat(400, 232, caps, kFormat8888), 0);
    winParts.FillRect(0, 0, 400, 232, 0, 0, 0);
    // The normal row, the lit row and the rest of the sheet have different colours, so a button
    // taken from the wrong row fails the comparison.
    winParts.FillRect(0, CSystemButtons::kNormalRow, 400, 16, 0, 0, 128);
    winParts.FillRect(0, CSystemButtons::kLitRow, 400, 16, 255, 255, 0);
    winParts.alpha.Create(400, 232);
    winParts.alpha.Fill(255);
    ASSERT_EQ(reference.CreateInFormat(1, 1, caps, kFormat8888), 0);
    // The expected values are read back from a filled pixel rather than written as constants, so
    // they match whatever FillRect stores in the fourth byte.
    reference.FillRect(0, 0, 1, 1, 0, 0, 128);
    normal = Pixel(reference, 0, 0);
    reference.FillRect(0, 0, 1, 1, 0, 128, 0);
    scene = Pixel(reference, 0, 0);
  }

  CDirectDrawSurface screen, winParts, reference;
  uint32_t normal = 0, scene = 0;
};

TEST_F(SystemButtonBar, ARecollectionShowsOnlyTheButtonsThatAct) {
  struct Case {
    int sceneMode;
    bool saveAndLoad;
  } cases[] = {{0, true}, {1, false}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("scene mode " + std::to_string(c.sceneMode));
    // Repainting removes the buttons of the previous case; otherwise those drawn in mode 0 would
    // still stand where a recollection must show the scene.
    screen.FillRect(0, 0, 800, 600, 0, 128, 0);
    CSystemButtons::Draw(&screen, &winParts, -1, false, c.sceneMode);
    for (int i = 0; i < CSystemButtons::kCount; ++i) {
      const SystemButton& b = CSystemButtons::Button(i);
      const bool saveOrLoad = b.action == 8 || b.action == 9;
      const bool shown = !saveOrLoad || c.saveAndLoad;
      // One point in the middle of the button serves both checks, so drawing and hit testing
      // cannot drift apart unnoticed.
      const int x = b.screenX + CSystemButtons::kWidth / 2, y = CSystemButtons::kScreenY + 8;
      EXPECT_EQ(Pixel(screen, x, y), shown ? normal : scene) << "button " << i;
      EXPECT_EQ(CSystemButtons::HitTest(x, y, c.sceneMode), shown ? i : -1) << "button " << i;
    }
  }
}

}  // namespace
