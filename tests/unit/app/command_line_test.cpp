#include <gtest/gtest.h>

#include <vector>

#include "app/command_line.h"

namespace {
CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "mirasol");
  return ParseCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()));
}
}  // namespace

TEST(CommandLine, DibSwitchIsACaseSensitiveSubstringAnywhere) {
  struct Case { std::vector<const char*> args; bool dib; };
  const Case cases[] = {
      {{"/USEDIB"}, true},
      {{"-USEDIB"}, true},
      {{"--dir", "/x", "x/USEDIBy"}, true},
      {{"/usedib"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    CommandLine cl = Parse(c.args);
    EXPECT_EQ(cl.useDib, c.dib) << cl.text;
  }
}

TEST(CommandLine, OptionsAndErrors) {
  CommandLine cl = Parse({"--headless", "--dir", "g", "--frames", "12", "--pixel-format", "565", "--start", "main.txt"});
  EXPECT_TRUE(cl.error.empty());
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.dir, "g");
  EXPECT_EQ(cl.frames, 12);
  EXPECT_EQ(cl.pixelFormat, 565);
  EXPECT_EQ(cl.startScript, "main.txt");
  EXPECT_FALSE(Parse({"--pixel-format", "24"}).error.empty());
  EXPECT_FALSE(Parse({"--frames", "x"}).error.empty());
  EXPECT_FALSE(Parse({"--dir"}).error.empty());
}

TEST(CommandLine, UnknownArgumentsAreKeptAsideAndIgnored) {
  CommandLine cl = Parse({"--bogus", "--headless", "/usedib", "-x", "--frames", "3"});
  EXPECT_TRUE(cl.error.empty());
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.frames, 3);
  EXPECT_FALSE(cl.useDib);
  EXPECT_EQ(cl.ignored, (std::vector<std::string>{"--bogus", "/usedib", "-x"}));
  CommandLine dib = Parse({"/USEDIB", "-USEDIB"});
  EXPECT_TRUE(dib.ignored.empty());
  EXPECT_TRUE(dib.useDib);
}
