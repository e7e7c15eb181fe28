#include "resources/archive_cache.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/clock.h"
#include "resources/archive_name.h"

void CArchiveCache::SetLimit(size_t bytes) {
  limit_ = bytes;
  if (limit_ == 0) {
    Clear();
  } else {
    Trim();
  }
}

int CArchiveCache::Find(const char* name) const {
  if (limit_ == 0 || !name) return -1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (ArchiveNamesEqual(entries_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

bool CArchiveCache::CopyOut(int position, void* out) {
  if (position < 0 || static_cast<size_t>(position) >= entries_.size()) return false;
  Entry& entry = entries_[static_cast<size_t>(position)];
  if (entry.size) std::memcpy(out, entry.data.get(), entry.size);
  ++entry.hits;
  Sort();
  Trim();
  return true;
}

void CArchiveCache::Insert(const char* name, const void* data, size_t size) {
  if (limit_ == 0 || !name || Find(name) >= 0) return;
  if (size > limit_) return;
  Entry entry;
  entry.name = name;
  entry.size = size;
  entry.data.reset(new (std::nothrow) uint8_t[size ? size : 1]);
  if (!entry.data) return;
  if (size) std::memcpy(entry.data.get(), data, size);
  entry.insertedAt = TimeGetTime();
  // The new file counts towards the total before trimming, so the eviction makes room for it.
  total_ += size;
  Sort();
  Trim();
  entries_.push_back(std::move(entry));
}

void CArchiveCache::Clear() {
  entries_.clear();
  total_ = 0;
}

// Two passes of one exchange sort: by insertion time, then by hits, each descending. The
// second pass is not stable, so equal hit counts keep the order the first pass left only
// where the exchanges allow; the order produced is part of the eviction rule.
void CArchiveCache::Sort() {
  const size_t n = entries_.size();
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i; j < n; ++j) {
      if (entries_[i].insertedAt < entries_[j].insertedAt) std::swap(entries_[i], entries_[j]);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i; j < n; ++j) {
      if (entries_[i].hits < entries_[j].hits) std::swap(entries_[i], entries_[j]);
    }
  }
}

void CArchiveCache::Trim() {
  while (total_ > limit_ && !entries_.empty()) {
    total_ -= entries_.back().size;
    entries_.pop_back();
  }
}
