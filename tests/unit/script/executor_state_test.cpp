/*
 * Feeds script tags to a fresh ScriptEngine and checks what they leave behind in engine.state.
 * Each table row is a StateCase: its tags go in order through ParseCommand and ExecuteCommand,
 * then one predicate looks at the resulting state. The Windows rows deal with window layout,
 * fonts, speakers and flags, the Weather rows with rain, snow, leaves, camera, wind and mask. The
 * last test works differently: it loads a script from memory and checks that RunScript can pause
 * after a single command.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script/script_engine.h"
#include "resources/script_files.h"

namespace {

// The tags of one row share an engine, so an earlier tag can set up a later one, as WinCurrent
// does for WinPos. The predicate returns one bool for all its checks, so a failure shows the text
// in what but not which comparison broke.
struct StateCase {
  std::vector<const char*> tags;
  std::function<bool(const ScriptState&)> holds;
  const char* what;
};

class ExecutorStateTest : public testing::TestWithParam<StateCase> {};

TEST_P(ExecutorStateTest, CommandsRecordTheirSettings) {
  ScriptEngine engine;
  for (const char* tag : GetParam().tags) engine.ExecuteCommand(engine.ParseCommand(tag));
  EXPECT_TRUE(GetParam().holds(engine.state)) << GetParam().what;
}

const MessageWindowGroup& W(const ScriptState& s) { return s.windows; }

// Frames and text layers share the parts array: window n has its frame at index n and its text
// layer at n + 3, so parts[2] and parts[5] both belong to window 2. The settings and pages arrays
// are indexed by the window number alone.
INSTANTIATE_TEST_SUITE_P(
    Windows, ExecutorStateTest,
    testing::Values(
        StateCase{{"<WinPos Def, Def>"},
                  [](const ScriptState& s) {
                    // The text layer sits at a fixed offset of (46, 32) from its frame, hence 0 +
                    // 46 = 46 and 400 + 32 = 432.
                    return W(s).parts[0].x == 0 && W(s).parts[0].y == 400 && W(s).parts[3].x == 46 &&
                           W(s).parts[3].y == 432;
                  },
                  "WinPos Def puts the frame at (0, 400) and the text layer at (46, 432)"},
        StateCase{{"<WinCurrent 2>", "<WinPos 10, 20>"},
                  [](const ScriptState& s) {
                    // Window 2's text layer follows its frame to 10 + 46 = 56 and 20 + 32 = 52,
                    // while window 0's frame keeps y = 400.
                    return W(s).parts[2].x == 10 && W(s).parts[2].y == 20 && W(s).parts[5].x == 56 &&
                           W(s).parts[5].y == 52 && W(s).parts[0].y == 400;
                  },
                  "WinPos moves the current window only"},
        StateCase{{"<WinCurrent 7>"}, [](const ScriptState& s) { return W(s).currentWindow == 0; },
                  "an impossible window is not selected"},
        StateCase{{"<WinFrame ON>"},
                  [](const ScriptState& s) {
                    return W(s).parts[0].shown == 1 && W(s).parts[3].shown == 1 && W(s).settings[0].frameFlag == 1;
                  },
                  "WinFrame ON shows frame and text layer"},
        StateCase{{"<WinFrame ON>", "<WinFrame OFF>"},
                  [](const ScriptState& s) {
                    // ON runs first so that OFF has a shown frame to hide. The text layer must
                    // stay at 1, so WinFrame OFF is not a way to hide a whole window.
                    return W(s).parts[0].shown == 0 && W(s).parts[3].shown == 1 && W(s).settings[0].frameFlag == 0;
                  },
                  "WinFrame OFF hides only the frame"},
        StateCase{{"<WinSetPry 2, 0, 1>"},
                  [](const ScriptState& s) {
                    // The arguments go to windows 0, 1 and 2 in that order. Window 0 gets 2, so
                    // its frame has 2 × 10 + 1 = 21 and its text layer 20; window 1's frame has 0
                    // × 10 + 1 = 1.
                    return W(s).parts[0].priority == 21 && W(s).parts[3].priority == 20 &&
                           W(s).parts[1].priority == 1 && W(s).parts[5].priority == 10 && W(s).settings[2].priority == 1;
                  },
                  "WinSetPry: frame 10p + 1, text layer 10p"},
        StateCase{{"<WinFontSize 3, 3>"},
                  [](const ScriptState& s) { return W(s).settings[0].charWidth == 24 && W(s).settings[0].charHeight == 24; },
                  "WinFontSize 3, 3 gives 24 × 24"},
        StateCase{{"<WinFontColor 300, -1, 7>"},
                  [](const ScriptState& s) {
                    return W(s).settings[0].r == 255 && W(s).settings[0].g == 0 && W(s).settings[0].b == 7;
                  },
                  "colours are kept within a byte"},
        StateCase{{"<WinFontColor 1, 2, 3>", "</WinFontColor>"},
                  [](const ScriptState& s) { return W(s).settings[0].r == 255 && W(s).settings[0].b == 255; },
                  "/WinFontColor goes back to white"},
        StateCase{{"<WinPos 5, 5>", "【名】", "<WinClear>"},
                  [](const ScriptState& s) {
                    // The text layer must follow the frame's present position, (5, 5), and not
                    // jump back to the layout at (46, 432). A cleared page has both an empty name
                    // and the index -1.
                    return W(s).pages[0].speakerIndex == -1 && W(s).pages[0].speakerName[0] == '\0' &&
                           W(s).parts[3].x == 5 + 46 && W(s).parts[3].y == 5 + 32;
                  },
                  "WinClear empties the page and returns the text layer into its moved frame"},
        StateCase{{"<WinCurrent 2>", "<WinPos 440, -20>", "<WinClear>", "<WinCurrent 0>", "<WinClear>"},
                  [](const ScriptState& s) {
                    // Window 2's text layer stands at 440 + 46 = 486 and -20 + 32 = 12. The second
                    // WinClear runs with window 0 selected, so it may reposition parts[3] only.
                    return W(s).parts[5].x == 486 && W(s).parts[5].y == 12 && W(s).parts[3].x == 46 &&
                           W(s).parts[3].y == 432;
                  },
                  "WinClear of one window leaves the other windows' text layers where they are"},
        StateCase{{"<WinPos 5, 5>", "【名】"},
                  [](const ScriptState& s) { return W(s).parts[3].x == 5 + 46 && W(s).parts[3].y == 5 + 32; },
                  "a speaker puts window 0's text layer back inside its frame"},
        StateCase{{"<WinPos 2147483647, 2147483647>", "<WinFontSize 2147483647, 2147483647>",
                   "<WinSetPry 2147483647, 0, 0>"},
                  [](const ScriptState& s) {
                    // 2147483647 + 46 wraps to INT32_MIN + 45, and the font size adds 21, giving
                    // INT32_MIN + 20. For the priority, 2147483647 × 10 wraps to -10, and the
                    // frame's extra 1 makes -9. Signed overflow is undefined in C++, so the
                    // engine's sums must be done in a way that defines the wrap.
                    return W(s).parts[3].x == INT32_MIN + 45 && W(s).parts[3].y == INT32_MIN + 31 &&
                           W(s).settings[0].charWidth == INT32_MIN + 20 && W(s).parts[0].priority == -9 &&
                           W(s).parts[3].priority == -10;
                  },
                  "offsets, font sizes and priorities added to the largest numbers wrap as arithmetic does"},
        StateCase{{"<WinPos 0, 2147483647>", "<WinClear>"},
                  [](const ScriptState& s) { return W(s).parts[3].y == INT32_MIN + 31; },
                  "WinClear's offset wraps too"},
        StateCase{{"<SystemIcon ON>", "<WaitIcon ON>", "<SysLock on>"},
                  [](const ScriptState& s) { return s.systemIcon == 1 && s.waitIcon == 1 && s.lock == 1; },
                  "flags"},
        StateCase{{"<WinImage frame.bmp>"},
                  [](const ScriptState& s) { return std::string(W(s).settings[0].framePicture) == "frame.bmp"; },
                  "WinImage records the frame picture"}));

// The second table reuses the same test body under its own prefix. A drop count of 0 has to clear
// rainOn itself, and a Snow tag without a picture name falls back to the default one.
INSTANTIATE_TEST_SUITE_P(
    Weather, ExecutorStateTest,
    testing::Values(
        StateCase{{"<Rain ON>"}, [](const ScriptState& s) { return s.weather.rainOn == 1 && s.weather.rainCount == 120; },
                  "rain starts with 120 drops"},
        StateCase{{"<Rain ON>", "<RainPow 0>"}, [](const ScriptState& s) { return s.weather.rainOn == 0; },
                  "a count of 0 stops it"},
        StateCase{{"<Snow ON>"}, [](const ScriptState& s) { return std::string(s.weather.snowPicture) == "yuki.bmp"; },
                  "snow's default picture"},
        StateCase{{"<Snow ON, hana.bmp>", "<SnowSpeed 66>"},
                  [](const ScriptState& s) {
                    return std::string(s.weather.snowPicture) == "hana.bmp" && s.weather.snowInterval == 66;
                  },
                  "snow picture and speed"},
        StateCase{{"<Leaf ON, 2, 1>", "<CameraDirection 0, 90, 0>", "<WindDirection 1, 0, 0>"},
                  [](const ScriptState& s) {
                    // After ON, Leaf takes the threshold first and the kind second, so 2 becomes
                    // leafThreshold and 1 leafKind. Comparing floats with == works here because 1,
                    // 2 and 90 are represented exactly.
                    return s.weather.leafOn == 1 && s.weather.leafKind == 1 && s.weather.leafThreshold == 2.0f &&
                           s.weather.cameraDirection[1] == 90.0f && s.weather.wind[0] == 1.0f;
                  },
                  "leaves, camera and wind"},
        StateCase{{"<WeatherMask m.bmp>", "<WeatherMask OFF>"},
                  [](const ScriptState& s) { return s.weather.maskName[0] == '\0'; }, "mask cleared by OFF"}));

TEST(StopPerCommand, EveryExecutedCommandStopsLikeAClickWait) {
  CMemoryScriptFiles files;
  files.Add("main.txt", "<WaitIcon ON><SysLock ON>text\r\n");
  ScriptEngine engine;
  engine.SetScriptFiles(&files);
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  // With this flag set, each RunScript call below executes one statement and returns 2. The
  // counter has by then moved to the next statement, so the second call resumes at SysLock, and
  // the text at index 2 is not reached.
  engine.stopPerCommand = 1;
  EXPECT_EQ(engine.RunScript(), 2);
  EXPECT_EQ(engine.state.counter, 1);
  EXPECT_EQ(engine.RunScript(), 2);
  EXPECT_EQ(engine.state.counter, 2);
}

}  // namespace
