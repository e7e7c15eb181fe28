/*
 * Runs small in-memory scripts through ScriptEngine and checks conditions, jumps, calls, timing,
 * speakers, choices and reset. A test loads its script, then advances it with Step, one statement
 * at a time, or with RunScript, which carries on until something stops it. In these tests Step
 * returns 1 to go on, 16 after a jump and 21 after a logged error; RunScript returns 2 at a wait,
 * 22 at a speaker and 20 when the story ends. Statements count from 0, and state.counter holds the
 * next one to run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/log.h"
#include "persist/system_data.h"
#include "platform/clock.h"
#include "script/script_engine.h"
#include "resources/script_files.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"

namespace {

// Stands in for the message window so tests can check which text came out and in what order.
// AppendText copies each piece into a string, so the record does not depend on how long the engine
// keeps its buffer.
class TextRecorder : public IMessageWindowHook {
 public:
  void AppendText(ScriptEngine&, const char* text) override { texts.emplace_back(text); }
  void OnSpeaker(ScriptEngine&) override { ++speakers; }
  void OnWindowCommand(ScriptEngine&, ScriptCommandId, const ParsedCommand&) override {}
  std::vector<std::string> texts;
  int speakers = 0;
};

class InterpreterTest : public testing::Test {
 protected:
  // The binding is built on the table, so table must stay declared before binding: members are
  // initialised in declaration order. The ranges matter to the tests; t stops at 1000 while wide
  // goes up to 100000.
  InterpreterTest() : binding(table) {
    table.LoadFromText("name,initial,min,max\r\na,0,-100,100\r\nb,0,-100,100\r\nt,0,0,1000\r\nwide,0,0,100000\r\n");
    engine.SetScriptFiles(&files);
    engine.SetVariables(&binding);
    engine.Hooks().messageWindow = &text;
  }

  // Runs until the story ends, collecting every stop code (bounded).
  std::vector<int> RunToEnd() {
    std::vector<int> codes;
    for (int i = 0; i < 1000 && !engine.storyEnded; ++i) codes.push_back(engine.RunScript());
    return codes;
  }

  CMemoryScriptFiles files;
  VariableTable table;
  CVariableBinding binding;
  ScriptEngine engine;
  TextRecorder text;
};

// The values a and b are put in the table before the tag is parsed; result is the code expected
// from ParseCommand, 16 for a jump and 0 for none.
struct IfCase {
  int a, b;
  const char* tag;
  int result;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one from InterpreterTest.
class IfChainTest : public InterpreterTest, public testing::WithParamInterface<IfCase> {};

TEST_P(IfChainTest, JumpsOnlyWhenTheChainHolds) {
  const IfCase& c = GetParam();
  files.Add("main.txt", "x\r\ny\r\n[L]z\r\n");
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  table.SetValue("a", c.a);
  table.SetValue("b", c.b);
  // Label L is on statement 2, so starting from 1 makes a jump (2) distinct from staying put (1).
  engine.state.counter = 1;
  // For If, ParseCommand itself evaluates the chain and moves the counter; no ExecuteCommand call
  // is needed.
  EXPECT_EQ(engine.ParseCommand(c.tag), c.result) << c.tag;
  EXPECT_EQ(engine.state.counter, c.result == 16 ? 2 : 1) << c.tag;
}

// In the three-part chain with a = 0 and b = 0, (false & true) | true gives true, whereas grouping
// the | first would give false. Parentheses around a condition are accepted, and a condition with
// no operator counts as false.
INSTANTIATE_TEST_SUITE_P(
    Chains, IfChainTest,
    testing::Values(IfCase{1, 0, "<If L, a==1>", 16}, IfCase{0, 0, "<If L, a==1>", 0},
                    IfCase{1, 3, "<If L, a==1, &, b==2>", 0}, IfCase{1, 2, "<If L, a==1, &, b==2>", 16},
                    IfCase{3, 2, "<If L, a==1, |, b==2>", 16}, IfCase{3, 3, "<If L, a==1, |, b==2>", 0},
                    IfCase{0, 0, "<If L, a==1, &, b==0, |, b==0>", 16},
                    IfCase{5, 0, "<If L, (a>=5)>", 16}, IfCase{4, 0, "<If L, (a>=5)>", 0},
                    IfCase{4, 0, "<If L, a<5>", 16}, IfCase{5, 0, "<If L, a<=5>", 16},
                    IfCase{5, 0, "<If L, a!=5>", 0}, IfCase{5, 0, "<If L, a=5>", 16},
                    IfCase{5, 0, "<If L, a=!5>", 16},  // any operator starting with "=" is equality
                    IfCase{5, 0, "<If L, a<>5>", 0},   // an unknown operator is false
                    IfCase{5, 0, "<If L, a5>", 0}));

TEST_F(InterpreterTest, NinetyNineNestedCallsAndTheHundredthOverflows) {
  files.Add("main.txt", "[F]\r\n<JumpR F>\r\nafter\r\n");
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  // The label and the JumpR after it take a single step, so every step jumps back to the same
  // statement and pushes one more entry: after 99 steps depth is 99.
  for (int i = 0; i < 99; ++i) ASSERT_EQ(engine.Step(), 16) << i;
  EXPECT_EQ(engine.state.depth, 99);
  // Replaces the last log entry, so the message checked below must come from the next step.
  g_log.Write("");
  EXPECT_EQ(engine.Step(), 21);
  EXPECT_STREQ(g_log.GetLast(), "JumpRのスタック数がオーバーしました。");
  EXPECT_EQ(engine.state.depth, 99);
  EXPECT_EQ(engine.Step(), 1);  // the story goes on after it
  EXPECT_EQ(text.texts.back(), "after");
}

TEST_F(InterpreterTest, ReturnOnAnEmptyStackShowsTheMismatch) {
  files.Add("main.txt", "<Return>\r\nnext\r\n");
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  // The failed Return still uses up its statement, which is why the next step shows the following
  // text instead of failing again.
  EXPECT_EQ(engine.Step(), 21);
  EXPECT_STREQ(g_log.GetLast(), "JumpRのスタック数とReturnが一致しません。");
  EXPECT_EQ(engine.Step(), 1);
  EXPECT_EQ(text.texts.back(), "next");
}

TEST_F(InterpreterTest, CallIntoAnotherFileAndBack) {
  files.Add("main.txt", "one\r\n<JumpR Sub, sub.txt>\r\nback<KW>\r\n#\r\n");
  files.Add("sub.txt", "skipped\r\n[Sub]in sub<KW>\r\n<Return>\r\n");
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  EXPECT_EQ(engine.RunScript(), 2);
  EXPECT_STREQ(engine.state.fileName, "sub.txt");
  EXPECT_EQ(engine.state.depth, 1);
  EXPECT_STREQ(engine.state.callStack[0].fileName, "main.txt");
  // The saved counter is 2, the statement after the JumpR at index 1. Saving 1 would make Return
  // run the same call again.
  EXPECT_EQ(engine.state.callStack[0].counter, 2);
  EXPECT_EQ(engine.RunScript(), 2);
  EXPECT_STREQ(engine.state.fileName, "main.txt");
  EXPECT_EQ(engine.state.depth, 0);
  EXPECT_EQ(engine.RunScript(), 20);
  // The line before the Sub label is missing from the record because the call lands directly on
  // the label's statement.
  EXPECT_EQ(text.texts, (std::vector<std::string>{"one", "in sub", "back"}));
}

TEST_F(InterpreterTest, JumpToAMissingFileContinuesWhereItStood) {
  files.Add("main.txt", "<Jump L, none.txt>\r\nstill here\r\n");
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  EXPECT_EQ(engine.Step(), 21);
  EXPECT_STREQ(g_log.GetLast(), "スクリプトサイズが取得できませんでした");
  // A failed load must leave the current script in place. The counter has moved past the Jump, so
  // the next step continues in main.txt.
  EXPECT_STREQ(engine.state.fileName, "main.txt");
  EXPECT_EQ(engine.Step(), 1);
  EXPECT_EQ(text.texts.back(), "still here");
}

TEST_F(InterpreterTest, MissingLabelLeavesTheCounterAndNewFileStartsAtZero) {
  files.Add("main.txt", "<Jump Nowhere>\r\na\r\n<Jump Nowhere, other.txt>\r\n");
  files.Add("other.txt", "first\r\n");
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  // An unknown label still reports 16. Within the same file the counter simply goes on to the next
  // statement, here 1.
  EXPECT_EQ(engine.Step(), 16);
  EXPECT_EQ(engine.state.counter, 1);
  EXPECT_EQ(engine.Step(), 1);
  EXPECT_EQ(engine.Step(), 16);
  // The file change takes effect although the label is not found, so running starts at the first
  // statement of other.txt.
  EXPECT_EQ(engine.state.counter, 0);
  EXPECT_STREQ(engine.state.fileName, "other.txt");
}

TEST_F(InterpreterTest, JumpClearEmptiesTheStack) {
  files.Add("main.txt", "[A]<JumpR B>\r\n[B]<JumpClear>\r\n");
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  EXPECT_EQ(engine.Step(), 16);
  EXPECT_EQ(engine.state.depth, 1);
  EXPECT_EQ(engine.Step(), 1);
  EXPECT_EQ(engine.state.depth, 0);
  // JumpClear wipes the stored entry as well as resetting depth from 1 to 0.
  EXPECT_EQ(engine.state.callStack[0].fileName[0], '\0');
}

struct SyncCase {
  const char* variable;
  uint32_t elapsed;
  int expected;
};

// SyncEnd stores the time since SyncStart in the named variable, limited by that variable's own
// range: 1500 stays 1500 in wide but becomes 1000 in t. The virtual clock makes the elapsed time
// exact.
class SyncTest : public InterpreterTest, public testing::WithParamInterface<SyncCase> {};

TEST_P(SyncTest, ElapsedTimeIsClampedToTheVariable) {
  UseVirtualClock(5000);
  files.Add("main.txt", std::string("<SyncStart>\r\n<SyncEnd ") + GetParam().variable + ">\r\n");
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  EXPECT_EQ(engine.Step(), 1);
  AdvanceVirtualClock(GetParam().elapsed);
  EXPECT_EQ(engine.Step(), 1);
  EXPECT_EQ(table.GetValue(GetParam().variable), GetParam().expected);
  UseRealClock();
}

INSTANTIATE_TEST_SUITE_P(Clamp, SyncTest,
                         testing::Values(SyncCase{"wide", 1500, 1500}, SyncCase{"t", 1500, 1000},
                                         SyncCase{"t", 250, 250}));

TEST_F(InterpreterTest, SpeakerStatementSetsThePageAndStops) {
  SystemData data;
  std::strcpy(data.speakerNames[2], "太郎");
  engine.SetSystemData(&data);
  files.Add("main.txt", "<WinCurrent 1>【太郎】台詞\r\n【誰か】\r\n");
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  // Moves window 0's text layer away so that its return to 46 is visible. The speaker resets it
  // even though window 1 is the current window.
  engine.state.windows.parts[3].x = 7;
  // The run stops at the speaker, before the line is shown. The page index 2 comes from the
  // matching entry in speakerNames.
  EXPECT_EQ(engine.RunScript(), 22);
  EXPECT_STREQ(engine.state.windows.pages[1].speakerName, "太郎");
  EXPECT_EQ(engine.state.windows.pages[1].speakerIndex, 2);
  EXPECT_EQ(engine.state.windows.parts[3].x, 46);
  EXPECT_EQ(text.speakers, 1);
  EXPECT_EQ(engine.RunScript(), 22);
  // The second run shows the waiting line, then stops at a name that is not in speakerNames, which
  // gives -1. Window 1 is still selected, so the same page is updated.
  EXPECT_EQ(engine.state.windows.pages[1].speakerIndex, -1);
  EXPECT_EQ(text.texts, (std::vector<std::string>{"台詞"}));
}

TEST_F(InterpreterTest, RunningPastTheLastStatementEndsTheStory) {
  files.Add("main.txt", "only\r\n");
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  EXPECT_EQ(engine.RunScript(), 20);
  EXPECT_EQ(engine.storyEnded, 1);
}

TEST_F(InterpreterTest, RunWithoutStopReturnsAfterItsBudget) {
  files.Add("main.txt", "[A]<Jump A>\r\n");
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  // The script jumps to itself forever, so only the budget ends the run. The result is 1 with
  // storyEnded still 0, which tells a caller that the script can be run further.
  engine.runBudget = 5000;
  EXPECT_EQ(engine.RunScript(), 1);
  EXPECT_EQ(engine.storyEnded, 0);
}

TEST_F(InterpreterTest, FlagsAndChoiceRecords) {
  files.Add("main.txt",
            "<WaitIcon on><SysLock ON><WinDisplay ON><SceneSet 第一話>"
            "<SltAdd 0, L0, 行く><SltAdd 3, 戻る><SltAdd 7, X, Y><SltMaskAdd 1, M1, 10, 20, 300>"
            "<SltMaskSet sel2_mask.bmp><SltDel 0>\r\n");
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  // These nine steps stop just before SltDel, so choice 0 can be checked while it still exists.
  // SltAdd with index 7 is among them and also returns 1.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(engine.Step(), 1);
  const ScriptState& s = engine.state;
  EXPECT_EQ(s.waitIcon, 1);
  EXPECT_EQ(s.lock, 1);
  EXPECT_EQ(s.windowDisplay, 1);
  EXPECT_STREQ(s.sceneName, "第一話");
  EXPECT_STREQ(s.textChoices[0].text, "行く");
  // With only two arguments, SltAdd takes the second as the text and leaves the label empty.
  EXPECT_STREQ(s.textChoices[3].label, "");
  EXPECT_STREQ(s.textChoices[3].text, "戻る");
  EXPECT_EQ(s.pictureChoices[1].kind, 1);
  EXPECT_STREQ(s.pictureChoices[1].label, "M1");
  EXPECT_EQ(s.pictureChoices[1].b, 255);  // clamped to a byte
  EXPECT_STREQ(s.choiceMask, "sel2_mask.bmp");
  EXPECT_EQ(engine.Step(), 1);
  // The reference s looks at the live state, so it sees choice 0 emptied by the tenth step.
  EXPECT_STREQ(s.textChoices[0].text, "");
}

TEST_F(InterpreterTest, ResetStateRestoresGameVariablesAndStartValues) {
  // Replaces the fixture's variables with two whose initial value is 5. Both are set to 9, so a
  // reset one can be told from a kept one.
  table.LoadFromText("name,initial,min,max\r\nlocal,5,0,100\r\nG_sys,5,0,100\r\n");
  table.SetValue("local", 9);
  table.SetValue("G_sys", 9);
  engine.state.depth = 3;
  engine.state.windows.currentWindow = 2;
  engine.ResetState();
  EXPECT_EQ(table.GetValue("local"), 5);
  // G_sys keeps its 9 through ResetState, while local goes back to 5.
  EXPECT_EQ(table.GetValue("G_sys"), 9);
  EXPECT_EQ(engine.state.depth, 0);
  EXPECT_EQ(engine.state.windows.currentWindow, 0);
  EXPECT_EQ(engine.state.windows.parts[3].shown, 1);
  EXPECT_EQ(engine.state.pending.layers[0].priority, 100);
}

}  // namespace
