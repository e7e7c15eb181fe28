/*
 * Parses small input scripts and checks the resulting commands, or the error text when a line is
 * refused. Each command line becomes one entry, in script order, with its kind, number or name
 * filled in.
 */
#include <gtest/gtest.h>

#include "platform/headless/input_script.h"
#include "platform/messages.h"

TEST(InputScript, ParsesEveryCommandAndSkipsComments) {
  std::vector<InputCommand> commands;
  std::string error;
  const char* text =
      "# a comment\n"
      "wait 3\nwait-ms 500\nmove 10 20\nclick 1 2 # trailing comment\nrclick 3 4\nwheel up\nwheel down\n"
      "key Return\nkey A\nmenu 40047\nanswer cancel\nshot a.png\nvars v.txt\nquit\n";
  ASSERT_TRUE(ParseInputScript(text, commands, error)) << error;
  // The first line is a comment and gives no entry, so 14 command lines make 14 entries and index
  // 3 is the click.
  ASSERT_EQ(commands.size(), 14u);
  EXPECT_EQ(commands[0].kind, InputCommand::kWait);
  EXPECT_EQ(commands[0].a, 3);
  EXPECT_EQ(commands[3].kind, InputCommand::kClick);
  EXPECT_EQ(commands[5].a, WHEEL_DELTA);
  EXPECT_EQ(commands[6].a, -WHEEL_DELTA);
  EXPECT_EQ(commands[7].a, VK_RETURN);
  EXPECT_EQ(commands[8].a, 'A');
  EXPECT_EQ(commands[10].a, 0);  // cancel
  EXPECT_EQ(commands[11].name, "a.png");
}

TEST(InputScript, RejectsBadLinesWithTheirNumber) {
  const char* bad[] = {"wait x", "click 1", "key Nope", "answer maybe", "shot ../x.png", "jump 3", "wait 1 2"};
  for (const char* line : bad) {
    std::vector<InputCommand> commands;
    std::string error;
    std::string text = std::string("wait 1\n") + line + "\n";
    EXPECT_FALSE(ParseInputScript(text, commands, error)) << line;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}
