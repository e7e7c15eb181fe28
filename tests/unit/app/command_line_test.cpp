/*
 * Feeds argument lists to the command line parser and checks the options it fills in, its error
 * text and the arguments it sets aside. A shared helper puts a program name in front, so the lists
 * hold just what a user would type. The last test compares the help text with the parser by
 * feeding the option names back to it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/command_line.h"

namespace {
// args is a copy, so inserting the program name leaves the caller's list alone. The array has no
// null entry at its end; argc alone bounds it.
CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "mirasol");
  return ParseCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()));
}
}  // namespace

TEST(CommandLine, DibSwitchIsACaseSensitiveSubstringAnywhere) {
  struct Case { std::vector<const char*> args; bool dib; };
  // The third row hides USEDIB inside a longer word after an option that takes a value; the fourth
  // differs in case alone and must not count.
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
  // Three ways to fail: a depth that is a number but not accepted, a frame count that is no
  // number, and an option whose value is missing.
  EXPECT_FALSE(Parse({"--pixel-format", "24"}).error.empty());
  EXPECT_FALSE(Parse({"--frames", "x"}).error.empty());
  EXPECT_FALSE(Parse({"--dir"}).error.empty());
}

TEST(CommandLine, UnknownArgumentsAreKeptAsideAndIgnored) {
  // /usedib has the wrong case, so it lands with the unknown arguments, kept in the order given.
  // The 3 still reaches --frames.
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

TEST(CommandLine, HelpNamesEveryOptionAndEveryInputCommand) {
  const std::string help = CommandLineHelp();
  const char* options[] = {"--dir", "--start", "--pixel-format", "/USEDIB", "--archive-key", "--log", "--headless",
                           "--input", "--dump", "--frames", "--audio-out", "--version", "--help"};
  for (const char* option : options) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
    // Each one the help names is one the parser takes.
    if (std::string(option) != "/USEDIB") {
      // x serves as a value. A plain flag may leave it in ignored, so the first entry is what
      // tells whether the option itself was unknown.
      const std::vector<std::string> ignored = Parse({option, "x"}).ignored;
      EXPECT_TRUE(ignored.empty() || ignored.front() != option) << option;
    }
  }
  const char* commands[] = {"wait N", "wait-ms N", "move X Y", "click X Y", "rclick X Y", "wheel up|down", "key NAME",
                            "pad BUTTON", "pad-hold BUTTON", "pad-release BUTTON", "pad-stick X Y", "menu ID",
                            "answer ok|cancel", "shot NAME.png", "vars NAME.txt", "quit", "dlg-click ID",
                            "dlg-rows ID ROW...", "dlg-tick ID ROW on|off", "dlg-text ID TEXT", "dlg-slider ID N",
                            "dlg-tab N", "dlg-key NAME", "dlg-activate ID ROW", "dlg-colour R G B", "dlg-dump NAME.txt"};
  for (const char* command : commands) EXPECT_NE(help.find(command), std::string::npos) << command;
}
