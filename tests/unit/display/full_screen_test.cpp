#include <gtest/gtest.h>

#include <vector>

#include "base/log.h"
#include "display_fixture.h"

namespace display_test {
namespace {

using FullScreenTest = DisplayTest;

LPARAM At(int x, int y) { return MakeLParam(x, y); }

TEST_F(FullScreenTest, SwitchingGoesThroughTheHost) {
  CDraw& d = Start(8888);
  d.BackBuffer()->ClearDirty();
  EXPECT_EQ(d.SetFullScreen(1), 0);
  EXPECT_EQ(d.FullScreen(), 1);
  EXPECT_TRUE(host.fullScreen);
  // The host shows the picture at another size: the whole picture goes out next frame.
  EXPECT_TRUE(d.BackBuffer()->IsDirty());
  d.BackBuffer()->ClearDirty();
  EXPECT_EQ(d.SetFullScreen(0), 0);
  EXPECT_EQ(d.FullScreen(), 0);
  EXPECT_FALSE(host.fullScreen);
  EXPECT_EQ(host.fullScreenCalls, (std::vector<bool>{true, false}));
  EXPECT_TRUE(d.BackBuffer()->IsDirty());
  EXPECT_EQ(d.switching, 0);
}

TEST_F(FullScreenTest, StartsInFullScreenWhenAsked) {
  CDraw& d = Start(8888, 0, 1);
  EXPECT_EQ(d.FullScreen(), 1);
  EXPECT_TRUE(host.fullScreen);
}

// A desktop exactly as wide as the picture has no room for the window: leaving full screen
// comes straight back.
TEST_F(FullScreenTest, LeavingOnADesktopAsWideAsThePictureReturns) {
  struct Case {
    int desktopWidth;
    int expectedFullScreen;
    std::vector<bool> calls;
  } cases[] = {
      {800, 1, {true, false, true}},
      {1024, 0, {true, false}},
      {640, 0, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktopWidth);
    host.desktopWidth = c.desktopWidth;
    host.fullScreenCalls.clear();
    CDraw& d = Start(8888);
    d.SetFullScreen(1);
    d.SetFullScreen(0);
    EXPECT_EQ(d.FullScreen(), c.expectedFullScreen);
    EXPECT_EQ(host.fullScreenCalls, c.calls);
  }
}

TEST_F(FullScreenTest, DeactivationKeepsThePictureAndLeavesFullScreen) {
  CDraw& d = Start(8888);
  d.SetFullScreen(1);
  d.BackBuffer()->FillRect(5, 6, 7, 8, 10, 20, 30);
  EXPECT_EQ(Send(WM_ACTIVATEAPP, 1), 0);  // activation changes nothing
  EXPECT_EQ(d.FullScreen(), 1);
  EXPECT_EQ(Send(WM_ACTIVATEAPP, 0), 0);
  EXPECT_EQ(d.FullScreen(), 0);
  EXPECT_FALSE(host.fullScreen);
  const uint8_t* p = d.saveDib.Pixel(5, 6);
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(d.saveDib.Pixel(4, 6)[0], 0);
}

TEST_F(FullScreenTest, DestroyLeavesFullScreenAndEmptiesTheRegistry) {
  host.desktopWidth = 800;  // even here the window does not go back to full screen
  CDraw& d = Start(8888);
  d.SetFullScreen(1);
  Send(WM_DESTROY);
  EXPECT_EQ(d.FullScreen(), 0);
  EXPECT_FALSE(host.fullScreen);
  EXPECT_EQ(Manager().RegistryCount(), 0u);
}

// Pointer moves with no button held, in picture rows; the bar is 20 rows high.
TEST_F(FullScreenTest, MenuBarFollowsThePointerInFullScreen) {
  struct Move {
    int y;
    WPARAM buttons;
    int offset;       // menuOffset afterwards
    int hostCalls;    // ShowFullScreenMenuBar calls so far (the switch itself made one)
  };
  const std::vector<Move> moves = {
      {300, 0, 0, 1},           // below the bar: stays hidden
      {5, 0, 20, 2},            // top rows: shown
      {10, 0, 20, 2},           // still over the top rows: stays (no flicker)
      {19, MK_LBUTTON, 20, 2},  // a held button is ignored
      {200, MK_LBUTTON, 20, 2},
      {20, 0, 0, 3},            // moved below the bar: hidden
      {21, 0, 0, 3},
      {0, 0, 20, 4},
  };
  CDraw& d = Start(8888);
  d.SetFullScreen(1);
  ASSERT_EQ(host.menuBarCalls, std::vector<bool>{false});
  for (const Move& m : moves) {
    SCOPED_TRACE(m.y);
    EXPECT_EQ(Send(WM_MOUSEMOVE, m.buttons, At(400, m.y)), 0);
    EXPECT_EQ(d.menuOffset, m.offset);
    EXPECT_EQ(d.menuHidden, m.offset == 0 ? 1 : 0);
    EXPECT_EQ(int(host.menuBarCalls.size()), m.hostCalls);
    EXPECT_EQ(host.menuBarCalls.back(), m.offset != 0);
  }
  // Leaving full screen forgets the bar.
  d.SetFullScreen(0);
  EXPECT_EQ(d.menuOffset, 0);
}

TEST_F(FullScreenTest, NoMenuBarLogicInWindowModeOrWithoutABar) {
  CDraw& d = Start(8888);
  Send(WM_MOUSEMOVE, 0, At(10, 0));
  EXPECT_EQ(d.menuOffset, 0);
  EXPECT_TRUE(host.menuBarCalls.empty());
  d.SetFullScreen(1);
  host.menuBarHeight = 0;
  Send(WM_MOUSEMOVE, 0, At(10, 0));
  EXPECT_EQ(d.menuOffset, 0);
}

// With the bar shown the changed part is still all that is presented; the host lays the bar
// out beside the picture.
TEST_F(FullScreenTest, PresentingWithTheMenuBarShown) {
  CDraw& d = Start(8888);
  d.SetFullScreen(1);
  Send(WM_MOUSEMOVE, 0, At(10, 2));
  ASSERT_EQ(d.menuOffset, 20);
  d.Present();
  host.presents.clear();
  d.BackBuffer()->FillRect(0, 0, 8, 8, 1, 2, 3);
  d.Present();
  ASSERT_EQ(host.presents.size(), 1u);
  EXPECT_EQ(host.presents[0].dirty.bottom, 8);
  d.Present();
  EXPECT_EQ(host.presents.size(), 1u);
}

}  // namespace
}  // namespace display_test
