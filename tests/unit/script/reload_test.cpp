// Reading the running script again after an author edited it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "resources/script_files.h"
#include "script/script_engine.h"

namespace {

// Loose files whose text the test changes between reads.
class EditableFiles : public IScriptFiles {
 public:
  int ReadFile(const char* name, std::string& out) override {
    auto it = texts.find(name);
    // Erasing a text makes the next read fail, which is how a script that has become unreadable is
    // played.
    if (it == texts.end()) return kNotFound;
    out = it->second;
    return kRead;
  }
  int EntryCount() const override { return 0; }
  std::string EntryName(int) const override { return {}; }
  bool IsLooseFiles() const override { return true; }
  std::map<std::string, std::string> texts;
};

class Texts : public IMessageWindowHook {
 public:
  void AppendText(ScriptEngine&, const char* text) override { seen.emplace_back(text); }
  void OnSpeaker(ScriptEngine&) override {}
  void OnWindowCommand(ScriptEngine&, ScriptCommandId, const ParsedCommand&) override {}
  std::vector<std::string> seen;
};

class ReloadTest : public testing::Test {
 protected:
  ReloadTest() {
    engine.SetScriptFiles(&files);
    engine.Hooks().messageWindow = &texts;
  }
  // Declared before the engine, which is given their addresses, so both are destroyed after it.
  EditableFiles files;
  Texts texts;
  ScriptEngine engine;
};

// The first run stops behind statement 1, the first <KW>, with the counter at 2. The reload swaps
// the list under that counter, so the next run starts with the new statement 2.
TEST_F(ReloadTest, TheNextStatementRunsTheEditedText) {
  files.texts["main.txt"] = "one<KW>\r\ntwo<KW>\r\nthree<KW>\r\n";
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  EXPECT_EQ(engine.RunScript(), kResultClickWait);  // after "one"
  const int counter = engine.state.counter;
  files.texts["main.txt"] = "one<KW>\r\nTWO edited<KW>\r\nthree<KW>\r\n";
  ASSERT_EQ(engine.ReloadScript(), 1);
  EXPECT_EQ(engine.state.counter, counter);
  EXPECT_EQ(engine.RunScript(), kResultClickWait);
  ASSERT_EQ(texts.seen.size(), 2u);
  EXPECT_EQ(texts.seen[1], "TWO edited");
}

// The new script has two statements, so counter 6 is pulled back to 1. An ended script is told by
// its counter being equal to the count. That 2 must become 3 for the three-line text, or "z" would
// still run.
TEST_F(ReloadTest, AShorterScriptGoesOnAtItsLastStatementAndAnEndedOneStaysEnded) {
  files.texts["main.txt"] = "a<KW>\r\nb<KW>\r\nc<KW>\r\nd<KW>\r\n";
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  for (int i = 0; i < 3; ++i) engine.RunScript();  // at statement 6 of 8
  files.texts["main.txt"] = "only<KW>\r\n";
  ASSERT_EQ(engine.ReloadScript(), 1);
  EXPECT_EQ(engine.state.counter, 1);  // the last statement, <KW>
  engine.state.counter = engine.program.Count();  // past the end: the story was over
  files.texts["main.txt"] = "x\r\ny\r\nz\r\n";
  ASSERT_EQ(engine.ReloadScript(), 1);
  EXPECT_EQ(engine.state.counter, engine.program.Count());
}

// A failed reload returns 0 and must leave the four old statements and the counter untouched, so
// that the story can go on from where it stood.
TEST_F(ReloadTest, AScriptThatCannotBeReadKeepsTheProgram) {
  files.texts["main.txt"] = "a<KW>\r\nb<KW>\r\n";
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  engine.RunScript();
  files.texts.clear();
  EXPECT_EQ(engine.ReloadScript(), 0);
  EXPECT_EQ(engine.program.Count(), 4);
  EXPECT_EQ(engine.state.counter, 2);
}

}  // namespace
