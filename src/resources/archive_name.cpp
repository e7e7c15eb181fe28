/*
 * Lowers ASCII letters in names, either into a new string or on the fly while comparing.
 */
#include "resources/archive_name.h"

namespace {
inline char LowerByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string LowerArchiveName(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) c = LowerByte(c);
  return lowered;
}

// Lowering never changes a length, so different sizes settle the answer at once.
bool ArchiveNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerByte(a[i]) != LowerByte(b[i])) return false;
  }
  return true;
}
