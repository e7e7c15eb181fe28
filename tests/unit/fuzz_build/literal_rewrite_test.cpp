// The fuzz build's literal rewriter must give clang exactly the literal bytes g++ makes with
// -fexec-charset=CP932. This file is compiled by g++ with that charset, so each expected literal
// below is g++'s own answer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "literal_rewrite.h"

namespace {

// The source texts are u8 literals: they stay UTF-8, as source files are.
std::string_view Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

std::string Octal(std::string_view bytes) {
  std::string out;
  char e[5];
  for (char b : bytes) {
    std::snprintf(e, sizeof e, "\\%03o", static_cast<unsigned char>(b));
    out += e;
  }
  return out;
}

struct Case {
  const char* name;
  const char8_t* source;  // UTF-8 source text
  std::string expected;  // the rewritten text
};

TEST(LiteralRewrite, NarrowLiteralsGetTheBytesGccGivesThem) {
  const Case cases[] = {
      {"plain", u8R"(f("日本語");)", "f(\"" + Octal("日本語") + "\");"},
      {"mixed", u8R"(s = "a日b";)", "s = \"a" + Octal("日") + "b\";"},
      {"after escapes", u8R"("\x41日\"ア\n")", "\"\\x41" + Octal("日") + "\\\"" + Octal("ア") + "\\n\""},
      {"half-width kana and symbols", u8R"("ｶｰｿﾙ～－【】")", "\"" + Octal("ｶｰｿﾙ～－【】") + "\""},
      {"character literal", u8R"(c = 'あ';)", "c = '" + Octal("あ") + "';"},
      {"raw literal", u8"R\"x(「\"\\\n」)x\"", "\"" + Octal("「") + "\\\"\\\\\\n" + Octal("」") + "\"\n"},
      {"suffix kept", u8R"(v = "名"sv;)", "v = \"" + Octal("名") + "\"sv;"},
  };
  for (const Case& c : cases) {
    LiteralRewrite r = RewriteCp932Literals(Utf8(c.source));
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(r.text, c.expected) << c.name;
  }
}

TEST(LiteralRewrite, LeavesEverythingElseAsItIs) {
  const char8_t* unchanged[] = {
      u8R"(// 日本語 "in a comment")",
      u8R"(/* 日本 'x' */ int a;)",
      u8R"(auto s = u8"日本"; auto w = L"日"; auto u = U"日"; auto v = u"日";)",
      u8R"~(auto r = u8R"(日)";)~",
      u8R"(int n = 1'000'000; const char* s = "ascii only \" still";)",
      u8R"(#include "platform/clock.h")",
  };
  for (const char8_t* source : unchanged) {
    LiteralRewrite r = RewriteCp932Literals(Utf8(source));
    ASSERT_TRUE(r.ok) << Utf8(source) << ": " << r.error;
    EXPECT_EQ(r.text, Utf8(source));
  }
  // A digit separator before a literal does not open a character literal.
  LiteralRewrite r = RewriteCp932Literals(Utf8(u8R"(x(1'0, "日");)"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.text, "x(1'0, \"" + Octal("日") + "\");");
}

TEST(LiteralRewrite, RefusesWhatGccWouldRefuse) {
  for (const char8_t* source : {u8R"(f("😀");)", u8"f(\"open", u8"/* never closed"}) {
    LiteralRewrite r = RewriteCp932Literals(Utf8(source));
    EXPECT_FALSE(r.ok) << Utf8(source);
    EXPECT_NE(r.error.find("line 1"), std::string::npos) << r.error;
  }
}

}  // namespace
