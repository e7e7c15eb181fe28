/*
 * Checks how one tag or speaker is split into a name and arguments, and how a name is then looked
 * up in the command table. ParseTag fills a ParsedCommand and returns 0, or 21 for a tag that is
 * never closed. ParseSpeaker returns 19 and stores the speaker as the single argument of a fixed
 * command name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/parsed_command.h"
#include "script/script_commands.h"

namespace {

struct ParseCase {
  std::string tag;
  int result;
  std::string name;
  std::vector<std::string> arguments;
};

class ParseTagTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTagTest, NameAndArguments) {
  const ParseCase& c = GetParam();
  ParsedCommand command;
  EXPECT_EQ(ParseTag(c.tag, command), c.result) << c.tag;
  // After a failed parse only the code is checked, so callers should not count on the name or
  // arguments.
  if (c.result != 0) return;
  EXPECT_EQ(std::string(command.name), c.name);
  std::vector<std::string> args;
  for (int i = 0; i < command.argumentCount; ++i) args.emplace_back(command.arguments[i]);
  EXPECT_EQ(args, c.arguments) << c.tag;
  // Slots past the count must read as empty strings, so looking at an argument that was not given
  // yields no leftover text.
  for (int i = command.argumentCount; i < ParsedCommand::kMaxArguments; ++i)
    EXPECT_EQ(command.arguments[i][0], '\0');
}

// Parentheses that open an argument are dropped and shield ">" but not commas, so "(a,b)" gives
// two arguments. Those after other text stay, as in "f(y)". Empty arguments count, except after a
// final comma.
INSTANTIATE_TEST_SUITE_P(
    Tags, ParseTagTest,
    testing::Values(
        ParseCase{"<KW>", 0, "KW", {}},
        ParseCase{"<BgSet bg01.bmp>", 0, "BgSet", {"bg01.bmp"}},
        ParseCase{"<BgSet a , b >", 0, "BgSet", {"a", "b"}},
        ParseCase{"<If L, (x>3)>", 0, "If", {"L", "x>3"}},
        ParseCase{"<If L, x>", 0, "If", {"L", "x"}},
        ParseCase{"<If L,(a>=1),&,(b<2)>", 0, "If", {"L", "a>=1", "&", "b<2"}},
        ParseCase{"<X (a b)c,d>", 0, "X", {"abc", "d"}},
        ParseCase{"<X (a,b)>", 0, "X", {"a", "b"}},
        ParseCase{"<X ,a,,b>", 0, "X", {"", "a", "", "b"}},
        ParseCase{"<X a,>", 0, "X", {"a"}},
        ParseCase{"<X >", 0, "X", {}},
        ParseCase{"<SltAdd 0,\r\nL, t>", 0, "SltAdd", {"0", "L", "t"}},
        ParseCase{"<X f(y)>", 0, "X", {"f(y)"}},
        ParseCase{"<X 全角　空白>", 0, "X", {"全角　空白"}},  // a full-width space stays
        ParseCase{"<KW", 21, "", {}},
        ParseCase{"<BgSet a", 21, "", {}},
        ParseCase{"<If L, (x>3>", 21, "", {}}));

// The tag carries 71 arguments, the run of "a" and then 0 to 69. Only 64 are kept, so argument 63
// holds "62".
TEST(ParseTagLimits, ArgumentsAndNamesAreCutNeverOverrun) {
  std::string tag = "<" + std::string(300, 'N') + " " + std::string(300, 'a');
  for (int i = 0; i < 70; ++i) tag += "," + std::to_string(i);
  tag += ">";
  ParsedCommand command;
  ASSERT_EQ(ParseTag(tag, command), 0);
  EXPECT_EQ(std::string(command.name), std::string(259, 'N'));
  EXPECT_EQ(command.argumentCount, 64);
  EXPECT_EQ(std::string(command.arguments[0]), std::string(259, 'a'));
  EXPECT_EQ(std::string(command.arguments[63]), "62");
}

TEST(ParseSpeaker, NameBetweenTheBrackets) {
  ParsedCommand command;
  EXPECT_EQ(ParseSpeaker("【太郎】", command), 19);
  EXPECT_EQ(std::string(command.name), "名前");
  EXPECT_EQ(command.argumentCount, 1);
  EXPECT_EQ(std::string(command.arguments[0]), "太郎");
  EXPECT_EQ(ParseSpeaker("「太郎」", command), 0);
}

TEST(CommandTable, NamesIgnoreCaseAndUnknownIsNull) {
  ASSERT_NE(FindScriptCommand("bgset"), nullptr);
  EXPECT_EQ(FindScriptCommand("BGSET")->id, ScriptCommandId::kBgSet);
  EXPECT_EQ(FindScriptCommand("/winfontcolor")->id, ScriptCommandId::kWinFontColorReset);
  EXPECT_EQ(FindScriptCommand("NoSuchCommand"), nullptr);
}

}  // namespace
