// The byte scrambling of the files the game keeps: a save file's state block (save_file.h) and
// the script names of the read flags (read_flags.h). Loops over every byte that test nothing of
// the files' contents, in a file of their own.
#include <algorithm>
#include <vector>

#include "persist/read_flags.h"
#include "persist/save_file.h"

void Scramble(bool decode, const std::string& key, uint8_t* bytes, size_t length) {
  const size_t size = key.size();
  if (size == 0) return;
  std::vector<uint8_t> k(key.begin(), key.end());
  // Byte j takes key byte j % size, which then moves on by its position + 1: a pass over the
  // key per `size` bytes, without a division or a test of the direction per byte.
  for (size_t start = 0; start < length; start += size) {
    uint8_t* pass = bytes + start;
    const size_t n = std::min(size, length - start);
    if (decode) {
      for (size_t i = 0; i < n; ++i) pass[i] = static_cast<uint8_t>(pass[i] - k[i]);
    } else {
      for (size_t i = 0; i < n; ++i) pass[i] = static_cast<uint8_t>(pass[i] + k[i]);
    }
    for (size_t i = 0; i < n; ++i) k[i] = static_cast<uint8_t>(k[i] + i + 1);
  }
}

void ScrambleReadFlagNames(uint8_t* names, size_t size, const std::string& key, bool decode) {
  const size_t length = key.size();
  if (length == 0) return;
  const uint8_t* k = reinterpret_cast<const uint8_t*>(key.data());
  // Byte j takes key byte j % length: a pass over the key per `length` bytes.
  for (size_t start = 0; start < size; start += length) {
    uint8_t* pass = names + start;
    const size_t n = std::min(length, size - start);
    if (decode) {
      for (size_t i = 0; i < n; ++i) pass[i] = static_cast<uint8_t>(pass[i] - k[i]);
    } else {
      for (size_t i = 0; i < n; ++i) pass[i] = static_cast<uint8_t>(pass[i] + k[i]);
    }
  }
}
