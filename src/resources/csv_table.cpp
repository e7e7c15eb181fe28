/*
 * Loads a table file whole into the caller's vector and supplies the pieces that take its text
 * apart. SplitTableLines and SplitTableFields return views into the text they are given and copy
 * nothing, so that text must outlive the views and stay unchanged. ReadLeadingInt and
 * HasLeadingInt both rest on NumberStart and so agree on what counts as a number.
 */
#include "resources/csv_table.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/encoding.h"
#include "platform/host.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "resources/archive.h"

namespace {

void ShowTableError(const char* name, const char* reason) {
  std::string text = std::string(name) + reason;
  if (IHost* host = GetHost()) host->MessageBox(text.c_str(), "ERROR", MB_OK);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Position of the first digit and the sign, or npos when no number starts the text.
size_t NumberStart(std::string_view text, bool& negative) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i < text.size() && text[i] >= '0' && text[i] <= '9') return i;
  return std::string_view::npos;
}

}  // namespace

int LoadTable(const char* name, CArchive* archive, const std::string& looseFolder, std::vector<uint8_t>& out) {
  out.clear();
  if (!name) return 0;
  // A loose folder replaces the archive entirely: a file missing there is an error, and the
  // archive is not tried.
  if (!looseFolder.empty()) {
    std::string text;
    if (!ReadWholeFile(JoinPath(JoinPath(looseFolder, "csv"), name), text)) {
      ShowTableError(name, "が読み込めませんでした。");
      return 0;
    }
    out.assign(text.begin(), text.end());
    return 1;
  }
  uint32_t size = 0;
  if (!archive || !archive->GetSize(name, size)) {
    ShowTableError(name, "のサイズ取得が出来ませんでした。");
    return 0;
  }
  try {
    out.resize(size);
  } catch (const std::bad_alloc&) {
    ShowTableError(name, "の領域確保が出来ませんでした。");
    return 0;
  }
  if (!archive->Read(name, out.data(), out.size())) {
    // The buffer already has its full size here, so it is emptied to keep a failed load from
    // looking like data.
    out.clear();
    ShowTableError(name, "が読み込めませんでした。");
    return 0;
  }
  return 1;
}

std::vector<std::string_view> SplitTableLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    // For a last line without LF this makes start size + 1 below, which ends the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // The first character is tested before the trailing CR is cut, so a lone CR is skipped and no
    // pushed line is empty.
    if (!line.empty() && line[0] != '\r') {
      if (line.back() == '\r') line.remove_suffix(1);
      lines.push_back(line);
    }
    start = end + 1;
  }
  return lines;
}

std::vector<std::string_view> SplitTableFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      // The rest after the last comma is a field even when empty: "a," gives two fields and an
      // empty line gives one.
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

int32_t ReadLeadingInt(std::string_view text) {
  bool negative = false;
  size_t i = NumberStart(text, negative);
  if (i == std::string_view::npos) return 0;
  // Accumulate as a negative number so that INT_MIN itself fits.
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 - (text[i] - '0');
    // Leaving at the first value below INT32_MIN also keeps the 64-bit sum from overflowing on a
    // long run of digits.
    if (value < INT32_MIN) return negative ? INT32_MIN : INT32_MAX;
  }
  if (negative) return static_cast<int32_t>(value);
  // An unsigned 2147483648 accumulates to exactly INT32_MIN and passes the test in the loop, so it
  // is capped here.
  return value < -int64_t{INT32_MAX} ? INT32_MAX : static_cast<int32_t>(-value);
}

bool HasLeadingInt(std::string_view text) {
  bool negative = false;
  return NumberStart(text, negative) != std::string_view::npos;
}

void CopyTableField(char* out, size_t capacity, std::string_view text) {
  if (!out || capacity == 0) return;
  size_t n = 0;
  // Cut at a character boundary, so that no half of a double-byte character is left behind.
  while (n < text.size()) {
    size_t len = IsCp932LeadByte(static_cast<unsigned char>(text[n])) && n + 1 < text.size() ? 2 : 1;
    // With capacity 4, a first double-byte character fits (2 <= 3) and a second does not (4 > 3),
    // so n stays 2.
    if (n + len > capacity - 1) break;
    n += len;
  }
  if (n) std::memcpy(out, text.data(), n);
  // n is at most capacity - 1, so at least one zero is written.
  std::memset(out + n, 0, capacity - n);
}
