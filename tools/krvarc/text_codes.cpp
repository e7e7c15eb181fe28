#include <algorithm>
#include <string>

#include "krvarc.h"
#include "platform/encoding.h"

// The converter writes '?' for what cp932 cannot hold, so more '?' after than before means a
// character was lost.
bool ToCp932(const std::string& utf8, std::string& out) {
  out = Utf8ToCp932(utf8);
  return std::count(out.begin(), out.end(), '?') == std::count(utf8.begin(), utf8.end(), '?');
}

std::string ToUtf8(const std::string& cp932) { return Cp932ToUtf8(cp932); }
