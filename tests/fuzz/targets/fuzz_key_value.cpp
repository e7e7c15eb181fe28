// Key-value files ("setting.ini", "InstantChange.csv", "extra_*.csv"): any bytes parse, and what
// is written reads back as the same map. Writing and reading the file back cost more than the
// parse (a temporary file, a rename, an open and a read per input), so one input in four, as its
// last byte says, goes round the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "resources/key_value_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchFolder() + "/setting.ini";
  CKeyValueFile file;
  file.Parse(data, size);
  for (const auto& [key, value] : file.Map()) {
    if (key.find_first_of(" \t\r") != std::string::npos || value.find_first_of(" \t\r") != std::string::npos)
      fuzz::Fail("a space, tab or CR kept in a key or value");
    if (value.empty()) fuzz::Fail("a key with an empty value");
  }
  if (size > 0 && (data[size - 1] & 3) != 0) return 0;
  if (!file.Write(path.c_str())) return 0;
  CKeyValueFile back;
  if (!back.Read(path.c_str(), nullptr)) fuzz::Fail("a written file does not read back");
  if (back.Map() != file.Map()) fuzz::Fail("a written file reads back as another map");
  return 0;
}
