// The text already shown, kept for the backlog: every click wait and every text choice stores
// the cells added since the previous one as an entry in a ring of 100; the oldest entry gives
// way to the newest. Each entry is typeset again with the settings of its own window, so that
// later changes of the window (size, origin) do not move text already stored.
#pragma once
#include <cstdint>
#include <memory>

#include "state/message_window_group.h"
#include "text/message_window.h"

struct BacklogEntry {
  MessagePage page;         // only the entry's own cells, ruby and voices
  WindowSettings settings;  // of the window at the time the entry was stored
  int window = 0;
};

class CBacklogRing : public IBacklogSink {
 public:
  static constexpr int kCapacity = 100;

  CBacklogRing();

  // The cells of page from firstCell on (with the ruby over them, the speaker and the voices
  // recorded on the page) become the newest entry.
  void PushEntry(const MessagePage& page, int firstCell, const WindowSettings& settings, int window) override;
  void Clear();

  int Count() const { return count_; }
  // Changes whenever an entry is stored or the ring is emptied.
  uint32_t Serial() const { return serial_; }
  int WriteIndex() const { return writeIndex_; }
  // Ring slot of a position counted from the oldest entry (0) to the newest (Count() − 1).
  int SlotOf(int position) const;
  // The entry at a position; null outside 0 … Count() − 1.
  const BacklogEntry* At(int position) const;
  const BacklogEntry& Slot(int slot) const { return entries_[slot]; }

 private:
  std::unique_ptr<BacklogEntry[]> entries_;
  int writeIndex_ = 0;
  int count_ = 0;
  uint32_t serial_ = 0;
};
