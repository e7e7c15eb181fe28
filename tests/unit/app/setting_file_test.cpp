/*
 * Checks how the movie skipping setting is read from sys/setting.ini. LoadSettingFile works below
 * app.dataDirectory, so SetUp points that at a temporary folder first.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "app/game_app.h"
#include "platform/paths.h"

namespace {

class SettingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/krv-setting-XXXXXX";
    dir = mkdtemp(tmpl);
    app.dataDirectory = WithTrailingSlash(dir);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    (void)system(cmd.c_str());
  }
  void WriteSetting(const std::string& text) {
    MakeDirectory(JoinPath(dir, "sys"));
    ASSERT_TRUE(WriteFileAtomically(JoinPath(dir, "sys/setting.ini"), text.data(), text.size()));
  }
  std::string dir;
  CGameApp app{CommandLine{}};
};

}  // namespace

TEST_F(SettingFileTest, MissingFileIsCreatedWithOff) {
  // Starts at 1, so the 0 below must come from the load.
  app.movieSkip = 1;
  app.LoadSettingFile();
  EXPECT_EQ(app.movieSkip, 0);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(JoinPath(dir, "sys/setting.ini"), text));
  EXPECT_EQ(text, "ムービーの読み飛ばし=OFF\r\n");
}

TEST_F(SettingFileTest, ValuesBeginningWithOnSkipMovies) {
  struct Case { const char* text; int movieSkip; };
  // Capital ON at the start of the value is enough, whatever follows it. The last row has ON under
  // another key.
  const Case cases[] = {
      {"ムービーの読み飛ばし=ON\r\n", 1},
      {"ムービーの読み飛ばし=ONにする\r\n", 1},
      {"ムービーの読み飛ばし=OFF\r\n", 0},
      {"ムービーの読み飛ばし=on\r\n", 0},
      {"ほか=ON\r\n", 0},
  };
  for (const Case& c : cases) {
    WriteSetting(c.text);
    // Neither expected result, so a row cannot pass on what the row before it left.
    app.movieSkip = -1;
    app.LoadSettingFile();
    EXPECT_EQ(app.movieSkip, c.movieSkip) << c.text;
  }
}
