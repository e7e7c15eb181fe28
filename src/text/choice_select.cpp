/*
 * Keeps the selectable areas of a branch and answers which choice the pointer or the keys mean.
 * Text choices are typeset onto the current page by LayoutTextChoices, and the hit tests and
 * StepChoice then read the rectangles it leaves. Picture choices need both LoadMask and
 * RegisterMaskColours before HitMaskChoice can match a mask pixel to a choice number.
 */
#include "text/choice_select.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "state/script_state.h"
#include "text/page_text.h"

void CSelect::Reset() {
  for (ChoiceRect& r : rects) r = ChoiceRect{};
  for (ChoiceColour& c : colours) c = ChoiceColour{};
  count = 0;
  colourCount = 0;
}

int CSelect::LayoutTextChoices(ScriptState& state, const CIconTable* icons, const SystemData* system) {
  MessageWindowGroup& windows = state.windows;
  int window = windows.CurrentIndex();
  MessagePage& page = windows.pages[window];
  const WindowSettings& settings = windows.settings[window];
  page.Clear();
  for (ChoiceRect& r : rects) r = ChoiceRect{};
  count = 0;
  for (int n = 0; n < kTextChoices; ++n) {
    const ChoiceRecord& record = state.textChoices[n];
    // An empty record is not listed, but its slot in rects stays unused, so rectangle n belongs to
    // record n and not to the nth line on the page.
    if (record.text[0] == 0) continue;
    int first = page.cellCount;
    AppendText(page, settings, record.text, icons, system);
    AppendText(page, settings, "\n", icons, system);
    if (record.kind == 0) {
      ChoiceRect r;
      bool any = false;
      // The rectangle is the union of the cells added since first, so a text that wraps over
      // several rows gets one box around them all. Unplaced cells have no real position and would
      // distort it.
      for (int i = first; i < page.cellCount; ++i) {
        const MessageCell& cell = page.cells[i];
        if (page_text::IsLineBreak(cell) || cell.x == page_text::kUnplaced) continue;
        if (!any) {
          r.left = cell.x, r.top = cell.y, r.right = cell.x + cell.width, r.bottom = cell.y + cell.height;
          any = true;
        } else {
          r.left = std::min(r.left, cell.x);
          r.top = std::min(r.top, cell.y);
          r.right = std::max(r.right, cell.x + cell.width);
          r.bottom = std::max(r.bottom, cell.y + cell.height);
        }
      }
      // Short texts still reach column 452, so the area to the right of them reacts too.
      r.right = std::max(r.right, kMinimumRight);
      r.state = record.label[0] != 0 ? 2 : 1;
      if (any) rects[n] = r;
    }
    ++count;
  }
  return count;
}

int CSelect::RegisterMaskColours(const ScriptState& state) {
  for (ChoiceColour& c : colours) c = ChoiceColour{};
  colourCount = 0;
  for (int n = 0; n < ScriptState::kChoices && colourCount < kColours; ++n) {
    const ChoiceRecord& record = state.pictureChoices[n];
    if (record.kind != 1) continue;
    // Entries keep record order and HitMaskChoice stops at the first match, so of two records with
    // the same colour the earlier one wins.
    colours[colourCount++] = ChoiceColour{record.r, record.g, record.b, record.number};
  }
  return colourCount;
}

int CSelect::HitTextChoice(int x, int y) const {
  for (int n = 0; n < kTextChoices; ++n) {
    const ChoiceRect& r = rects[n];
    if (r.state == 2 && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return n;
  }
  return -1;
}

int CSelect::GetChoiceRect(int n, ChoiceRect& out) const {
  if (n < 0 || n >= kTextChoices || rects[n].state != 2) return -1;
  out = rects[n];
  return 0;
}

int CSelect::FirstSelectable() const {
  for (int n = 0; n < kTextChoices; ++n)
    if (rects[n].state == 2) return n;
  return -1;
}

int CSelect::StepChoice(int hovered, int direction) const {
  if (FirstSelectable() < 0) return -1;
  if (hovered < 0 || hovered >= kTextChoices) return rects[0].state == 2 ? 0 : FirstSelectable();
  int n = hovered;
  for (int i = 0; i < kTextChoices; ++i) {
    // Adding kTextChoices keeps the sum from going negative: from 0 upwards, (0 − 1 + 5) % 5 is 4.
    // The fifth step comes back to the hovered choice, which is therefore returned when it is the
    // only selectable one.
    n = (n + direction + kTextChoices) % kTextChoices;
    if (rects[n].state == 2) return n;
  }
  return hovered;
}

int CSelect::HitMaskChoice(int x, int y) const {
  MaskColour p;
  if (!mask_.ColourAt(x, y, p)) return -1;
  for (int i = 0; i < colourCount; ++i) {
    const ChoiceColour& c = colours[i];
    if (p.r == c.r && p.g == c.g && p.b == c.b) return c.number;
  }
  return -1;
}

int CSelect::LoadMask(const char* name, CArchive* pictures) {
  // Strips and hover picture of the mask before are dropped first, so a mask with another name has
  // neither. The result speaks for the mask alone, not for "hit.BMP".
  strips_.clear();
  if (strcasecmp(name, "sel2_mask.bmp") == 0) strips_ = {{221, 260}, {272, 311}};
  else if (strcasecmp(name, "sel3_mask.bmp") == 0) strips_ = {{194, 233}, {246, 285}, {295, 334}};
  hit_.Release();
  if (!strips_.empty()) hit_.Load("hit.BMP", pictures);
  return mask_.Load(name, pictures);
}

int CSelect::StripAt(int y) const {
  for (size_t i = 0; i < strips_.size(); ++i)
    if (y >= strips_[i].top && y <= strips_[i].bottom) return static_cast<int>(i);
  return -1;
}
