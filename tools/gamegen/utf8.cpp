/*
 * Converts between UTF-8 bytes and UTF-32 code points, and cuts text into lines and lines into
 * fields. The functions share no state and return new values. DecodeUtf8 never fails outright,
 * since malformed input turns into replacement characters.
 */
#include "utf8.h"

std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    // n is the count of continuation bytes after the lead byte, -1 when c cannot lead.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: five bits for n = 1, four for 2, three for 3.
    char32_t cp = n == 0 ? c : (c & (0x3F >> n));
    bool ok = true;
    for (int k = 1; k <= n; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skipping one byte lets the rest be examined again: E3 81 41 gives U+FFFD, U+FFFD, 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += n + 1;
  }
  return out;
}

std::string EncodeUtf8(const std::u32string& s) {
  std::string o;
  for (char32_t c : s) {
    if (c < 0x80) {
      o.push_back(char(c));
    } else if (c < 0x800) {
      o.push_back(char(0xC0 | (c >> 6)));
      o.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // U+3042 becomes E3 81 82.
      o.push_back(char(0xE0 | (c >> 12)));
      o.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      o.push_back(char(0x80 | (c & 0x3F)));
    } else {
      o.push_back(char(0xF0 | (c >> 18)));
      o.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      o.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      o.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return o;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (end == std::string::npos) {
      // Text ending in LF gains no extra empty line, while blank lines inside are kept.
      if (!line.empty()) lines.push_back(line);
      break;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> SplitFields(const std::string& line, char sep) {
  std::vector<std::string> f;
  size_t start = 0;
  while (true) {
    size_t end = line.find(sep, start);
    // An empty line still gives one empty field; "a,,b" gives three.
    f.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return f;
}
