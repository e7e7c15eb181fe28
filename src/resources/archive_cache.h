// The decode cache of a compressed archive: private copies of decompressed files, ordered so
// that the most-hit entries come first, trimmed from the end to stay within a byte limit.
// A limit of 0 switches it off: lookups find nothing and inserts store nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchiveCache {
 public:
  static constexpr size_t kDefaultLimit = 20000000;

  struct Entry {
    std::string name;  // as it was requested
    size_t size = 0;
    uint32_t hits = 0;
    std::unique_ptr<uint8_t[]> data;
    uint32_t insertedAt = 0;  // multimedia clock, ms
  };

  void SetLimit(size_t bytes);
  size_t Limit() const { return limit_; }
  size_t Total() const { return total_; }
  size_t Count() const { return entries_.size(); }
  const Entry& At(size_t i) const { return entries_[i]; }

  // Position of the entry with that name (ASCII case ignored), or -1.
  int Find(const char* name) const;
  // Copies the entry's data to out (which holds at least its size), counts the hit, then sorts
  // and trims. False for an invalid position.
  bool CopyOut(int position, void* out);
  // Stores a copy unless the name is cached already. A file larger than the whole limit is not
  // cached, and then nothing is evicted for it.
  void Insert(const char* name, const void* data, size_t size);
  void Clear();

 private:
  void Sort();
  void Trim();

  size_t limit_ = kDefaultLimit;
  size_t total_ = 0;
  std::vector<Entry> entries_;
};
