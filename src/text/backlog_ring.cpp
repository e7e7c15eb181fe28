/*
 * Copies the newly shown part of a message page into a fixed ring of entries and finds entries
 * again by age. PushEntry fills the slot at writeIndex_ completely, typesets it and only then
 * moves the index and the count on. At and SlotOf work backwards from these two numbers, so a
 * position is valid only until the next push or Clear.
 */
#include "text/backlog_ring.h"

#include <algorithm>
#include <cstring>

#include "text/page_text.h"

CBacklogRing::CBacklogRing() : entries_(new BacklogEntry[kCapacity]) {}

void CBacklogRing::PushEntry(const MessagePage& page, int firstCell, const WindowSettings& settings, int window) {
  BacklogEntry& e = entries_[writeIndex_];
  e.page.Clear();
  e.settings = settings;
  e.window = window;

  // The page comes from a saved state as well as from the running window: its counts are
  // trusted no further than its arrays reach.
  const int cells = std::clamp(page.cellCount, 0, MessagePage::kMaxCells);
  // A firstCell past the end is cut to cells, and the entry is then stored with no cells rather
  // than dropped.
  const int first = std::clamp(firstCell, 0, cells);
  for (int i = first; i < cells; ++i) e.page.cells[i - first] = page.cells[i];
  e.page.cellCount = cells - first;

  const int rubies = std::clamp(page.rubyCount, 0, MessagePage::kMaxRubies);
  for (int r = 0; r < rubies; ++r) {
    const RubyRecord& ruby = page.rubies[r];
    if (ruby.firstCell < first || ruby.firstCell >= cells) continue;
    RubyRecord& copy = e.page.rubies[e.page.rubyCount++];
    copy = ruby;
    // Ruby positions count from the entry's own first cell: with first = 40, a ruby over cell 45
    // is stored at 5.
    copy.firstCell = ruby.firstCell - first;
    copy.text[sizeof copy.text - 1] = 0;
  }

  std::memcpy(e.page.speakerName, page.speakerName, sizeof e.page.speakerName);
  e.page.speakerName[sizeof e.page.speakerName - 1] = 0;
  e.page.speakerIndex = page.speakerIndex;
  for (int v = 0; v < MessagePage::kVoiceChannels; ++v) {
    std::memcpy(e.page.voices[v], page.voices[v], sizeof e.page.voices[v]);
    e.page.voices[v][sizeof e.page.voices[v] - 1] = 0;
  }
  e.page.cellsAtLastKW = 0;
  e.settings.faceName[sizeof e.settings.faceName - 1] = 0;
  e.settings.framePicture[sizeof e.settings.framePicture - 1] = 0;

  // The ruby cells are laid out again from the records.
  Typeset(e.page, e.settings);

  writeIndex_ = (writeIndex_ + 1) % kCapacity;
  count_ = std::min(count_ + 1, kCapacity);
  ++serial_;
}

void CBacklogRing::Clear() {
  writeIndex_ = 0;
  count_ = 0;
  ++serial_;
}

int CBacklogRing::SlotOf(int position) const {
  // The sum can be negative, and % keeps the sign. With writeIndex_ 3 and a full ring, position 0
  // gives −97, then 3: the slot the next push overwrites.
  return ((writeIndex_ + position - count_) % kCapacity + kCapacity) % kCapacity;
}

const BacklogEntry* CBacklogRing::At(int position) const {
  if (position < 0 || position >= count_) return nullptr;
  return &entries_[SlotOf(position)];
}
