// One archive file: a header (entry count, compressed flag), an index of 44-byte entries that
// may be scrambled with a key, and the stored contents. Files are read whole by name; names are
// flat and compared after ASCII lowering. The file is opened and closed around every read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "resources/archive_cache.h"

constexpr size_t kArchiveHeaderSize = 8;
constexpr size_t kArchiveEntrySize = 44;
constexpr size_t kArchiveNameField = 32;  // NUL-terminated, at most 31 bytes of name

struct ArchiveEntry {
  char name[kArchiveNameField] = {};
  uint32_t unpackedSize = 0;
  uint32_t storedSize = 0;
  uint32_t offset = 0;
  uint32_t index = 0;     // position in the index
  bool readable = false;  // sizes and offset fit the file
};

// Adds (descramble) or subtracts (scramble) the key bytes over an index, cyclically from the
// first key byte. An empty key leaves the bytes as they are.
void DescrambleArchiveIndex(uint8_t* bytes, size_t size, const std::string& key);
void ScrambleArchiveIndex(uint8_t* bytes, size_t size, const std::string& key);

class CArchive {
 public:
  static constexpr size_t kMaxPath = 259;
  static constexpr size_t kMaxKey = 259;
  static constexpr size_t kMaxLookupName = 255;

  void SetKey(const char* key);
  int Open(const char* path);
  // 1 and the unpacked size, or 0 and size 0 when the name is not found.
  int GetSize(const char* name, uint32_t& size) const;
  // The unpacked size, 0 when the name is not found.
  uint32_t GetSize(const char* name) const;
  // Writes the file's unpackedSize bytes into buffer. 1 on success; 0 when the name is not
  // found, the file cannot be reopened, the read comes up short or the stored data is damaged.
  int Read(const char* name, void* buffer);
  // The same with the buffer's capacity checked first (0 when it is too small).
  int Read(const char* name, void* buffer, size_t capacity);
  // Reads the entry at that position of the index, also one hidden by a later duplicate name;
  // the same results as Read.
  int ReadAt(size_t index, void* buffer, size_t capacity);
  // The entry for a name, or nullptr; entries with storedSize 0 or that do not fit the file are
  // not found.
  const ArchiveEntry* Find(const char* name) const;
  void SetCacheLimit(size_t bytes) { cache_.SetLimit(bytes); }

  bool IsOpen() const { return opened_; }
  bool IsCompressed() const { return compressed_ != 0; }
  uint32_t CompressedFlag() const { return compressed_; }
  uint32_t EntryCount() const { return entryCount_; }
  // Every index entry in index order (duplicates and unreadable entries included).
  const std::vector<ArchiveEntry>& Entries() const { return entries_; }
  const std::string& Path() const { return path_; }
  // The archive's file name without its folder ("Pict.arc"), for messages.
  std::string ShortName() const;
  const std::string& Key() const { return key_; }
  CArchiveCache& Cache() { return cache_; }
  const CArchiveCache& Cache() const { return cache_; }

 private:
  int ReadEntry(const ArchiveEntry& entry, const char* name, uint8_t* buffer, bool cacheable);
  void Reset();

  std::string path_;
  std::string key_;
  uint32_t compressed_ = 0;
  uint32_t entryCount_ = 0;
  bool opened_ = false;
  std::vector<ArchiveEntry> entries_;
  std::map<std::string, size_t> byName_;  // lowered name -> position in entries_
  CArchiveCache cache_;
};
