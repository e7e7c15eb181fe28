// Key=value text: the tables "InstantChange.csv" and "extra_*.csv" and the settings file
// "setting.ini". Lines end at CR (an LF right after a CR belongs to the line end); every space
// and tab is dropped first; "//" starts a comment line; a line is split at its first "=" and
// needs at least one byte after it. The first occurrence of a key wins. Keys compare as bytes.
#pragma once
#include <cstddef>
#include <map>
#include <string>

class CArchive;

class CKeyValueFile {
 public:
  void Clear() { map_.clear(); }
  // From the archive by name, or from disk by that path when archive is null. 1 after parsing,
  // 0 when the file cannot be had (the map is then left as it was).
  int Read(const char* name, CArchive* archive);
  // Adds the pairs of text already in memory; any bytes are accepted. Returns 1.
  int Parse(const void* bytes, size_t length);
  // The value, or empty text when the key is absent. Looking up does not add the key.
  std::string Get(const std::string& key) const;
  bool Has(const std::string& key) const { return map_.count(key) != 0; }
  void Set(const std::string& key, const std::string& value) { map_[key] = value; }
  // Every pair in ascending byte order of the keys as key=value CR LF, written to a temporary
  // file beside path and renamed over it. 1, or 0 when the file cannot be written (the old file
  // is then untouched).
  int Write(const char* path) const;

  const std::map<std::string, std::string>& Map() const { return map_; }

 private:
  std::map<std::string, std::string> map_;
};
