// Archive files: any file opens or is refused, and every entry the index lists reads (with the
// LZSS of compressed archives) or is refused, within the sizes the index declares.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "resources/archive.h"
#include "resources/data_keys.h"

namespace {
// Entries declaring more than this are skipped: the caller allocates what the index says.
constexpr uint32_t kMaxUnpacked = 1u << 22;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchFolder() + "/input.arc";
  if (!fuzz::WriteWholeFile(path, data, size)) return 0;
  CArchive archive;
  archive.SetKey(kDefaultArchiveIndexKey);
  archive.SetCacheLimit(size & 1 ? 1u << 16 : 0);  // the cache on or off, as the input says
  if (!archive.Open(path.c_str())) return 0;
  std::vector<uint8_t> buffer;
  const std::vector<ArchiveEntry>& entries = archive.Entries();
  for (size_t i = 0; i < entries.size() && i < 64; ++i) {
    const ArchiveEntry& entry = entries[i];
    if (entry.unpackedSize > kMaxUnpacked) continue;
    buffer.assign(entry.unpackedSize, 0);
    archive.ReadAt(i, buffer.data(), buffer.size());
    std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
    uint32_t found = 0;
    if (archive.GetSize(name.c_str(), found) && found <= kMaxUnpacked) {
      buffer.assign(found, 0);
      archive.Read(name.c_str(), buffer.data(), buffer.size());
      archive.Read(name.c_str(), buffer.data(), buffer.size());  // a second time: from the cache
    }
  }
  return 0;
}
