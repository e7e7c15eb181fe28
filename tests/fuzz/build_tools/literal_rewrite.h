// Rewrites C++ source so that a compiler whose execution character set is UTF-8 produces the
// same narrow string and character literals as g++ with -fexec-charset=CP932: every non-ASCII
// character inside a narrow literal becomes the octal escapes of its cp932 bytes. Everything
// else (comments, code, ASCII-only literals, u8/u/U/L literals) is copied unchanged.
#pragma once
#include <string>
#include <string_view>

struct LiteralRewrite {
  bool ok = false;
  std::string text;   // the rewritten source when ok
  std::string error;  // what went wrong otherwise, with the line number
};

LiteralRewrite RewriteCp932Literals(std::string_view source);
