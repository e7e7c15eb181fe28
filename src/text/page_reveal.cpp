/*
 * Uncovers a finished page cell by cell by copying rectangles from a hidden surface to a visible
 * one. Start fixes the cell count, the first waiting cell and the range of ruby cells over each
 * base cell; Step then uncovers at most one cell per call unless the speed is 0, and Finish
 * uncovers the rest. Start must run again when the page's cells change, because the ruby ranges
 * and count_ are not refreshed later.
 */
#include "text/page_reveal.h"

#include <algorithm>
#include <cstring>

#include "graphics/surface.h"
#include "platform/encoding.h"
#include "text/page_text.h"

void CopyWithAlpha(CDirectDrawSurface* to, CDirectDrawSurface* from, int x, int y, int w, int h) {
  if (!to || !from || !to->HasPixels() || !from->HasPixels()) return;
  // Clip to both surfaces (they share coordinates).
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min({x + w, to->Width(), from->Width()});
  int y1 = std::min({y + h, to->Height(), from->Height()});
  if (x1 <= x0 || y1 <= y0) return;
  to->Blt(x0, y0, x1 - x0, y1 - y0, from, x0, y0, 0);
  if (!to->alpha.Empty() && !from->alpha.Empty())
    to->alpha.CopyRect(x0, y0, x1 - x0, y1 - y0, from->alpha, x0, y0, 0);
}

void CPageReveal::Start(const MessagePage& page, int firstCell, int speedMs, uint32_t now) {
  count_ = std::clamp(page.cellCount, 0, MessagePage::kMaxCells);
  next_ = std::clamp(firstCell, 0, count_);
  first_ = true;
  speed_ = speedMs < 0 ? 0 : speedMs;
  lastStart_ = now;
  // Which ruby cells belong to which base cell, in the order typesetting laid them out.
  rubyFirst_.assign(static_cast<size_t>(count_), -1);
  rubyCount_.assign(static_cast<size_t>(count_), 0);
  int rubyCell = 0;
  const int records = std::clamp(page.rubyCount, 0, MessagePage::kMaxRubies);
  for (int i = 0; i < count_; ++i) {
    // Typesetting lays no ruby over unplaced cells, so counting past here would assign ruby cells
    // that do not exist.
    if (page.cells[i].x == page_text::kUnplaced) break;
    for (int r = 0; r < records; ++r) {
      if (page.rubies[r].firstCell != i) continue;
      const char* t = page.rubies[r].text;
      const size_t n = strnlen(t, sizeof page.rubies[r].text);
      int k = 0;
      // Counts characters, not bytes, since each character has one ruby cell: two double-byte
      // characters and one single-byte one make k = 3 from five bytes.
      for (size_t at = 0; at < n; at += IsCp932LeadByte(static_cast<unsigned char>(t[at])) && at + 1 < n ? 2 : 1) ++k;
      if (rubyFirst_[i] < 0) rubyFirst_[i] = rubyCell;
      // Several records on one base cell add up to one unbroken range.
      rubyCount_[i] += k;
      rubyCell += k;
    }
  }
}

void CPageReveal::Reveal(const MessagePage& page, int i, CDirectDrawSurface* hidden, CDirectDrawSurface* visible) {
  const MessageCell& c = page.cells[i];
  if (c.x != page_text::kUnplaced) CopyWithAlpha(visible, hidden, c.x, c.y, c.width + 2, c.height + 2);
  const int first = rubyFirst_[i];
  for (int r = 0; first >= 0 && r < rubyCount_[i]; ++r) {
    // Ruby cells beyond the array were dropped in layout, while rubyCount_ still counts them.
    if (first + r >= std::min(page.rubyCellCount, MessagePage::kMaxRubyCells)) break;
    const MessageCell& rc = page.rubyCells[first + r];
    CopyWithAlpha(visible, hidden, rc.x, rc.y, rc.width + 2, rc.height + 2);
  }
}

int CPageReveal::Step(const MessagePage& page, CDirectDrawSurface* hidden, CDirectDrawSurface* visible, uint32_t now) {
  if (speed_ == 0) return Finish(page, hidden, visible);
  // A started cell is drawn in the frame it starts in, so it finishes at once; the first
  // waiting cell starts at the first step.
  if (next_ < count_ && (first_ || static_cast<uint32_t>(now - lastStart_) > static_cast<uint32_t>(speed_))) {
    Reveal(page, next_++, hidden, visible);
    // Timed from now and not from the due time, so a late frame does not make the following cells
    // hurry to catch up. The unsigned difference above also holds when the clock wraps: from
    // 0xFFFFFFF0 to 0x10 is 32.
    lastStart_ = now;
    first_ = false;
  }
  return Done() ? 1 : 0;
}

int CPageReveal::Finish(const MessagePage& page, CDirectDrawSurface* hidden, CDirectDrawSurface* visible) {
  for (; next_ < count_; ++next_) Reveal(page, next_, hidden, visible);
  return 1;
}
