// The scrambling of a save file's state block (declared in save_file.h), in a file of its own:
// a loop over every byte of the block that tests nothing of the file's contents.
#include <algorithm>
#include <vector>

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
