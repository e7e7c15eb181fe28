/*
 * Maps a speaker's name to the place of a picture chip and draws that chip. LoadNamePlates hands
 * the file's bytes to Parse, which fills entries_ from the front and counts them in count_;
 * FindNamePlate searches that filled part. DrawNamePlate asks the table for a position and lets
 * CopyRectWithAlpha move the pixels. Until a table is loaded, the lookup finds nothing and the
 * plate's rectangle is just cleared.
 */
#include "text/name_plates.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/surface.h"
#include "resources/archive.h"

namespace {

// Leading decimal number of a field, 0 when it does not start with one.
int LeadingNumber(const uint8_t* p, size_t n) {
  size_t i = 0;
  bool negative = false;
  if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
  long long v = 0;
  while (i < n && p[i] >= '0' && p[i] <= '9') {
    // Growth stops once the limit is reached, so v cannot overflow however long the number is:
    // 99999999999 stops at 9999999999 and is then cut to 2147483647.
    if (v < 0x7FFFFFFF) v = v * 10 + (p[i] - '0');
    ++i;
  }
  if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  return static_cast<int>(negative ? -v : v);
}

}  // namespace

int CNamePlateTable::Parse(const uint8_t* bytes, size_t size) {
  count_ = 0;
  // Parse copies at most 31 name bytes without a terminator and skips absent fields, so it relies
  // on these zeros.
  for (NamePlateEntry& e : entries_) e = NamePlateEntry{};
  if (!bytes) return 1;
  size_t pos = 0;
  while (pos < size && count_ < kMaxEntries) {
    size_t end = pos;
    while (end < size && bytes[end] != '\n') ++end;
    size_t lineEnd = end;
    if (lineEnd > pos && bytes[lineEnd - 1] == '\r') --lineEnd;
    if (lineEnd > pos) {
      size_t c1 = pos;
      while (c1 < lineEnd && bytes[c1] != ',') ++c1;
      NamePlateEntry& e = entries_[count_];
      size_t n = c1 - pos;
      if (n > sizeof e.name - 1) n = sizeof e.name - 1;
      std::memcpy(e.name, bytes + pos, n);
      if (c1 < lineEnd) {
        size_t c2 = c1 + 1;
        while (c2 < lineEnd && bytes[c2] != ',') ++c2;
        e.x = LeadingNumber(bytes + c1 + 1, c2 - c1 - 1);
        if (c2 < lineEnd) e.y = LeadingNumber(bytes + c2 + 1, lineEnd - c2 - 1);
      }
      // A line without commas still counts, with position 0, 0; an empty line takes no entry.
      ++count_;
    }
    pos = end + 1;
  }
  return 1;
}

int CNamePlateTable::LoadNamePlates(CArchive* archive, const char* fileName) {
  // Emptying first means each failure below leaves no entries of an earlier file.
  Parse(nullptr, 0);
  if (!archive || !fileName) return 0;
  uint32_t size = 0;
  if (!archive->GetSize(fileName, size) || size == 0) return 0;
  std::vector<uint8_t> bytes(size);
  if (!archive->Read(fileName, bytes.data(), bytes.size())) return 0;
  return Parse(bytes.data(), bytes.size());
}

bool CNamePlateTable::FindNamePlate(const char* name, int& x, int& y) const {
  if (!name) return false;
  for (int i = 0; i < count_; ++i) {
    if (std::strncmp(entries_[i].name, name, 32) == 0) {
      x = entries_[i].x;
      y = entries_[i].y;
      return true;
    }
  }
  return false;
}

void CopyRectWithAlpha(CDirectDrawSurface* to, int tx, int ty, CDirectDrawSurface* from, int fx, int fy, int w,
                       int h) {
  if (!to || !from || !to->HasPixels() || !from->HasPixels()) return;
  to->Blt(tx, ty, w, h, from, fx, fy, 0);
  if (!to->alpha.Empty() && !from->alpha.Empty()) to->alpha.CopyRect(tx, ty, w, h, from->alpha, fx, fy, 0);
}

void DrawNamePlate(CDirectDrawSurface* target, int x, int y, const char* name, const CNamePlateTable& table,
                   CDirectDrawSurface* chips) {
  if (!target || !target->HasPixels()) return;
  constexpr int w = CNamePlateTable::kWidth, h = CNamePlateTable::kHeight;
  // Cleared before the lookup, so that the previous speaker's plate goes away even when this name
  // has no chip.
  target->FillRect(x, y, w, h, 0, 0, 0);
  if (!target->alpha.Empty()) target->alpha.FillRect(x, y, w, h, 0);
  int cx = 0, cy = 0;
  if (name && name[0] && table.FindNamePlate(name, cx, cy)) CopyRectWithAlpha(target, x, y, chips, cx, cy, w, h);
}
