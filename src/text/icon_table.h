// The message icons of "iconlist.csv": a heading line, then one icon per line as
// "unused,name,picture file". Text refers to an icon by writing its name between braces.
#pragma once
#include <cstddef>
#include <cstdint>

class CArchive;

struct IconEntry {
  char name[32] = {};
  char file[32] = {};
};

class CIconTable {
 public:
  static constexpr int kMaxEntries = 255;
  static constexpr const char* kFileName = "iconlist.csv";
  static constexpr const char* kLoadFailed = "アイコンリストの読み込みに失敗しました";

  // Replaces the table with the lines of the file's bytes. 1.
  int Parse(const uint8_t* bytes, size_t size);
  // Reads "iconlist.csv" from the archive. 1, or 0 when it cannot be read (the table is then
  // empty; the caller shows kLoadFailed).
  int Load(CArchive* archive);
  // Index of the first entry whose name equals name exactly, or −1.
  int Find(const char* name, size_t length) const;
  const IconEntry* Entry(int index) const {
    return index >= 0 && index < count_ ? &entries_[index] : nullptr;
  }
  int Count() const { return count_; }

 private:
  IconEntry entries_[kMaxEntries];
  int count_ = 0;
};
