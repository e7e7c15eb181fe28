// The title screen on a virtual clock: the logo sequence and its timing, the skip by click, the
// buttons' rectangles and highlights, the idle rule, and every way the title is left or entered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/game_sound.h"
#include "bmp_fixture.h"
#include "effects/transitions/fades.h"
#include "fake_variables.h"
#include "graphics/display_format.h"
#include "graphics/pixel_format.h"
#include "persist/system_data.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "resources/archive.h"
#include "screens/timed_wait.h"
#include "screens/title.h"
#include "test_archive.h"

namespace {

constexpr uint32_t kFrameMs = 33;

struct Colour {
  int r, g, b;
};

// Every picture of the sequence has its own colour (a picture shown at several steps keeps the
// colour of its first step).
Colour StepColour(int step) {
  for (int first = 0; first < step; ++first)
    if (std::string(CTitle::kSequence[first].picture) == CTitle::kSequence[step].picture) return StepColour(first);
  return {10 + 11 * step, 200 - 7 * step, 40 + 9 * step};
}
const Colour kBackground{30, 60, 90};
// The cells of "title_button.bmp": column 0 normal, 1 lit, 2 pressed; the row adds to red.
Colour CellColour(int column, int row) {
  static const Colour base[3] = {{100, 100, 100}, {250, 220, 0}, {250, 40, 0}};
  return {base[column].r - 10 * row, base[column].g, base[column].b + row};
}

std::vector<uint8_t> Bmp32(int w, int h, Colour (*pixel)(int x, int y)) {
  return fixture::MakeOpaqueBmp32(w, h, [&](int x, int y, uint8_t* p) {
    Colour c = pixel(x, y);
    p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r);
  });
}

class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseVirtualClock(5000);
    start_ = TimeGetTime();
    SetDisplayFormatCode(kFormat8888);
    WritePictures();
    screen.Create(800, 600);
    before.Create(800, 600);
    after.Create(800, 600);
    env.tasks = &tasks;
    env.receivers = &receivers;
    cross = std::make_unique<CCrossTransition>(&env);
    timedWait.Bind(&tasks, &receivers);

    deps.tasks = &tasks;
    deps.receivers = &receivers;
    deps.screen = &screen;
    deps.pictures = &pictures;
    deps.cross = cross.get();
    deps.timedWait = &timedWait;
    deps.sound = &sound;
    deps.variables = &variables;
    deps.systemData = &systemData;
    deps.before = &before;
    deps.after = &after;
    deps.enableCommand = [this](int command, bool on) { menu[command] = on; };
    deps.startGame = [this](const char* file) {
      started.push_back(file);
      return startSucceeds;
    };
    deps.openLoad = [this] {
      ++loadsOpened;
      return loadSucceeds;
    };
    deps.drawLoadedGame = [](CDirectDrawSurface* into) { into->FillRect(0, 0, 800, 600, 0, 255, 0); };
    deps.resumeLoadedGame = [this] { ++resumed; };
    deps.requestQuit = [this] { ++quitAsked; };
    title.SetDeps(deps);
  }

  void TearDown() override {
    tasks.Clear();
    UseRealClock();
  }

  void WritePictures() {
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> files;
    for (int i = 0; i < CTitle::kSteps - 1; ++i) {
      std::string name = CTitle::kSequence[i].picture;
      bool known = false;
      for (const std::string& n : names) known = known || n == name;
      if (known) continue;
      // A small picture is enough: the title shows it from the top-left corner.
      Colour c = StepColour(i);
      names.push_back(name);
      files.push_back(fixture::MakeFlatBmp24(16, 16, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)));
    }
    names.push_back("title_05trial.bmp");
    files.push_back(fixture::MakeFlatBmp24(800, 600, uint8_t(kBackground.r), uint8_t(kBackground.g),
                                           uint8_t(kBackground.b)));
    names.push_back("title_button.bmp");
    files.push_back(Bmp32(360, 160, [](int x, int y) { return CellColour(x / 120, y / 40); }));
    ASSERT_TRUE(archive_.Write("title_pict", names, files, pictures));
  }

  uint32_t Elapsed() const { return TimeGetTime() - start_; }
  void Frame() {
    AdvanceVirtualClock(kFrameMs);
    tasks.Run(0);
    tasks.Run(1);
    tasks.EndFrame();
  }
  void RunFor(uint32_t ms) {
    uint32_t end = Elapsed() + ms;
    while (Elapsed() < end) Frame();
  }
  // Runs frames until the title menu is up (at most `limit` ms); false when it never came.
  bool RunUntilMenu(uint32_t limit = 40000) {
    uint32_t end = Elapsed() + limit;
    while (title.state != 9 && Elapsed() < end) Frame();
    return title.state == 9;
  }
  void Send(UINT message, int x, int y) {
    receivers.Dispatch(nullptr, message, 0, static_cast<LPARAM>((y << 16) | (x & 0xFFFF)));
  }
  void Click(int x, int y) {
    Send(WM_MOUSEMOVE, x, y);
    Send(WM_LBUTTONDOWN, x, y);
    Send(WM_LBUTTONUP, x, y);
  }
  bool ScreenShows(int x, int y, Colour c) const {
    uint32_t v;
    std::memcpy(&v, screen.Row(y) + x * 4, 4);
    return int((v >> 16) & 255) == c.r && int((v >> 8) & 255) == c.g && int(v & 255) == c.b;
  }
  std::string Music() const { return sound.CurrentSystemBgm(); }
  // The title menu, reached through a skip of the sequence.
  void ShowMenu() {
    title.StartTitle();
    Frame();
    Frame();
    Click(10, 10);
    ASSERT_TRUE(RunUntilMenu(2000));
  }

  CTaskManager tasks;
  CMsgReceiverList receivers;
  CDirectDrawSurface screen, before, after;
  TransitionEnv env;
  std::unique_ptr<CCrossTransition> cross;
  CTimedWait timedWait;
  CGameSound sound;
  fixture::FakeVariables variables;  // the two clear flags
  SystemData systemData;
  CArchive pictures;
  TitleDeps deps;
  CTitle title;

  std::map<int, bool> menu;
  std::vector<std::string> started;
  bool startSucceeds = true;
  bool loadSucceeds = false;
  int loadsOpened = 0, resumed = 0, quitAsked = 0;

 private:
  uint32_t start_ = 0;
  fixture::TestArchive archive_;
};

TEST_F(TitleTest, SequenceShowsEveryStepAndReachesTheMenuAfterItsNominalTime) {
  title.StartTitle();
  EXPECT_FALSE(menu[40088]);
  EXPECT_FALSE(menu[40102]);
  EXPECT_FALSE(menu[40087]);
  EXPECT_TRUE(menu[40103]);

  uint32_t musicAt = 0, menuAt = 0;
  // The middle of each step's hold (or the end of its fade): the time after the title's start
  // at which the step's picture is fully on the screen.
  std::vector<std::pair<uint32_t, int>> probes;
  // The fade to black begins in the title's second frame.
  const uint32_t sequenceStart = 2 * kFrameMs;
  uint32_t t = sequenceStart + 1000;
  for (int i = 0; i < CTitle::kSteps - 1; ++i) {
    t += CTitle::kSequence[i].transitionMs + CTitle::kSequence[i].holdMs;
    if (i > 0) probes.push_back({t - 60, i});
  }
  size_t probe = 0;
  while (Elapsed() < 40000 && !menuAt) {
    Frame();
    if (!musicAt && Music() == "bgm001.ogg") musicAt = Elapsed();
    if (title.state == 9) menuAt = Elapsed();
    while (probe < probes.size() && Elapsed() >= probes[probe].first) {
      int step = probes[probe].second;
      // Steps that fade in over a short time after a longer one are probed at their end.
      EXPECT_TRUE(ScreenShows(4, 4, StepColour(step))) << "step " << step << " at " << Elapsed();
      EXPECT_TRUE(ScreenShows(400, 300, {0, 0, 0})) << "outside the small picture, step " << step;
      ++probe;
    }
  }
  // The prepare fade (1000 ms) ends where step 0 (no time) and step 1 begin: the music starts
  // under the first logo.
  EXPECT_GE(musicAt, sequenceStart + 1000u);
  EXPECT_LE(musicAt, sequenceStart + 1000u + 2 * kFrameMs);
  EXPECT_GE(menuAt, sequenceStart + 31000u);
  EXPECT_LE(menuAt, sequenceStart + 31000u + 2 * kFrameMs);
  EXPECT_TRUE(ScreenShows(400, 300, kBackground));
  EXPECT_EQ(title.hovered, -1);
}

TEST_F(TitleTest, ClickDuringTheSequenceJumpsToTheTitlePicture) {
  struct Case {
    uint32_t clickAt;  // ms after the start
    const char* during;
  };
  const Case cases[] = {{300, "the fade to black"},   {900, "the frame between two steps"},
                        {1000, "the black before the first logo"},
                        {1500, "the first logo's fade"},
                        {4500, "a hold"},             {12000, "a character card"},
                        {30500, "the last fade"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.during);
    tasks.Clear();
    title.state = 14;
    sound.StopSystemBgm(0, 0);
    title.StartTitle();
    uint32_t begin = Elapsed();
    while (Elapsed() - begin < c.clickAt) Frame();
    ASSERT_NE(title.state, 9);
    Click(10, 10);
    uint32_t clicked = Elapsed();
    ASSERT_TRUE(RunUntilMenu(2000));
    // The next frame ends the running step, then 500 ms of cross-fade to the title picture.
    EXPECT_LE(Elapsed() - clicked, 500u + 4 * kFrameMs);
    EXPECT_TRUE(ScreenShows(400, 300, kBackground));
    EXPECT_EQ(Music(), "bgm001.ogg");
  }
}

TEST_F(TitleTest, ButtonsHitAndHighlightAtTheirEdges) {
  ShowMenu();
  for (const CTitle::Button& b : CTitle::kButtons) {
    if (b.id == CTitle::kExtras) continue;
    SCOPED_TRACE(b.id);
    struct Point {
      int x, y;
      bool hit, lit;
    };
    const Point points[] = {
        {b.left, b.top, true, false},          {b.left + 1, b.top, true, false},
        {b.left, b.top + 1, true, false},      {b.left + 1, b.top + 1, true, true},
        {b.right - 1, b.bottom - 1, true, true}, {b.right, b.bottom - 1, false, false},
        {b.right - 1, b.bottom, false, false}, {b.left - 1, b.top + 5, false, false},
    };
    for (const Point& p : points) {
      SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
      Send(WM_MOUSEMOVE, p.x, p.y);
      Frame();
      EXPECT_EQ(title.hovered == b.id, p.hit);
      // The lit cell covers its 120 × 40 at its own place; otherwise the title picture shows.
      EXPECT_EQ(ScreenShows(b.litX + 60, b.litY + 20, CellColour(1, b.row)), p.lit);
      if (!p.lit) {
        EXPECT_TRUE(ScreenShows(b.litX + 60, b.litY + 20, kBackground));
      }
    }
    // Held down: the pressed cell at its place.
    Send(WM_MOUSEMOVE, b.left + 5, b.top + 5);
    Send(WM_LBUTTONDOWN, b.left + 5, b.top + 5);
    Frame();
    EXPECT_TRUE(ScreenShows(b.pressedX, b.pressedY, CellColour(2, b.row)));
    EXPECT_TRUE(ScreenShows(b.pressedX + 119, b.pressedY + 39, CellColour(2, b.row)));
    title.pressed = 0;
  }
}

TEST_F(TitleTest, ExtrasAbsentAndInertUntilUnlockedAndAvailable) {
  const CTitle::Button& extras = CTitle::kButtons[2];
  ASSERT_EQ(extras.id, CTitle::kExtras);
  int extrasStarted = 0;
  CWaitLink extrasMenu;
  struct Case {
    bool hook;
    int yuu, hitomi;
    bool shown;
  };
  const Case cases[] = {{false, 0, 0, false}, {false, 1, 0, false}, {true, 0, 0, false},
                        {true, 1, 0, true},   {true, 0, 1, true},   {true, 2, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hook) + " " + std::to_string(c.yuu) + " " + std::to_string(c.hitomi));
    tasks.Clear();
    deps.startExtras = nullptr;
    if (c.hook)
      deps.startExtras = [&](CWaitLink& waiter) {
        ++extrasStarted;
        waiter.WaitFor(extrasMenu);
        return true;
      };
    title.SetDeps(deps);
    variables.values["g_yuu_clear"] = c.yuu;
    variables.values["g_hitomi_clear"] = c.hitomi;
    extrasStarted = 0;
    ShowMenu();
    EXPECT_EQ(ScreenShows(extras.left + 60, extras.top + 20, CellColour(0, extras.row)), c.shown);
    Send(WM_MOUSEMOVE, extras.left + 20, extras.top + 10);
    Frame();
    EXPECT_EQ(ScreenShows(extras.litX + 60, extras.litY + 20, CellColour(1, extras.row)), c.shown);
    Click(extras.left + 20, extras.top + 10);
    Frame();
    EXPECT_EQ(extrasStarted, c.shown ? 1 : 0);
    EXPECT_EQ(title.state, c.shown ? 6 : 9);
    if (c.shown) {
      // While the extras menu runs the title does nothing; after it the menu is back.
      RunFor(500);
      EXPECT_EQ(title.state, 6);
      extrasMenu.Signal();
      Frame();
      Frame();
      EXPECT_EQ(title.state, 9);
    }
    EXPECT_TRUE(started.empty());
  }
}

TEST_F(TitleTest, IdleMenuPlaysTheSequenceAgainUnlessTheMouseMoves) {
  ShowMenu();
  // Mouse moves at less than 109 s apart keep the menu up: the second 100 s already end past
  // 109 s after the menu appeared, so they show that the first move started the count anew.
  for (int i = 0; i < 2; ++i) {
    RunFor(100000);
    EXPECT_EQ(title.state, 9);
    Send(WM_MOUSEMOVE, 20 + i, 20);
  }
  EXPECT_EQ(Music(), "bgm001.ogg");
  uint32_t moved = Elapsed();
  while (title.state == 9 && Elapsed() - moved < 120000) Frame();
  EXPECT_GT(Elapsed() - moved, 109000u);
  EXPECT_LE(Elapsed() - moved, 109000u + 2 * kFrameMs);
  // The music fades, and the sequence starts again with the music under its first logo.
  EXPECT_EQ(Music(), "");
  uint32_t restarted = Elapsed();
  while (Music().empty() && Elapsed() - restarted < 3000) Frame();
  EXPECT_EQ(Music(), "bgm001.ogg");
  EXPECT_GE(Elapsed() - restarted, 1000u);
  EXPECT_TRUE(RunUntilMenu(40000));
}

TEST_F(TitleTest, StartFadesToBlackAndStartsMainTxt) {
  ShowMenu();
  const CTitle::Button& start = CTitle::kButtons[0];
  Click(start.left + 10, start.top + 10);
  Frame();
  EXPECT_EQ(systemData.reserved10768, 1);
  EXPECT_EQ(Music(), "");
  RunFor(1000);
  EXPECT_TRUE(started.empty()) << "the game starts after the fade";
  RunFor(700);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], "main.txt");
  EXPECT_TRUE(ScreenShows(400, 300, {0, 0, 0}));
  EXPECT_FALSE(title.Running());
  // The receiver leaves the list at the next message, and a click no longer reaches the title.
  Click(CTitle::kButtons[0].left + 10, CTitle::kButtons[0].top + 10);
  EXPECT_FALSE(receivers.Contains(&title));
  RunFor(200);
  EXPECT_EQ(started.size(), 1u);
  EXPECT_TRUE(menu[40088]);
  EXPECT_TRUE(menu[40102]);
  EXPECT_TRUE(menu[40087]);
  EXPECT_TRUE(menu[40103]);
}

TEST_F(TitleTest, StoryThatCannotStartLeavesTheMenuUp) {
  startSucceeds = false;
  ShowMenu();
  Click(CTitle::kButtons[0].left + 10, CTitle::kButtons[0].top + 10);
  RunFor(2000);
  EXPECT_EQ(started.size(), 1u);
  EXPECT_EQ(title.state, 9);
  EXPECT_TRUE(ScreenShows(400, 300, kBackground));
  EXPECT_EQ(Music(), "bgm001.ogg");
}

TEST_F(TitleTest, LoadOpensTheLoadScreenAndStartsTheLoadedGame) {
  ShowMenu();
  const CTitle::Button& load = CTitle::kButtons[1];
  // Nothing loaded: the menu again.
  Click(load.left + 10, load.top + 10);
  Frame();
  EXPECT_EQ(loadsOpened, 1);
  EXPECT_EQ(title.state, 9);
  EXPECT_EQ(title.hovered, -1);
  // The menu's load (and L) act as the button does.
  loadSucceeds = true;
  title.OpenLoad();
  Frame();
  EXPECT_EQ(loadsOpened, 2);
  EXPECT_EQ(Music(), "");
  RunFor(1000);
  EXPECT_EQ(resumed, 0);
  RunFor(700);
  EXPECT_EQ(resumed, 1);
  EXPECT_TRUE(ScreenShows(400, 300, {0, 255, 0})) << "the fade ends on the loaded game";
  EXPECT_FALSE(title.Running());
  EXPECT_TRUE(started.empty());
}

TEST_F(TitleTest, LoadRequestDuringTheSequenceIsIgnored) {
  title.StartTitle();
  RunFor(3000);
  title.OpenLoad();
  RunFor(500);
  EXPECT_EQ(loadsOpened, 0);
  EXPECT_NE(title.state, 9);
}

TEST_F(TitleTest, QuitAsksAndStaysOnTheMenu) {
  ShowMenu();
  Click(CTitle::kButtons[3].left + 10, CTitle::kButtons[3].top + 10);
  Frame();
  EXPECT_EQ(quitAsked, 1);
  Frame();
  EXPECT_EQ(title.state, 9);
  // A click beside every button does nothing.
  Click(20, 20);
  Frame();
  Frame();
  EXPECT_EQ(quitAsked, 1);
  EXPECT_EQ(loadsOpened, 0);
  EXPECT_TRUE(started.empty());
}

TEST_F(TitleTest, ReturnFromAGameShowsTheMenuAtOnceWithTheMusicFromItsStart) {
  screen.FillRect(0, 0, 800, 600, 200, 0, 200);
  title.ReturnToTitle();
  EXPECT_EQ(Music(), "bgm001.ogg");
  EXPECT_FALSE(menu[40088]);
  EXPECT_TRUE(menu[40103]);
  Frame();
  EXPECT_EQ(title.state, 9);
  EXPECT_TRUE(ScreenShows(400, 300, kBackground));
  // The special story from the extras menu starts as a new game does.
  title.StartSpecialStory();
  Frame();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], "special.txt");
}

TEST_F(TitleTest, MovieEndFlagLeadsIntoTheSequence) {
  int asked = 0;
  deps.takeMovieEnd = [&] { return ++asked == 1; };
  title.SetDeps(deps);
  title.StartTitle();
  EXPECT_TRUE(RunUntilMenu(40000));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Music(), "bgm001.ogg");
}

// The title's pictures are not held while the story plays, nor its work pictures filled, and
// the title that comes back draws exactly what it drew before, whichever way it was left.
TEST_F(TitleTest, PicturesReleasedWhileTheStoryPlaysAndTheSameMenuOnReturn) {
  // The Extras button is drawn from the button picture too.
  deps.startExtras = [](CWaitLink&) { return true; };
  title.SetDeps(deps);
  variables.values["g_yuu_clear"] = 1;
  ShowMenu();
  const std::vector<uint8_t> menuBytes(screen.Row(0), screen.Row(0) + size_t(screen.Pitch()) * 600);
  struct {
    const char* how;
    std::function<void()> leave;
  } ways[] = {
      {"a new game", [&] { Click(CTitle::kButtons[0].left + 10, CTitle::kButtons[0].top + 10); }},
      {"a loaded game", [&] {
         loadSucceeds = true;
         title.OpenLoad();
       }},
  };
  for (auto& way : ways) {
    SCOPED_TRACE(way.how);
    way.leave();
    RunFor(2000);
    ASSERT_FALSE(title.Running());
    EXPECT_FALSE(title.background.HasPixels());
    EXPECT_FALSE(title.buttons.HasPixels());
    // The fades' work pictures are blank (their memory given back) until the title uses them.
    for (CDirectDrawSurface* work : {&before, &after}) {
      ASSERT_TRUE(work->HasPixels());
      EXPECT_TRUE(std::all_of(work->Row(0), work->Row(0) + size_t(work->Pitch()) * 600, [](uint8_t v) { return v == 0; }));
    }
    screen.FillRect(0, 0, 800, 600, 200, 0, 200);  // the story's last picture
    title.ReturnToTitle();
    Frame();
    ASSERT_EQ(title.state, 9);
    EXPECT_TRUE(title.background.HasPixels());
    EXPECT_TRUE(title.buttons.HasPixels());
    EXPECT_TRUE(std::equal(menuBytes.begin(), menuBytes.end(), screen.Row(0)));
  }
}

TEST(TimedWaitTest, EndsAfterItsTimeOrAtAnAllowedClick) {
  UseVirtualClock(100);
  CTaskManager tasks;
  CMsgReceiverList receivers;
  CTimedWait wait;
  wait.Bind(&tasks, &receivers);
  CWaitLink waiter;
  auto frame = [&](uint32_t ms) {
    AdvanceVirtualClock(ms);
    tasks.Run(0);
  };
  wait.Start(200);
  wait.LinkWaiter(waiter);
  frame(150);
  EXPECT_TRUE(waiter.Poll());
  frame(50);
  EXPECT_FALSE(waiter.Poll());
  EXPECT_EQ(wait.skipped, 0);
  EXPECT_FALSE(tasks.Contains(&wait));

  // A click counts only once the starter allows it.
  wait.Start(5000);
  wait.LinkWaiter(waiter);
  receivers.Dispatch(nullptr, WM_LBUTTONUP, 0, 0);
  frame(10);
  EXPECT_TRUE(waiter.Poll());
  wait.SetSkippable(1);
  receivers.Dispatch(nullptr, WM_KEYUP, VK_RETURN, 0);
  frame(10);
  EXPECT_FALSE(waiter.Poll());
  EXPECT_EQ(wait.skipped, 1);

  // A wait that is not running never holds its waiter.
  wait.LinkWaiter(waiter);
  EXPECT_FALSE(waiter.Poll());
  tasks.Clear();
  UseRealClock();
}

}  // namespace
