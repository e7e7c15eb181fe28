// The game screen's reaction to keys and the mouse, on a game screen with an interpreter, a scene
// and options but no window: what a message requests, what "free" input does while auto or skip
// mode runs, and the save and load keys in a recollection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/confirm_box.h"
#include "persist/system_data.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "platform/messages.h"
#include "script/game_main.h"
#include "script/picture_source.h"
#include "script/scene.h"
#include "script/script_engine.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"

namespace {

// Each load reports 1 without touching the surface or map it was given, and each index lookup
// answers -1, so the scene can be bound in these tests with no picture files on disk.
class NoPictures : public IPictureSource {
 public:
  int LoadPicture(const char*, CDirectDrawSurface&) override { return 1; }
  int LoadMask(const char*, CGrayMap&) override { return 1; }
  int PictureIndex(const char*) const override { return -1; }
};

// Members are built in the order declared and destroyed in reverse. The binding needs the table at
// construction, and the game, declared after the engine and scene, goes before the objects its
// dependencies point to. Keep that order when adding members.
class GameMainInput : public testing::Test {
 protected:
  GameMainInput() : binding(table) {
    // The two variables that SetSceneMode is expected to write. Values used by the tests must stay
    // inside these ranges: a scene number of 7 fits 0 to 100, and the mode variable may go up to
    // 2.
    table.LoadFromText("name,initial,min,max\r\ng_scene_mode,0,0,2\r\ng_scene_no,0,0,100\r\n");
    engine.SetVariables(&binding);
    engine.SetSystemData(&options);
    scene.Bind(&engine.state, &pictures, &options);
    GameMainDeps deps;
    deps.engine = &engine;
    deps.scene = &scene;
    deps.options = &options;
    // Records the requested action instead of opening a screen and reports success. The lambda
    // keeps a pointer to the fixture, so it must not outlive it.
    deps.openScreen = [this](int action) {
      opened.push_back(action);
      return true;
    };
    game.SetDeps(deps);
    // The dependencies go in before the screen is activated. The tests start from an active screen
    // because a stopped one takes no input, which NothingIsTakenWhileTheScreenIsStopped checks.
    game.Activate();
  }

  // Looks the value up by name on each call, so it shows what the script would read now. The name
  // must be one loaded in the constructor, since the slot is used unchecked.
  int Variable(const char* name) { return table.At(table.FindSlot(name)).value; }
  // Calls the window procedure directly, with a null window handle. The default position (400,
  // 300) is far above the button bar at y 577–591, so a plain click counts as a click on the
  // scene. Key messages carry the same default, which is no real key data.
  void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = MakeLParam(400, 300)) {
    game.WndProc(nullptr, message, wParam, lParam);
  }

  VariableTable table;
  CVariableBinding binding;
  SystemData options;
  NoPictures pictures;
  ScriptEngine engine;
  CScene scene;
  CGameMain game;
  std::vector<int> opened;
};

// One key press in one scene mode. The expected variable is listed apart from the mode because
// they differ: modes 1 and 2 both leave g_scene_mode at 1.
struct SceneKeyCase {
  int mode;
  int key;
  std::vector<int> opened;  // the screens requested by the next frame
  int sceneModeVariable;
};

TEST_F(GameMainInput, SaveAndLoadKeysOnlyOutsideARecollection) {
  // S asks for screen 8 and L for screen 9 in mode 0, and neither asks for one in modes 1 and 2.
  // The last row repeats the first, so a block left over from a recollection would show.
  const SceneKeyCase cases[] = {
      {0, 'S', {8}, 0}, {1, 'S', {}, 1}, {1, 'L', {}, 1}, {0, 'L', {9}, 0}, {2, 'S', {}, 1}, {2, 'L', {}, 1}, {0, 'S', {8}, 0},
  };
  // With the windows hidden a frame without a pending action stops before the interpreter
  // (there is no message window here).
  game.windowsHidden = 1;
  for (const SceneKeyCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " key " + std::string(1, static_cast<char>(c.key)));
    // The list lives in the fixture and grows across cases. Without this the 8 from the first row
    // would still be there when the second expects nothing.
    opened.clear();
    game.SetSceneMode(c.mode, c.mode == 0 ? 0 : 7);
    // Press and release are both sent, as a real key would do. The request reaches openScreen in
    // the frame that follows, not while the message is handled.
    Send(WM_KEYDOWN, c.key);
    Send(WM_KEYUP, c.key);
    game.GameFrame();
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(Variable("g_scene_mode"), c.sceneModeVariable);
    EXPECT_EQ(Variable("g_scene_no"), c.mode == 0 ? 0 : 7);
  }
}

TEST_F(GameMainInput, RecollectionKeepsTheSaveAndLoadButtonsOut) {
  engine.state.systemIcon = 1;
  options.windowShown = 1;
  // Over the save button (x 33–111, y 577–591) and the load button (157–235).
  for (int mode : {0, 1}) {
    game.SetSceneMode(mode, 1);
    // hovered is an index into the bar: 0 backlog, 1 save, 2 load, and -1 for none. When mode 1
    // starts it still holds 0 from the last move of mode 0, so the -1 below shows that the move
    // really cleared it.
    Send(WM_MOUSEMOVE, 0, MakeLParam(50, 584));
    EXPECT_EQ(game.buttons.hovered, mode == 0 ? 1 : -1) << "mode " << mode;
    Send(WM_MOUSEMOVE, 0, MakeLParam(200, 584));
    EXPECT_EQ(game.buttons.hovered, mode == 0 ? 2 : -1) << "mode " << mode;
    // The backlog button still counts.
    Send(WM_MOUSEMOVE, 0, MakeLParam(600, 584));
    EXPECT_EQ(game.buttons.hovered, 0) << "mode " << mode;
  }
}

// The four state fields are set before the message is sent; the six after it are compared once it
// has been handled, before a frame runs.
struct FreeCase {
  const char* name;
  int autoOn, skipOn, choiceState, lock;
  UINT message;
  WPARAM wParam;
  // Afterwards:
  int autoAfter, skipAfter, advance, hide, backlog, pending;
};

TEST_F(GameMainInput, WhatEachInputRequests) {
  // The wheel distance sits in the high word of wParam; 120 is one notch.
  const WPARAM wheelUp = static_cast<WPARAM>(120) << 16;
  // Going through 16 bits keeps the sign out of the bits above the high word: -120 becomes 0xFF88,
  // and the shift gives 0xFF880000. Widening -120 directly would fill the upper half of a 64-bit
  // wParam with ones.
  const WPARAM wheelDown = static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16;
  // While auto or skip mode runs, a click, Enter, a right click or a wheel turn up is spent on
  // ending that mode and requests nothing else. The toggles only leave a pending action, 10 for
  // auto and 11 for skip, so the mode itself is still unchanged after the message: Ctrl in auto
  // mode leaves auto at 1 with 11 pending.
  const FreeCase cases[] = {
      // name                      auto skip choice lock message         wParam      auto skip adv hide blog pend
      {"click advances", 0, 0, 0, 0, WM_LBUTTONUP, 0, 0, 0, 1, 0, 0, 0},
      {"click ends auto only", 1, 0, 0, 0, WM_LBUTTONUP, 0, 0, 0, 0, 0, 0, 0},
      {"click ends skip only", 0, 1, 0, 0, WM_LBUTTONUP, 0, 0, 0, 0, 0, 0, 0},
      {"Enter advances", 0, 0, 0, 0, WM_KEYUP, VK_RETURN, 0, 0, 1, 0, 0, 0},
      {"Enter ends auto only", 1, 0, 0, 0, WM_KEYUP, VK_RETURN, 0, 0, 0, 0, 0, 0},
      {"right click hides", 0, 0, 0, 0, WM_RBUTTONUP, 0, 0, 0, 0, 1, 0, 0},
      {"right click ends auto only", 1, 0, 0, 0, WM_RBUTTONUP, 0, 0, 0, 0, 0, 0, 0},
      {"right click ends skip only", 0, 1, 0, 0, WM_RBUTTONUP, 0, 0, 0, 0, 0, 0, 0},
      {"no hiding in a picture choice", 0, 0, 2, 0, WM_RBUTTONUP, 0, 0, 0, 0, 0, 0, 0},
      {"Esc hides", 0, 0, 0, 0, WM_KEYUP, VK_ESCAPE, 0, 0, 0, 1, 0, 0},
      {"W hides in a text choice", 0, 0, 1, 0, WM_KEYUP, 'W', 0, 0, 0, 1, 0, 0},
      {"wheel up asks for the backlog", 0, 0, 0, 0, WM_MOUSEWHEEL, wheelUp, 0, 0, 0, 0, 1, 0},
      {"wheel up ends auto only", 1, 0, 0, 0, WM_MOUSEWHEEL, wheelUp, 0, 0, 0, 0, 0, 0},
      {"wheel down does nothing", 0, 0, 0, 0, WM_MOUSEWHEEL, wheelDown, 0, 0, 0, 0, 0, 0},
      {"Page Up asks for the backlog", 0, 0, 0, 0, WM_KEYUP, VK_PRIOR, 0, 0, 0, 0, 1, 0},
      {"Ctrl toggles skip next frame", 0, 0, 0, 0, WM_KEYUP, VK_CONTROL, 0, 0, 0, 0, 0, 11},
      {"Ctrl in auto mode", 1, 0, 0, 0, WM_KEYUP, VK_CONTROL, 1, 0, 0, 0, 0, 11},
      {"Space toggles auto next frame", 0, 1, 0, 0, WM_KEYUP, VK_SPACE, 0, 1, 0, 0, 0, 10},
      {"A toggles auto", 0, 0, 0, 0, WM_KEYUP, 'A', 0, 0, 0, 0, 0, 10},
      {"Delete hides", 0, 0, 0, 0, WM_KEYUP, VK_DELETE, 0, 0, 0, 0, 0, 12},
      {"locked: keys do nothing", 0, 0, 0, 1, WM_KEYUP, VK_RETURN, 0, 0, 0, 0, 0, 0},
      {"locked: Ctrl does nothing", 0, 0, 0, 1, WM_KEYUP, VK_CONTROL, 0, 0, 0, 0, 0, 0},
      {"locked: a click is still taken", 0, 0, 0, 1, WM_LBUTTONUP, 0, 0, 0, 1, 0, 0, 0},
      {"key press alone does nothing", 0, 0, 0, 0, WM_KEYDOWN, VK_RETURN, 0, 0, 0, 0, 0, 0},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No frame runs in this loop to use up a request, so each case clears them itself. Otherwise
    // the 1 from "click advances" would fail "click ends auto only", which expects 0.
    game.advanceRequested = game.hideRequested = game.backlogRequested = game.pendingAction = 0;
    options.autoMode = c.autoOn;
    game.skipMode = c.skipOn;
    engine.state.choiceState = c.choiceState;
    engine.state.lock = c.lock;
    Send(c.message, c.wParam);
    EXPECT_EQ(options.autoMode, c.autoAfter);
    EXPECT_EQ(game.skipMode, c.skipAfter);
    EXPECT_EQ(game.advanceRequested, c.advance);
    EXPECT_EQ(game.hideRequested, c.hide);
    EXPECT_EQ(game.backlogRequested, c.backlog);
    EXPECT_EQ(game.pendingAction, c.pending);
  }
}

TEST_F(GameMainInput, TheAutoModeMarkFollowsEverySwitch) {
  HeadlessHost host;
  SetHost(&host);
  options.autoMode = 1;
  // autoMode was written directly above, so the mark has to be set by hand. Without it the later
  // check for a cleared mark would pass even if the click never touched the menu.
  host.SetMenuCheck(40112, true);
  Send(WM_LBUTTONUP);  // a click ends auto mode
  EXPECT_EQ(options.autoMode, 0);
  EXPECT_FALSE(host.MenuChecked(40112));
  game.windowsHidden = 1;  // the frame stops before the interpreter
  // The key only queues the toggle; the frame below carries it out, so both the mode and its mark
  // are checked after GameFrame.
  Send(WM_KEYUP, VK_SPACE);
  game.GameFrame();
  EXPECT_EQ(options.autoMode, 1);
  EXPECT_TRUE(host.MenuChecked(40112));
  // The host is a local object, so the global pointer must be cleared before it goes out of scope.
  SetHost(nullptr);
}

// Answers every question as told and remembers the last one.
class QuestionHost : public HeadlessHost {
 public:
  int MessageBox(const char* text, const char*, unsigned) override {
    asked = text;
    return answerOk ? IDOK : IDCANCEL;
  }
  std::string asked;
  bool answerOk = true;
};

// returned is the number of times the return callback must have run after one frame.
struct TitleCase {
  int mode;
  bool answerOk;
  const char* question;
  int returned;
};

TEST_F(GameMainInput, TheReturnToTheTitleAsksInTheWordsOfTheMode) {
  // Both wordings are tried with both answers. Modes 1 and 2 share the recollection wording.
  const TitleCase cases[] = {
      {0, true, "タイトルに戻ります、宜しいですか？", 1},
      {0, false, "タイトルに戻ります、宜しいですか？", 0},
      {1, true, "回想モードに戻ります、宜しいですか？", 1},
      {2, false, "回想モードに戻ります、宜しいですか？", 0},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    QuestionHost host;
    host.answerOk = c.answerOk;
    SetHost(&host);
    CConfirmBox confirm;
    int returned = 0;
    GameMainDeps deps;
    deps.engine = &engine;
    deps.scene = &scene;
    deps.options = &options;
    deps.confirm = &confirm;
    // Captures a local by reference. That holds because screen is declared later in the same block
    // and so is destroyed before the counter.
    deps.onReturnToTitle = [&returned] { ++returned; };
    // Each case gets its own screen, because an accepted return leaves the screen stopped. The
    // fixture's game was also set up without a confirm box.
    CGameMain screen;
    screen.SetDeps(deps);
    screen.Activate();
    screen.SetSceneMode(c.mode, 1);
    screen.windowsHidden = 1;  // a frame without a return stops before the interpreter
    screen.RequestTitleReturn();
    // The question is put while the request is made, but the return itself waits for the next
    // frame. That is why the text is checked before GameFrame and the callback after it.
    EXPECT_EQ(host.asked, c.question);
    screen.GameFrame();
    EXPECT_EQ(returned, c.returned);
    EXPECT_EQ(screen.Running(), c.returned == 0);
    SetHost(nullptr);
  }
}

TEST_F(GameMainInput, NothingIsTakenWhileTheScreenIsStopped) {
  // On a running screen the click would set advanceRequested to 1 and S would lead to the save
  // screen, so zeros here mean that the messages were dropped.
  game.EndGame();
  Send(WM_LBUTTONUP);
  Send(WM_KEYUP, 'S');
  EXPECT_EQ(game.advanceRequested, 0);
  EXPECT_EQ(game.pendingAction, 0);
}

}  // namespace

// Neither a scene nor options are supplied, nothing is loaded into the variable table, and the
// screen is never activated. SetSceneMode alone has to bring the menu up to date under those
// conditions.
TEST(GameMainMenu, RecollectionRenamesTheReturnItemAndGreysSaveAndLoad) {
  HeadlessHost host;
  SetHost(&host);
  VariableTable table;
  CVariableBinding binding(table);
  ScriptEngine engine;
  engine.SetVariables(&binding);
  GameMainDeps deps;
  deps.engine = &engine;
  CGameMain screen;
  screen.SetDeps(deps);
  screen.SetSceneMode(1, 3);
  EXPECT_EQ(host.MenuItemText(40088), "回想ﾓｰﾄﾞへ戻る(&R)");
  EXPECT_FALSE(host.IsMenuItemEnabled(40102));
  EXPECT_FALSE(host.IsMenuItemEnabled(40103));
  // Leaving the recollection must undo both changes: the return item gets its title wording back,
  // and the two greyed items can be chosen again.
  screen.SetSceneMode(0, 0);
  EXPECT_EQ(host.MenuItemText(40088), "ﾀｲﾄﾙへ戻る(&R)");
  EXPECT_TRUE(host.IsMenuItemEnabled(40102));
  EXPECT_TRUE(host.IsMenuItemEnabled(40103));
  SetHost(nullptr);
}
