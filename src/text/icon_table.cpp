/*
 * Holds icon rows from comma-separated bytes in a fixed array and looks them up by name. Load
 * empties the table, reads the whole file and hands it to Parse, so a failed read leaves no old
 * rows. Find scans the first count_ entries, the only ones Parse filled.
 */
#include "text/icon_table.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "resources/archive.h"

namespace {

// Cuts the field to size - 1 bytes so the terminating zero still fits: 40 bytes into a 32-byte
// field keep 31.
void CopyField(char* out, size_t size, const uint8_t* from, size_t length) {
  if (length > size - 1) length = size - 1;
  std::memcpy(out, from, length);
  out[length] = 0;
}

}  // namespace

int CIconTable::Parse(const uint8_t* bytes, size_t size) {
  count_ = 0;
  for (IconEntry& e : entries_) e = IconEntry{};
  if (!bytes) return 1;
  size_t pos = 0;
  bool heading = true;
  int line = 0;
  while (pos < size) {
    ++line;
    size_t end = pos;
    while (end < size && bytes[end] != '\n') ++end;
    size_t lineEnd = end;
    if (lineEnd > pos && bytes[lineEnd - 1] == '\r') --lineEnd;
    // Steps over the newline; after a last line without one it lands past size and ends the loop.
    const size_t next = end + 1;
    if (heading) {
      heading = false;
    } else if (lineEnd > pos && count_ >= kMaxEntries) {
      DiagnoseAt(kFileName, line, "row dropped: the table holds at most %d icons", kMaxEntries);
      break;
    } else if (lineEnd > pos) {
      // fields: unused, name, file
      size_t c1 = pos;
      while (c1 < lineEnd && bytes[c1] != ',') ++c1;
      // A row needs one comma to count; without a second one its file stays empty.
      if (c1 < lineEnd) {
        size_t c2 = c1 + 1;
        while (c2 < lineEnd && bytes[c2] != ',') ++c2;
        IconEntry& e = entries_[count_];
        CopyField(e.name, sizeof e.name, bytes + c1 + 1, c2 - c1 - 1);
        if (c2 < lineEnd) {
          size_t c3 = c2 + 1;
          while (c3 < lineEnd && bytes[c3] != ',') ++c3;
          CopyField(e.file, sizeof e.file, bytes + c2 + 1, c3 - c2 - 1);
        }
        ++count_;
      } else {
        DiagnoseAt(kFileName, line, "row dropped: it has no name field");
      }
    }
    pos = next;
  }
  return 1;
}

int CIconTable::Load(CArchive* archive) {
  Parse(nullptr, 0);
  if (!archive) return 0;
  uint32_t size = 0;
  if (!archive->GetSize(kFileName, size) || size == 0) return 0;
  std::vector<uint8_t> bytes(size);
  if (!archive->Read(kFileName, bytes.data(), bytes.size())) return 0;
  return Parse(bytes.data(), bytes.size());
}

int CIconTable::Find(const char* name, size_t length) const {
  if (!name) return -1;
  for (int i = 0; i < count_; ++i) {
    const size_t n = std::strlen(entries_[i].name);
    // Lengths are compared first, so name needs no terminating zero.
    if (n == length && std::memcmp(entries_[i].name, name, n) == 0) return i;
  }
  return -1;
}
