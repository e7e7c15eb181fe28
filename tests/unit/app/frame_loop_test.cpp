/*
 * Drives the real application on a headless host and a virtual clock, and checks what window
 * messages and menu commands do to it. Messages are either queued on the host and taken by
 * RunFrame, or handed straight to WindowProc, with the application registered as a receiver in
 * SetUp. The outcome is read from the host (queue length, full screen, menu marks), from the
 * settings in memory and from the settings file.
 */
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "platform/clock.h"
#include "platform/headless/headless_host.h"
#include "platform/paths.h"

namespace {

// Runs single frames of the real application on the headless host.
class FrameApp : public CGameApp {
 public:
  // The using lines below make two inherited members public, so that the tests can call them
  // directly.
  FrameApp() : CGameApp(CommandLine{}) {}
  using CGameApp::OnStoryFinished;
  using CGameApp::RunFrame;
};

class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseVirtualClock(0);
    SetHost(&host);
    ASSERT_EQ(app.window.Create("t"), 1);
    app.window.Receivers().AddReceiver(&app, 1);
  }
  void TearDown() override {
    // The host is a member of the fixture and is destroyed after this, so the global pointer to it
    // must be cleared first.
    SetHost(nullptr);
    UseRealClock();
  }
  HeadlessHost host;
  FrameApp app;
};

}  // namespace

TEST_F(FrameLoopTest, OneMessagePerFrame) {
  // Three messages are queued and a frame takes one, so 2 and then 1 remain.
  for (int i = 0; i < 3; ++i) host.PostMessage(Message{WM_MOUSEMOVE, 0, MakeLParam(i, i)});
  EXPECT_TRUE(app.RunFrame());
  EXPECT_EQ(host.QueuedMessages(), 2u);
  EXPECT_TRUE(app.RunFrame());
  EXPECT_EQ(host.QueuedMessages(), 1u);
}

TEST_F(FrameLoopTest, QuitAnsweredCancelKeepsRunningAndOkEndsAtTheFrameEnd) {
  // Cancel: nothing changes.
  app.confirmBox.Clear();
  // Set by hand before the question is asked; the frame that finds the answer Cancel must put it
  // back to 0.
  app.quitAnswered = 1;
  struct CancelHost : HeadlessHost {
    int MessageBox(const char*, const char*, unsigned) override { return IDCANCEL; }
  };
  CancelHost cancelHost;
  SetHost(&cancelHost);
  // The window was created on the other host, so this one needs a main window of its own before it
  // gets messages.
  cancelHost.CreateMainWindow("t", 800, 600);
  app.window.WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(app.confirmBox.Answer(), CConfirmBox::kCancel);
  EXPECT_TRUE(app.RunFrame());
  EXPECT_EQ(app.quitAnswered, 0);
  EXPECT_TRUE(app.window.Exists());

  // OK: the window goes and the quit message ends the loop.
  SetHost(&host);
  // This menu command asks the same question as the close box, and the plain headless host answers
  // it with OK.
  app.window.WindowProc(WM_COMMAND, 40047, 0);
  EXPECT_EQ(app.confirmBox.Answer(), CConfirmBox::kOk);
  // The same frame destroys the window, posts WM_QUIT and takes it.
  EXPECT_FALSE(app.RunFrame());
  EXPECT_FALSE(app.window.Exists());
}

TEST_F(FrameLoopTest, CloseBoxIsConsumedAndScreenSaverSuppressed) {
  EXPECT_EQ(app.window.WindowProc(WM_SYSCOMMAND, SC_SCREENSAVE, 0), 1);
  EXPECT_EQ(app.window.WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0), 1);
  // The answer is just recorded at this point; as the test above shows, it takes a frame to
  // destroy the window.
  EXPECT_EQ(app.quitAnswered, 1);
}

TEST_F(FrameLoopTest, AltEnterTwiceReturnsToTheStartingMode) {
  EXPECT_FALSE(host.IsFullScreen());
  app.window.WindowProc(WM_SYSKEYUP, VK_RETURN, 0);
  EXPECT_TRUE(host.IsFullScreen());
  // The marks follow the mode: 40016 stands for full screen and 40015 for the window.
  EXPECT_TRUE(host.MenuChecked(40016));
  app.window.WindowProc(WM_SYSKEYUP, VK_RETURN, 0);
  EXPECT_FALSE(host.IsFullScreen());
  EXPECT_TRUE(host.MenuChecked(40015));
  EXPECT_FALSE(host.MenuChecked(40016));
}

TEST_F(FrameLoopTest, MenuTogglesFlipTheSettingsAndTheirMarks) {
  app.RefreshMenuChecks();
  EXPECT_FALSE(host.MenuChecked(40107));
  app.window.WindowProc(WM_COMMAND, 40107, 0);  // mute everything
  EXPECT_EQ(app.systemData.allMute, 1);
  // One command sets all four marks. The next takes back 40108 and must leave 40038 set.
  for (int mark : {40107, 40108, 40038, 40043}) EXPECT_TRUE(host.MenuChecked(mark)) << mark;
  app.window.WindowProc(WM_COMMAND, 40108, 0);  // BGM alone back on
  EXPECT_FALSE(host.MenuChecked(40108));
  EXPECT_TRUE(host.MenuChecked(40038));
  // The starting value is not assumed: the test asks for a change, and for a mark that agrees with
  // MenuFlag.
  int effects = app.systemData.effectsCut;
  app.window.WindowProc(WM_COMMAND, 40040, 0);
  EXPECT_NE(app.systemData.effectsCut, effects);
  EXPECT_EQ(host.MenuChecked(40040), MenuFlag(app.systemData, 40040) == 1);
}

TEST_F(FrameLoopTest, WindowAndFullScreenCommandsStoreTheDisplayMode) {
  app.window.WindowProc(WM_COMMAND, 40016, 0);
  EXPECT_EQ(app.systemData.displayMode, 1);
  EXPECT_TRUE(host.IsFullScreen());
  app.window.WindowProc(WM_COMMAND, 40015, 0);
  EXPECT_EQ(app.systemData.displayMode, 0);
  EXPECT_FALSE(host.IsFullScreen());
}

TEST_F(FrameLoopTest, ReturningToTheTitleWritesChangedSettingsAtOnce) {
  char pattern[] = "/tmp/krv_title_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  app.systemFiles.Attach(&app.systemData, &app.readFlags, nullptr, dir);
  // Remember sets the state that later changes are measured against, so the first return to the
  // title finds nothing to write.
  app.systemFiles.Remember(TimeGetTime());
  app.OnStoryFinished();
  EXPECT_FALSE(FileExists(dir + "/sys/system.dat"));  // nothing changed
  app.systemData.effectsCut = 1;
  app.OnStoryFinished();
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(dir + "/sys/system.dat", bytes));
  ASSERT_EQ(bytes.size(), static_cast<size_t>(SystemData::kSize));
  // effectsCut, set to 1 above, is stored at this offset. The size is asserted first so that a
  // short file ends the test before the index is used.
  EXPECT_EQ(bytes[10744], 1);
}
