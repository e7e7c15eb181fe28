/*
 * Loads scripts from a real folder and from memory, and checks which names are refused and what a
 * refused load leaves behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/log.h"
#include "platform/paths.h"
#include "script/script_engine.h"
#include "resources/script_files.h"

namespace {

TEST(LooseScriptFiles, ReadFromTheFolderOnlyAndKeepNoStops) {
  // A writable array, because mkdtemp replaces the trailing X characters in place.
  char pattern[] = "/tmp/krv_loose_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  ASSERT_TRUE(MakeDirectory(dir + "/script"));
  const std::string text = "a<KW>\r\n";
  ASSERT_TRUE(WriteFileAtomically(dir + "/script/main.txt", text.data(), text.size()));
  ASSERT_TRUE(WriteFileAtomically(dir + "/outside.txt", text.data(), text.size()));
  CFolderScriptFiles files(dir + "/script");
  std::string out;
  EXPECT_EQ(files.ReadFile("main.txt", out), IScriptFiles::kRead);
  EXPECT_EQ(out, text);
  // Names that climb out of the folder, name the folder itself or are empty must not be read.
  // outside.txt really exists, so it is not refused for being missing.
  for (const char* name : {"../outside.txt", "..", "sub/main.txt", "..\\outside.txt", ""})
    EXPECT_NE(files.ReadFile(name, out), IScriptFiles::kRead) << name;

  ScriptEngine engine;
  engine.SetScriptFiles(&files);
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  EXPECT_EQ(engine.RunScript(), 2);
  EXPECT_EQ(engine.currentStop, 0);  // loose files keep no read flags
  // Empties the last log line, so the message checked below can only come from the failed load.
  g_log.Write("");
  EXPECT_EQ(engine.LoadScript("none.txt"), 0);
  EXPECT_STREQ(g_log.GetLast(), "スクリプトファイルが読み込めませんでした");
  EXPECT_STREQ(engine.state.fileName, "main.txt");
}

// The file is present under its full 44-character name, so the load fails because of the length
// alone and the state keeps no shortened name.
TEST(ScriptNames, ANameThatDoesNotFitItsFieldIsNotLoaded) {
  CMemoryScriptFiles files;
  const std::string longName = std::string(40, 'n') + ".txt";
  files.Add(longName, "x\r\n");
  ScriptEngine engine;
  engine.SetScriptFiles(&files);
  EXPECT_EQ(engine.LoadScript(longName.c_str()), 0);
  EXPECT_EQ(engine.state.fileName[0], '\0');
}

}  // namespace
