/*
 * Checks how script text becomes a number and how the arithmetic commands use it. Evaluate takes a
 * text as a variable or else as a leading number; RunArithmeticCommand works on the variable named
 * first and stores the result within that variable's bounds. EvaluateTest loads a new table for
 * each test. Rnd also draws from a shared random state, so the tests that expect exact values set
 * it first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "base/engine_random.h"
#include "script/evaluate.h"
#include "script/variable_table.h"

namespace {

// "wide" and "r" span all 32-bit values, so clamping cannot hide a wrong result. "wide" must stay
// the third row, because a test reaches it by index 2.
const char kTable[] =
    "name,initial,min,max\n"
    "v,3,0,10\n"
    "minus,-1,-100,100\n"
    "wide,0,-2147483648,2147483647\n"
    "數,12,0,100\n"
    "r,0,-2147483648,2147483647\n";

class EvaluateTest : public ::testing::Test {
 protected:
  void SetUp() override { vars.LoadFromText(kTable); }
  int Run(const char* name, std::vector<const char*> args) {
    return RunArithmeticCommand(vars, name, args.data(), static_cast<int>(args.size()));
  }
  VariableTable vars;
};

// A result of 0 counts only when the text begins with the digit 0: "0abc" gives 0, while "-0" and
// "nobody" give -1. "V" does not find "v".
TEST_F(EvaluateTest, TheOneRuleForNumericArguments) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"v", 3},        {"0", 0},        {"007", 7},       {"+3", 3},       {"-5", -5},
      {"12abc", 12},   {"nobody", -1},  {"", -1},         {"0abc", 0},     {"00", 0},
      {"-0", -1},      {"minus", -1},   {"數", 12},       {"日付", -1},    {"V", -1},
      {"2147483647", INT32_MAX},        {"-2147483648", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(Evaluate(vars, c.text), c.value) << c.text;
  // A variable holding -1 reads like its name taken as a number.
  VariableTable numeric;
  numeric.LoadFromText("h\n42,-1,-5,50\n");
  EXPECT_EQ(Evaluate(numeric, "42"), 42);
  numeric.SetValue("42", 7);
  EXPECT_EQ(Evaluate(numeric, "42"), 7);
}

TEST_F(EvaluateTest, ArithmeticCommandsStoreClampedResults) {
  const struct {
    const char* command;
    std::vector<const char*> args;
    int32_t expected;
  } cases[] = {
      {"Mov", {"v", "7"}, 7},     {"Add", {"v", "15"}, 10},  {"Sub", {"v", "5"}, 0},
      {"Mul", {"v", "3"}, 9},     {"Div", {"v", "2"}, 1},    {"Div", {"v", "0"}, 0},
      {"Mod", {"v", "2"}, 1},     {"Mod", {"v", "0"}, 0},    {"Inc", {"v"}, 4},
      {"Dec", {"v"}, 2},          {"mov", {"v", "數"}, 10},  {"ADD", {"v", "v"}, 6},
      {"Mov", {"v"}, 0},          // a missing argument is empty text, -1, then clamped
      {"Mov", {"v", "-3"}, 0},
  };
  for (const auto& c : cases) {
    // Each case starts again from 3: adding 15 makes 18, stored as 10, and subtracting 5 makes -2,
    // stored as 0. Division and remainder by zero store 0.
    vars.SetValue("v", 3);
    EXPECT_EQ(Run(c.command, c.args), 1);
    EXPECT_EQ(vars.GetValue("v"), c.expected) << c.command << " " << (c.args.size() > 1 ? c.args[1] : "");
  }
  EXPECT_EQ(Run("Add", {"nobody", "1"}), 1);  // nothing to change, the command still continues
  // -1 says the command is not an arithmetic one; 1 says it was handled, whether or not a variable
  // changed.
  EXPECT_EQ(Run("Jump", {"v"}), -1);
  EXPECT_TRUE(IsArithmeticCommand("rND"));
  EXPECT_FALSE(IsArithmeticCommand("Movx"));
}

// Results keep their low 32 bits: INT32_MIN * -2 is 2 to the power 32, which leaves 0. INT32_MIN /
// -1 does not fit in 32 bits and is undefined for plain int division in C++, yet must give
// INT32_MIN here. Division truncates toward zero, so -7 / 2 is -3 with remainder -1.
TEST_F(EvaluateTest, ArithmeticWrapsIn32Bits) {
  const struct {
    const char* command;
    int32_t start;
    const char* arg;
    int32_t expected;
  } cases[] = {
      {"Add", INT32_MAX, "1", INT32_MIN},
      {"Sub", INT32_MIN, "1", INT32_MAX},
      {"Inc", INT32_MAX, "", INT32_MIN},
      {"Dec", INT32_MIN, "", INT32_MAX},
      {"Mul", 65536, "65536", 0},
      {"Mul", INT32_MIN, "-2", 0},
      {"Mul", 123456789, "1000", static_cast<int32_t>(static_cast<uint32_t>(123456789u * 1000u))},
      {"Div", INT32_MIN, "-1", INT32_MIN},
      {"Mod", INT32_MIN, "-1", 0},
      {"Div", -7, "2", -3},
      {"Mod", -7, "2", -1},
      {"Mod", 7, "-2", 1},
  };
  for (const auto& c : cases) {
    vars.RestoreValueAt(2, c.start);
    ASSERT_EQ(vars.GetValue("wide"), c.start);
    const char* args[] = {"wide", c.arg};
    RunArithmeticCommand(vars, c.command, args, 2);
    EXPECT_EQ(vars.GetValue("wide"), c.expected) << c.command << " " << c.start << " " << c.arg;
  }
}

// The lower bound can be drawn and the upper cannot, so 1 and 4 give 1 to 3 in either order. One
// draw has 15 bits, so a wider span still yields only the first 32768 values from its low end.
TEST_F(EvaluateTest, RndStaysWithinTheBoundsWhicheverWayRound) {
  const struct {
    const char* a;
    const char* b;
    int32_t low, high;  // inclusive
  } cases[] = {
      {"5", "5", 5, 5}, {"1", "4", 1, 3}, {"4", "1", 1, 3}, {"-3", "3", -3, 2},
      {"-2147483648", "2147483647", INT32_MIN, INT32_MIN + 32767},
      {"0", "100000", 0, 32767},
  };
  for (const auto& c : cases) {
    std::set<int32_t> seen;
    for (int i = 0; i < 400; ++i) {
      Run("Rnd", {"r", c.a, c.b});
      int32_t got = vars.GetValue("r");
      ASSERT_GE(got, c.low) << c.a << " " << c.b;
      ASSERT_LE(got, c.high) << c.a << " " << c.b;
      seen.insert(got);
    }
    // Only narrow ranges are checked for completeness; 400 draws are ample to meet each of at most
    // six values.
    if (c.high - c.low < 10) {
      EXPECT_EQ(seen.size(), static_cast<size_t>(c.high - c.low + 1)) << c.a << " " << c.b;
    }
  }
}

TEST(EngineRandom, SequenceFromStateOneAndTheExtraDrawWhenReversed) {
  // The first step gives 214013 + 2531011 = 2745024, and shifting that right by 16 leaves 41.
  SetEngineRandomState(1);
  // s = s * 214013 + 2531011 from s = 1, value (s >> 16) & 0x7FFF.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int e : expected) EXPECT_EQ(EngineRandom(), e);

  VariableTable vars;
  vars.LoadFromText("h\nr,0,0,100\n");
  const char* forward[] = {"r", "0", "100"};
  const char* reverse[] = {"r", "100", "0"};
  SetEngineRandomState(1);
  RunArithmeticCommand(vars, "Rnd", forward, 3);
  EXPECT_EQ(vars.GetValue("r"), 41);
  SetEngineRandomState(1);
  RunArithmeticCommand(vars, "Rnd", reverse, 3);
  EXPECT_EQ(vars.GetValue("r"), 18467 % 100);  // the first value is drawn and dropped
  SetEngineRandomState(1);
  const char* same[] = {"r", "7", "7"};
  RunArithmeticCommand(vars, "Rnd", same, 3);
  EXPECT_EQ(EngineRandomState(), 1u);  // equal bounds draw nothing
}

}  // namespace
