/*
 * Checks how the debug settings go to and from debugdata/debug.ini under a given directory. The
 * fixture makes a new temporary directory before each test and deletes it afterwards, so no test
 * sees another's file. Reading returns 1 when the file was there and 0 when it had to be written
 * from the defaults. The file has four lines in a fixed order, and each is understood by its place
 * as well as its text.
 */
#include "tools/debug_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/paths.h"

namespace {

class DebugSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/krv-debugini-XXXXXX";
    // The trailing slash matters, because the tests append names to dir directly, as in dir +
    // "開発環境/".
    dir = WithTrailingSlash(mkdtemp(tmpl));
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    (void)system(cmd.c_str());
  }
  std::string IniPath() const { return JoinPath(JoinPath(dir, "debugdata"), "debug.ini"); }
  std::string dir;
};

TEST_F(DebugSettingsTest, MissingFileTakesTheDefaultsAndWritesThem) {
  DebugSettings s;
  // Set away from its default, so the 0 expected below shows that reading stores over what the
  // caller had.
  s.stopPerCommand = 1;
  EXPECT_EQ(ReadDebugSettings(s, dir), 0);
  EXPECT_EQ(s.scriptsFromFiles, 0);
  EXPECT_EQ(s.debugWindowShown, 1);
  EXPECT_EQ(s.stopPerCommand, 0);
  EXPECT_EQ(std::string(s.basePath), dir + "開発環境/");
  std::string text;
  ASSERT_TRUE(ReadWholeFile(IniPath(), text));
  EXPECT_EQ(text, "スクリプト読込み：アーカイブ\r\n" + dir + "開発環境/\r\nデバッグウィンドウ：表示\r\n命令単位KW：オフ\r\n");
  // What was written reads back the same.
  DebugSettings again;
  EXPECT_EQ(ReadDebugSettings(again, dir), 1);
  EXPECT_EQ(again.debugWindowShown, 1);
  EXPECT_EQ(std::string(again.basePath), std::string(s.basePath));
}

TEST_F(DebugSettingsTest, EachLineSelectsItsChoiceAndAnyOtherTextTheOther) {
  struct Case {
    const char* text;
    // A line that is absent counts as other text: with the first line alone the window is hidden
    // (0), although a missing file gives 1.
    int files, shown, stops;
    const char* base;
  } cases[] = {
      {"スクリプト読込み：ファイル\r\n/src/game/\r\nデバッグウィンドウ：非表示\r\n命令単位KW：オン\r\n", 1, 0, 1, "/src/game/"},
      {"スクリプト読込み：ファイル\n/a\nデバッグウィンドウ：表示\n命令単位KW：オフ", 1, 1, 0, "/a"},
      {"ファイル\r\n\r\nyes\r\nオン\r\n", 0, 0, 0, ""},
      {"スクリプト読込み：ファイル\r\n", 1, 0, 0, ""},
  };
  MakeDirectory(JoinPath(dir, "debugdata"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    ASSERT_TRUE(WriteFileAtomically(IniPath(), text.data(), text.size()));
    DebugSettings s;
    EXPECT_EQ(ReadDebugSettings(s, dir), 1);
    EXPECT_EQ(s.scriptsFromFiles, c.files);
    EXPECT_EQ(s.debugWindowShown, c.shown);
    EXPECT_EQ(s.stopPerCommand, c.stops);
    EXPECT_EQ(std::string(s.basePath), c.base);
  }
}

TEST_F(DebugSettingsTest, WritesTheFourLinesOfTheSettings) {
  // debugWindowShown is left as constructed, and is written as 非表示.
  DebugSettings s;
  s.scriptsFromFiles = 1;
  s.stopPerCommand = 1;
  std::snprintf(s.basePath, sizeof s.basePath, "%s", "/work/");
  ASSERT_EQ(WriteDebugSettings(s, dir), 1);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(IniPath(), text));
  EXPECT_EQ(text, "スクリプト読込み：ファイル\r\n/work/\r\nデバッグウィンドウ：非表示\r\n命令単位KW：オン\r\n");
}

}  // namespace
