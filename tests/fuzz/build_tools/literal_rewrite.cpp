/*
 * Walks C++ source once from front to back and builds the output as it goes: Step takes one token
 * at a time, copies comments, words and numbers as they stand, and hands quotes to Literal or
 * RawLiteral. Those two rewrite a literal only when it is narrow and holds a byte of 0x80 or
 * above, with ConvertRun turning each run of such bytes into octal escapes. The methods share the
 * read position, the output and the error text, and the first error ends the loop in Run. A prefix
 * is already in the output when its literal is handled, so RawLiteral has to take the R back out.
 */
#include "literal_rewrite.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace {

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// R changes how the body is spelled, not how it is encoded, so it counts as narrow.
bool IsNarrowPrefix(std::string_view prefix) { return prefix.empty() || prefix == "R"; }

bool IsEncodingPrefix(std::string_view p) {
  return p.empty() || p == "R" || p == "u8" || p == "u" || p == "U" || p == "L" || p == "u8R" ||
         p == "uR" || p == "UR" || p == "LR";
}

// Converts UTF-8 bytes to cp932 with the same converter g++ uses (the C library's iconv).
bool ToCp932(std::string_view utf8, std::string& out) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(utf8);
  char* src = in.data();
  size_t srcLeft = in.size();
  // A cp932 character takes at most two bytes, so twice the input length leaves enough room for
  // the whole result.
  std::string buffer(in.size() * 2 + 8, '\0');
  char* dst = buffer.data();
  size_t dstLeft = buffer.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || srcLeft != 0) return false;
  out.assign(buffer.data(), static_cast<size_t>(dst - buffer.data()));
  return true;
}

// Writes three digits, the most an octal escape can take, so a digit that follows in the literal
// stays a separate character. あ is 0x82 0xA0 in cp932 and gives \202\240. Escaping every byte also
// covers second bytes such as the 0x5C of 表, which would otherwise read as a backslash.
void AppendOctal(std::string& out, unsigned char byte) {
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\%03o", byte);
  out += escape;
}

class Rewriter {
 public:
  explicit Rewriter(std::string_view s) : s_(s) {}

  LiteralRewrite Run() {
    LiteralRewrite result;
    while (pos_ < s_.size() && error_.empty()) Step();
    if (!error_.empty()) {
      result.error = "line " + std::to_string(line_) + ": " + error_;
      return result;
    }
    result.ok = true;
    result.text = std::move(out_);
    return result;
  }

 private:
  // Gives NUL past the end, so callers can look ahead without a bounds check.
  char At(size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

  // Keeps line_ in step with the text it passes; code that moves pos_ directly has to count line
  // breaks itself.
  void Copy(size_t n) {
    for (size_t i = 0; i < n && pos_ < s_.size(); ++i, ++pos_) {
      if (s_[pos_] == '\n') ++line_;
      out_ += s_[pos_];
    }
  }

  void Step() {
    char c = s_[pos_];
    // Comments are tested before quotes, so that the apostrophe of a word like don't in a comment
    // opens no literal.
    if (c == '/' && At(pos_ + 1) == '/') {
      size_t end = s_.find('\n', pos_);
      Copy((end == std::string_view::npos ? s_.size() : end) - pos_);
    } else if (c == '/' && At(pos_ + 1) == '*') {
      size_t end = s_.find("*/", pos_ + 2);
      if (end == std::string_view::npos) {
        error_ = "unterminated comment";
        return;
      }
      Copy(end + 2 - pos_);
    } else if (c >= '0' && c <= '9') {
      CopyNumber();
    } else if (IsIdentifierChar(c)) {
      // The word is taken whole before the quote is looked at, so the last letter of a macro name
      // such as FOOR is not mistaken for a raw prefix.
      size_t start = pos_;
      while (pos_ < s_.size() && IsIdentifierChar(s_[pos_])) ++pos_;
      std::string_view word = s_.substr(start, pos_ - start);
      out_ += word;
      char next = At(pos_);
      if ((next == '"' || next == '\'') && IsEncodingPrefix(word)) Literal(word);
    } else if (c == '"' || c == '\'') {
      Literal({});
    } else {
      Copy(1);
    }
  }

  // A pp-number, so that the digit separator in 1'000 is not taken for a character literal.
  void CopyNumber() {
    size_t start = pos_;
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      // Keeps 1e+5 in one piece: a sign belongs to the number only directly after e, E, p or P.
      bool exponentSign = (c == '+' || c == '-') && pos_ > start &&
                          (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E' || s_[pos_ - 1] == 'p' ||
                           s_[pos_ - 1] == 'P');
      bool separator = c == '\'' && IsIdentifierChar(At(pos_ + 1));
      if (IsIdentifierChar(c) || c == '.' || exponentSign || separator) {
        ++pos_;
      } else {
        break;
      }
    }
    out_ += s_.substr(start, pos_ - start);
  }

  // pos_ is at the opening quote; the prefix has already been copied.
  void Literal(std::string_view prefix) {
    char quote = s_[pos_];
    bool raw = !prefix.empty() && prefix.back() == 'R' && quote == '"';
    if (raw) {
      RawLiteral(IsNarrowPrefix(prefix));
      return;
    }
    size_t end = pos_ + 1;
    bool ascii = true;
    while (end < s_.size() && s_[end] != quote) {
      if (s_[end] == '\n') {
        error_ = "unterminated literal";
        return;
      }
      if (static_cast<unsigned char>(s_[end]) >= 0x80) ascii = false;
      // A backslash takes the next byte with it, so an escaped quote does not end the literal.
      // This can carry end past the source, which the size check after the loop reports as
      // unterminated.
      end += s_[end] == '\\' ? 2 : 1;
    }
    if (end >= s_.size()) {
      error_ = "unterminated literal";
      return;
    }
    if (ascii || !IsNarrowPrefix(prefix)) {
      Copy(end + 1 - pos_);
      return;
    }
    out_ += quote;
    for (size_t i = pos_ + 1; i < end && error_.empty();) {
      if (s_[i] == '\\') {
        out_ += s_.substr(i, 2);
        i += 2;
      } else if (static_cast<unsigned char>(s_[i]) < 0x80) {
        out_ += s_[i++];
      } else {
        i = ConvertRun(i, end);
      }
    }
    out_ += quote;
    pos_ = end + 1;
  }

  // Converts the run of non-ASCII bytes starting at i (and ending before limit) into escapes.
  size_t ConvertRun(size_t i, size_t limit) {
    size_t runEnd = i;
    while (runEnd < limit && static_cast<unsigned char>(s_[runEnd]) >= 0x80) ++runEnd;
    std::string cp932;
    if (!ToCp932(s_.substr(i, runEnd - i), cp932)) {
      error_ = "a character with no cp932 code in a narrow literal";
      // The error is set and limit returned, so the conversion loops of both callers stop.
      return limit;
    }
    for (char b : cp932) AppendOctal(out_, static_cast<unsigned char>(b));
    return runEnd;
  }

  // R"delim(...)delim": a narrow raw literal with non-ASCII text becomes an ordinary literal.
  void RawLiteral(bool narrow) {
    size_t open = s_.find('(', pos_);
    if (open == std::string_view::npos) {
      error_ = "malformed raw literal";
      return;
    }
    // For R"x(a)b)x" this is )x", so the bracket after a does not end the body.
    std::string closing = ")" + std::string(s_.substr(pos_ + 1, open - pos_ - 1)) + "\"";
    size_t close = s_.find(closing, open + 1);
    if (close == std::string_view::npos) {
      error_ = "unterminated raw literal";
      return;
    }
    std::string_view body = s_.substr(open + 1, close - open - 1);
    bool ascii = true;
    for (char b : body) ascii = ascii && static_cast<unsigned char>(b) < 0x80;
    if (ascii || !narrow) {
      Copy(close + closing.size() - pos_);
      return;
    }
    out_.pop_back();  // the R of the prefix: the literal is no longer raw
    out_ += '"';
    size_t newlines = 0;
    for (size_t i = 0; i < body.size() && error_.empty();) {
      unsigned char b = static_cast<unsigned char>(body[i]);
      if (b >= 0x80) {
        // ConvertRun works with positions in s_, the loop with positions in body, which starts at
        // open + 1.
        i = ConvertRun(open + 1 + i, close) - (open + 1);
        continue;
      }
      if (b == '"' || b == '\\') {
        out_ += '\\';
        out_ += static_cast<char>(b);
      } else if (b == '\n') {
        // A line break in the body becomes an escape here and a real one after the closing quote,
        // so a body of あ, a break and b gives "\202\240\nb" followed by one empty line end.
        out_ += "\\n";
        ++newlines;
      } else if (b < 0x20 || b == 0x7F) {
        AppendOctal(out_, b);
      } else {
        out_ += static_cast<char>(b);
      }
      ++i;
    }
    out_ += '"';
    out_.append(newlines, '\n');  // keep the line numbers of what follows
    line_ += newlines;
    pos_ = close + closing.size();
  }

  std::string_view s_;
  size_t pos_ = 0;
  size_t line_ = 1;
  std::string out_;
  std::string error_;
};

}  // namespace

// The result owns its text, so source has to live only for the duration of this call.
LiteralRewrite RewriteCp932Literals(std::string_view source) { return Rewriter(source).Run(); }
