/*
 * Feeds 300 pseudo-random scripts to the engine and checks after each run that its state is still
 * within bounds. Every round builds a script from 80 pieces, loads it into a new engine and runs
 * it up to 40 times. The variables and system data are shared by the rounds, so values changed by
 * one script carry over into the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "persist/system_data.h"
#include "script/script_engine.h"
#include "resources/script_files.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"

namespace {

// Scripts glued together from the characters and tags that steer the tokenizer and parser,
// damaged ones included (lone lead bytes, unclosed brackets, over-long runs). None may crash,
// overrun a field or leave the counter or the call stack outside their ranges.
TEST(Robustness, DamagedScriptsRunWithinTheirLimits) {
  const char* const kPieces[] = {
      "<", ">", "(", ")", "[", "]", "/", "*", "//", "/*", "*/", "\r\n", "\n", "\r", "【", "】", " ", ",",
      "a", "漢", "\x81", "<KW>", "<BgSet ", "<JumpR L>", "[L]", "<Return>", "<SltAdd 0,", "<WinCurrent 9>",
      "<If L,(a>", "<SyncEnd a>", "<Mov a,", "<SndPlay voice01,", "<WinFontColor 999,-5,", "<SceneSet ",
      "【名前】", "<JumpR L, other.txt>", "<TitleReturn>", "<ChrSetPry 1,2,3>",
  };
  const int pieceCount = static_cast<int>(sizeof kPieces / sizeof kPieces[0]);
  // A fixed seed makes a failing round repeatable. The high half of the seed is used because the
  // low bits of such a generator repeat quickly. The first call gives 54236, and 54236 % 40 picks
  // piece 36, "<TitleReturn>".
  uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  VariableTable table;
  table.LoadFromText("name,initial,min,max\r\na,0,-10,10\r\n");
  CVariableBinding binding(table);
  SystemData system;
  for (int round = 0; round < 300; ++round) {
    std::string script;
    for (int i = 0; i < 80; ++i) {
      // The two extra numbers stand for a run of 1100 bytes, longer than a statement may be, and
      // for the end marker.
      const int k = next(pieceCount + 2);
      if (k == pieceCount) script += std::string(1100, 'x');
      else if (k == pieceCount + 1) script += "#";
      else script += kPieces[k];
    }
    CMemoryScriptFiles files;
    files.Add("main.txt", script);
    // The leading [L] gives "<JumpR L, other.txt>" a label to land on in the second file.
    files.Add("other.txt", "[L]" + script.substr(0, script.size() / 2));
    ScriptEngine engine;
    engine.SetScriptFiles(&files);
    engine.SetVariables(&binding);
    engine.SetSystemData(&system);
    // Jumps back to [L] can form a loop without a stop in it, so the budget is kept small to bound
    // each run.
    engine.runBudget = 20000;
    ASSERT_EQ(engine.LoadScript("main.txt"), 1);
    for (const ScriptStatement& s : engine.program.Statements())
      ASSERT_LE(s.text.size(), ScriptProgram::kMaxStatementBytes);
    for (int run = 0; run < 40 && !engine.storyEnded; ++run) {
      engine.RunScript();
      ASSERT_GE(engine.state.counter, 0);
      // The count itself is allowed, since a counter one past the last statement means the script
      // has ended.
      ASSERT_LE(engine.state.counter, engine.program.Count());
      ASSERT_GE(engine.state.depth, 0);
      ASSERT_LE(engine.state.depth, ScriptState::kMaxDepth);
      ASSERT_LT(engine.state.windows.currentWindow, MessageWindowGroup::kWindows);
      ASSERT_LT(std::strlen(engine.state.sceneName), sizeof engine.state.sceneName);
      ASSERT_LT(std::strlen(engine.state.textChoices[0].text), sizeof engine.state.textChoices[0].text);
      ASSERT_LE(engine.command.argumentCount, ParsedCommand::kMaxArguments);
    }
  }
}

}  // namespace
