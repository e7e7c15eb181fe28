// The read flags ("sys/kidoku.dat"): for every click wait of every script, whether the player
// has read it. The file is an entry count, one scrambled 32-byte name per script-archive
// entry, the start of each script's flags, one byte per click wait and 100000 spare bytes;
// it is kept whole in memory and every flag access is checked against it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class IScriptFiles;

class CReadFlags {
 public:
  static constexpr size_t kNameSize = 32;
  static constexpr size_t kSpare = 100000;

  // Reads the file of the data directory; a missing file, or one whose counts, starts and
  // size cannot belong together, is rebuilt from the script files. 1, or 0 on failure.
  int LoadReadFlags(const std::string& dataDirectory, IScriptFiles& scripts);
  // One entry per script file, one flag per "<KW>" tag; writes the file. 1, or 0.
  int BuildReadFlags(const std::string& dataDirectory, IScriptFiles& scripts);
  // Writes the buffer (names scrambled) through a temporary file. 1, or 0.
  int SaveReadFlags(const std::string& dataDirectory) const;
  // The entry whose name equals name without regard to ASCII case; −1 (with a message) when
  // there is none.
  int FindScript(const char* name) const;
  // 0 or 1. Stops outside the buffer read as unread.
  int GetReadFlag(int entry, int stop) const;
  // Stops outside the buffer are not written.
  void SetReadFlag(int entry, int stop, int value);

  bool Loaded() const { return loaded_; }
  int EntryCount() const { return count_; }
  // The stored bytes as they would be written (names scrambled).
  std::vector<uint8_t> FileImage() const;
  static std::string FilePath(const std::string& dataDirectory);
  // Takes a file image (names scrambled) when its counts, starts and size belong together;
  // false leaves the flags as they were.
  bool Adopt(std::vector<uint8_t> bytes);

 private:
  long FlagOffset(int entry, int stop) const;  // −1 when outside the buffer
  std::string StoredName(int entry) const;

  std::vector<uint8_t> buffer_;  // names unscrambled
  int count_ = 0;
  bool loaded_ = false;
};

// Number of "<KW>" tags in a script text ("<", then the name up to the next ">").
int CountClickWaitTags(const std::string& text);

// Adds (or with decode, subtracts) the name key cyclically over the name table bytes.
void ScrambleReadFlagNames(uint8_t* names, size_t size, const std::string& key, bool decode);
