/*
 * Checks how script text is cut into statements with their source lines, how labels point into
 * that list, and how click stops are numbered. Tokenize builds the statement and label lists, and
 * the lookups then read them by index or name. The limit tests pin the cut of long statements to
 * the byte, because a two-byte character must never be split.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_program.h"

namespace {

// Lines count from 1. A label is not a statement itself: its index is that of the statement after
// it, counted from 0.
struct TokenizeCase {
  const char* title;
  std::string text;
  std::vector<std::pair<std::string, int>> statements;  // text, line
  std::vector<std::pair<std::string, int>> labels;      // name, index
};

class TokenizeTest : public testing::TestWithParam<TokenizeCase> {};

TEST_P(TokenizeTest, Statements) {
  const TokenizeCase& c = GetParam();
  ScriptProgram program;
  program.Tokenize(c.text);
  std::vector<std::pair<std::string, int>> got;
  for (const ScriptStatement& s : program.Statements()) got.emplace_back(s.text, s.line);
  EXPECT_EQ(got, c.statements) << c.title;
  std::vector<std::pair<std::string, int>> labels;
  for (const ScriptLabel& l : program.Labels()) labels.emplace_back(l.name, l.index);
  EXPECT_EQ(labels, c.labels) << c.title;
}

// A statement carries the line on which it starts, so comments and tags that span lines must still
// advance the count. Equal labels are both listed. In the trail byte case the "]" is the second
// half of a two-byte character, so a search byte by byte would end the label too early.
INSTANTIATE_TEST_SUITE_P(
    Rules, TokenizeTest,
    testing::Values(
        TokenizeCase{"comment after text keeps the space", "abc //note\r\nnext\r\n",
                     {{"abc ", 1}, {"next", 2}}, {}},
        TokenizeCase{"block comment counts its lines", "/* one\r\ntwo\r\n*/x\r\n", {{"x", 3}}, {}},
        TokenizeCase{"label before KW points at it", "[L1]\r\n<KW>\r\n", {{"<KW>", 2}}, {{"L1", 0}}},
        TokenizeCase{"text then tag on one line", "Hello<KW>\r\n", {{"Hello", 1}, {"<KW>", 1}}, {}},
        TokenizeCase{"tag over two lines is one statement at its first line; later lines keep their true numbers",
                     "<SltAdd 0,\r\nL, t>\r\nafter\r\n", {{"<SltAdd 0,\r\nL, t>", 1}, {"after", 3}}, {}},
        TokenizeCase{"parenthesised > stays in the tag", "<If L, (x>3)>\r\n", {{"<If L, (x>3)>", 1}}, {}},
        TokenizeCase{"> without parentheses ends the tag", "<If L, x>3>\r\n", {{"<If L, x>", 1}, {"3>", 1}}, {}},
        TokenizeCase{"speaker in the middle of a line", "前【太郎】後\r\n",
                     {{"前", 1}, {"【太郎】", 1}, {"後", 1}}, {}},
        TokenizeCase{"slash splits text", "a/b\r\n", {{"a", 1}, {"/b", 1}}, {}},
        TokenizeCase{"bare LF line ends", "one\ntwo\n<KW>\n", {{"one", 1}, {"two", 2}, {"<KW>", 3}}, {}},
        TokenizeCase{"unterminated tag and label are dropped", "x\r\n<BgSet a", {{"x", 1}}, {}},
        TokenizeCase{"end marker and duplicate labels", "[A]a\r\n[A]#\r\n",
                     {{"a", 1}, {"#", 2}}, {{"A", 0}, {"A", 1}}},
        TokenizeCase{"a ] trail byte does not end a label", "[\x83\x5d]t\r\n", {{"t", 1}}, {{"\x83\x5d", 0}}},
        TokenizeCase{"empty text", "", {}, {}}));

// 1022 bytes and a two-byte character make 1024, one more than the limit of 1023, so the character
// is left out whole.
TEST(TokenizeLimits, LongStatementIsCutAtACharacter) {
  std::string line(1022, 'a');
  line += "漢字漢字";
  ScriptProgram program;
  program.Tokenize(line + "\r\n");
  ASSERT_EQ(program.Count(), 1);
  EXPECT_EQ(program.Statement(0)->text, std::string(1022, 'a'));
  // A tag longer than a statement loses its ">" (and is then skipped as malformed).
  program.Tokenize("<BgSet " + std::string(2000, 'b') + ">\r\nnext\r\n");
  // Tokenize starts a new list, so the statement of the first call is gone and the count is 2, not
  // 3.
  ASSERT_EQ(program.Count(), 2);
  EXPECT_EQ(program.Statement(0)->text.size(), ScriptProgram::kMaxStatementBytes);
  EXPECT_EQ(program.Statement(1)->text, "next");
}

// Around the limit a tag, a line of text or a speaker keeps every character that still fits,
// also one that comes after a longer one that did not; the lines inside a cut tag still count.
TEST(TokenizeLimits, AStatementAtTheLimitKeepsWhatFits) {
  // With "<" and ">" around it, the 1021-byte run makes exactly 1023 bytes. Where "漢" follows "<"
  // and 1021 bytes it would reach 1024 and is skipped, while the "b" after it still fits as byte
  // 1023.
  const std::string a1020(1020, 'a'), a1021(1021, 'a'), a1022(1022, 'a');
  const struct {
    const char* title;
    std::string text;
    std::string first;
    int nextLine;
  } cases[] = {
      {"exactly the limit", "<" + a1021 + ">\r\nnext", "<" + a1021 + ">", 2},
      {"one byte over", "<" + a1022 + ">\r\nnext", "<" + a1022, 2},
      {"a two-byte character ends it", "<" + a1020 + "漢>\r\nnext", "<" + a1020 + "漢", 2},
      {"a one-byte character after a two-byte one that did not fit", "<" + a1021 + "漢b>\r\nnext",
       "<" + a1021 + "b", 2},
      {"a line end past the cut", "<" + a1022 + "\r\nb>\r\nnext", "<" + a1022, 3},
      {"text", a1022 + "漢b\r\nnext", a1022 + "b", 2},
      {"a speaker", "【" + a1020 + "漢b】\r\nnext", "【" + a1020 + "b", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ScriptProgram program;
    program.Tokenize(c.text);
    ASSERT_EQ(program.Count(), 2);
    EXPECT_EQ(program.Statement(0)->text, c.first);
    EXPECT_EQ(program.Statement(1)->text, "next");
    EXPECT_EQ(program.Statement(1)->line, c.nextLine);
  }
}

// The statements x, y and z have the indexes 0 to 2, and "A" stands before both 0 and 2; the
// search returns the first. Index 3 is one past the end and is refused, as is -1.
TEST(TokenizeLabels, FirstOfEqualNamesWinsAndMissingIsMinusOne) {
  ScriptProgram program;
  program.Tokenize("[A]x\r\ny\r\n[A]z\r\n");
  EXPECT_EQ(program.FindLabel("A"), 0);
  EXPECT_EQ(program.FindLabel("a"), -1);  // case matters
  std::string text;
  int line = 0;
  EXPECT_TRUE(program.GetStatement(2, text, line));
  EXPECT_EQ(text, "z");
  EXPECT_FALSE(program.GetStatement(3, text, line));
  EXPECT_FALSE(program.GetStatement(-1, text, line));
}

// One script and the stop number expected at each of its statements.
struct StopCase {
  const char* script;
  std::vector<int> stops;  // CountStops(0 … n-1)
};

class StopNumberTest : public testing::TestWithParam<StopCase> {};

TEST_P(StopNumberTest, CountsKwAndTheEndMarker) {
  ScriptProgram program;
  program.Tokenize(GetParam().script);
  std::vector<int> got;
  // The count includes the statement asked about, so for "a<KW>b<KW>" the text "b" at index 2
  // still gives 1 and the <KW> behind it gives 2.
  for (int i = 0; i < program.Count(); ++i) got.push_back(program.CountStops(i));
  EXPECT_EQ(got, GetParam().stops);
}

// Only the exact text "<KW>" counts; "<kw>" and "<KW >" do not. A <KW> inside speaker brackets
// belongs to the speaker statement and adds nothing. From the end marker on, the answer is -1 even
// for a later <KW>.
INSTANTIATE_TEST_SUITE_P(
    Stops, StopNumberTest,
    testing::Values(
        StopCase{"a<KW>\r\nb<KW>\r\n", {0, 1, 1, 2}},
        StopCase{"<KW><KW>\r\n", {1, 2}},
        StopCase{"<kw><KW >x\r\n", {0, 0, 0}},         // case and exact form matter
        StopCase{"<KW>\r\n#\r\n<KW>\r\n", {1, -1, -1}},  // from the end marker on: −1
        StopCase{"【<KW>】\r\n<KW>\r\n", {0, 1}}));       // two-byte start never counts

// Position 5 lies behind the two statements and gives the total of 2. A negative position gives 0,
// which differs from the -1 used behind an end marker.
TEST(StopNumbers, PositionsPastTheEndCountTheWholeList) {
  ScriptProgram program;
  program.Tokenize("<KW>\r\n<KW>\r\n");
  EXPECT_EQ(program.CountStops(5), 2);
  EXPECT_EQ(program.CountStops(-1), 0);
}

}  // namespace
