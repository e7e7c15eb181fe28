/*
 * Follows a picture from the back buffer through CDraw::Present to the host. Drawing widens the
 * dirty rectangle of the back buffer, and Present hands that part to the fake host and leaves the
 * buffer clean; DIB mode sends the whole picture instead. Start builds a new display but leaves
 * the records of the host alone, so a test that counts presents over several displays has to clear
 * them itself.
 */
#include <gtest/gtest.h>

#include "base/log.h"
#include "display_fixture.h"
#include "graphics/pixel_format.h"
#include "platform/clock.h"

namespace display_test {
namespace {

using PresentTest = DisplayTest;

TEST_F(PresentTest, InitMakesTheBackBufferInTheDisplayFormat) {
  struct Case {
    int displayFormat, useDib, expected;
  } cases[] = {
      {8888, 0, 8888}, {888, 0, 888}, {565, 0, 565}, {555, 0, 555},
      {8888, 1, 0},    {1234, 0, 0},  // a format the presenter cannot show gives DIB mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.displayFormat);
    CDraw& d = Start(c.displayFormat, c.useDib);
    EXPECT_EQ(d.BackBufferFormat(), c.expected);
    EXPECT_EQ(Manager().GetFormatCode(), c.expected);
    // Start had set the requested code, so for 1234 this shows that Init replaced it with 0.
    EXPECT_EQ(GetDisplayFormatCode(), c.expected);  // later surfaces take it too
    EXPECT_EQ(d.BackBuffer()->Width(), 800);
    EXPECT_EQ(d.BackBuffer()->Height(), 600);
    EXPECT_EQ(d.BackBuffer()->isBackBuffer, 1);
    EXPECT_EQ(d.frameTimer.fps, 30u);
    EXPECT_EQ(d.saveDib.width, 800);
    EXPECT_EQ(d.saveDib.bitCount, 24);
    // The task and the display mode each have a name of their own, so the base has to be spelled
    // out.
    EXPECT_EQ(d.CTask::name, "CDraw::Flip");
    EXPECT_EQ(d.CDisplayMode::name, "CDraw");
    EXPECT_TRUE(window.Receivers().Contains(static_cast<CDisplayMode*>(&d)));
    EXPECT_TRUE(window.Receivers().Contains(&Manager()));
    EXPECT_EQ(Manager().IsRegistered(d.BackBuffer()), true);
  }
}

TEST_F(PresentTest, OnlyTheDirtyRectangleReachesTheHost) {
  for (int format : {8888, 888, 565, 555}) {
    SCOPED_TRACE(format);
    CDraw& d = Start(format);
    host.presents.clear();
    d.Present();  // the fresh back buffer is clean: nothing to show
    EXPECT_TRUE(host.presents.empty());

    d.BackBuffer()->FillRect(10, 20, 30, 40, 255, 0, 0);
    d.BackBuffer()->FillRect(100, 5, 2, 2, 0, 0, 255);
    d.Present();
    // Two fills give one present with the rectangle around both. They cover 10 to 40 by 20 to 60
    // and 100 to 102 by 5 to 7, which makes 10 to 102 by 5 to 60, with right and bottom exclusive.
    ASSERT_EQ(host.presents.size(), 1u);
    const PresentRecord& p = host.presents[0];
    EXPECT_EQ(p.dirty.left, 10);
    EXPECT_EQ(p.dirty.top, 5);
    EXPECT_EQ(p.dirty.right, 102);
    EXPECT_EQ(p.dirty.bottom, 60);
    EXPECT_EQ(p.formatCode, format);
    EXPECT_EQ(p.pitch, d.BackBuffer()->Pitch());
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 600);
    // The pointer is to the start of the picture, not to the corner of the dirty part.
    EXPECT_EQ(p.pixels, d.BackBuffer()->Row(0));
    EXPECT_FALSE(d.BackBuffer()->IsDirty());

    d.Present();  // a frame with nothing drawn presents nothing
    EXPECT_EQ(host.presents.size(), 1u);
  }
}

TEST_F(PresentTest, DirtyRectangleIsClippedToThePicture) {
  CDraw& d = Start(8888);
  // The arguments are edges, not a size: 900 and 700 are cut to 800 and 600, and -5 is raised to
  // 0.
  d.BackBuffer()->AddDirty(-5, 590, 900, 700);
  d.Present();
  ASSERT_EQ(host.presents.size(), 1u);
  EXPECT_EQ(host.presents[0].dirty.left, 0);
  EXPECT_EQ(host.presents[0].dirty.top, 590);
  EXPECT_EQ(host.presents[0].dirty.right, 800);
  EXPECT_EQ(host.presents[0].dirty.bottom, 600);
}

TEST_F(PresentTest, DibModePresentsTheWholePictureEveryFrame) {
  CDraw& d = Start(8888, 1);
  // Nothing has been drawn, yet both calls present.
  d.Present();
  d.Present();
  ASSERT_EQ(host.presents.size(), 2u);
  for (const PresentRecord& p : host.presents) {
    EXPECT_EQ(p.formatCode, 0);
    EXPECT_EQ(p.dirty.left, 0);
    EXPECT_EQ(p.dirty.top, 0);
    EXPECT_EQ(p.dirty.right, 800);
    EXPECT_EQ(p.dirty.bottom, 600);
  }
}

TEST_F(PresentTest, NothingIsPresentedWhileAMovieShowsItself) {
  CDraw& d = Start(8888);
  d.SetMoviePresenting(1);
  d.BackBuffer()->FillRect(0, 0, 10, 10, 1, 2, 3);
  // This call must leave the dirty rectangle as it is, or the fill would be lost to the present
  // after the movie.
  d.Present();
  EXPECT_TRUE(host.presents.empty());
  d.SetMoviePresenting(0);
  d.Present();  // what was drawn meanwhile is still shown afterwards
  ASSERT_EQ(host.presents.size(), 1u);
  EXPECT_EQ(host.presents[0].dirty.right, 10);
}

TEST_F(PresentTest, WithoutAHostTheFrameIsDropped) {
  CDraw& d = Start(8888);
  SetHost(nullptr);
  d.BackBuffer()->FillRect(0, 0, 10, 10, 1, 2, 3);
  d.Present();
  EXPECT_FALSE(d.BackBuffer()->IsDirty());
  // The frame is used up without being counted.
  EXPECT_EQ(d.PresentCount(), 0u);
  SetHost(&host);
}

// The task step presents and then paces; as a task it runs at the end of each frame.
TEST_F(PresentTest, FlipTaskPresentsAndPaces) {
  // Set before Start, so that the frame timer is built with the clock at 0.
  UseVirtualClock(0);
  CDraw& d = Start(8888);
  CTaskManager tasks;
  ASSERT_EQ(tasks.Add(&d, kPriorityFlip), 0);
  d.BackBuffer()->FillRect(0, 0, 4, 4, 9, 9, 9);
  tasks.Run(0);
  EXPECT_EQ(host.presents.size(), 1u);
  // At 30 frames per second a frame lasts 33.33 ms. Drawing takes no virtual time, so the waits
  // end at 33 and then at 66.
  EXPECT_EQ(TimeGetTime(), 33u);
  // The picture is clean now, so nothing is presented, but the step still waits.
  tasks.Run(0);
  EXPECT_EQ(host.presents.size(), 1u);
  EXPECT_EQ(TimeGetTime(), 66u);
  // A rate of 0 turns the waiting off, and the clock stands still.
  d.SetFrameRate(0);
  tasks.Run(0);
  EXPECT_EQ(TimeGetTime(), 66u);
  // The display belongs to the fixture and outlives this local manager, so it is unlinked first.
  tasks.Remove(&d);
  UseRealClock();
}

TEST_F(PresentTest, PaintOnTheBackBufferPresentsItWhole) {
  CDraw& d = Start(565);
  Send(WM_PAINT);
  // The paint message presents at once, without a call to Present, and sends the full picture
  // although nothing was drawn.
  ASSERT_EQ(host.presents.size(), 1u);
  EXPECT_EQ(host.presents[0].dirty.right, 800);
  EXPECT_EQ(host.presents[0].dirty.bottom, 600);
  (void)d;
}

}  // namespace
}  // namespace display_test
