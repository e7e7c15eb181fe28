/*
 * Reads archives in two stages. Open checks the header, descrambles the index, judges each entry
 * against the file size and builds a map from lowered name to index position. The read calls then
 * look an entry up and pass it to ReadEntry, which reopens the file at the remembered path and
 * copies or decompresses the contents. Decompressed contents go through the cache, which Open
 * empties because its entries are known by name only. The key has to be set before Open, the one
 * place where it is applied.
 */
#include "resources/archive.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/log.h"
#include "platform/host.h"
#include "platform/messages.h"
#include "resources/archive_name.h"
#include "resources/lzss.h"

namespace {

// An LZSS stream yields at most 18 bytes per 2 stored bytes plus a ninth of a flag byte, so
// anything claiming more than nine times its stored size cannot be genuine.
constexpr uint64_t kMaxExpansion = 9;

// Assembles the little-endian value byte by byte, so neither the pointer's alignment nor the
// host's byte order matters.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Owns the stdio handle and closes it on every return path; copying is disabled because two owners
// would close it twice. Check IsOpen before calling the other methods.
class File {
 public:
  explicit File(const char* path) : file_(std::fopen(path, "rb")) {}
  ~File() {
    if (file_) std::fclose(file_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  // -1 when the size cannot be had.
  long long Size() {
    if (fseeko(file_, 0, SEEK_END) != 0) return -1;
    long long size = ftello(file_);
    // Back to the start, because Open reads the header straight after asking for the size.
    if (fseeko(file_, 0, SEEK_SET) != 0) return -1;
    return size;
  }
  bool Seek(uint64_t offset) { return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0; }
  bool ReadExactly(void* out, size_t size) { return size == 0 || std::fread(out, 1, size, file_) == size; }

 private:
  std::FILE* file_;
};

void ShowMissingArchive(const std::string& path) {
  std::string text = path + "ファイルが見当たりません\n";
  g_log.Write(text.c_str());
  if (IHost* host = GetHost()) host->MessageBox(text.c_str(), "Error", MB_OK);
}

// The arithmetic wraps modulo 256, which makes the two signs exact inverses: 250 + 10 gives 4, and
// 4 - 10 gives 250 again. The key position runs on across entry boundaries, so with a 3-byte key
// the second entry (byte 44) starts at key byte 2.
void AddKey(uint8_t* bytes, size_t size, const std::string& key, int sign) {
  if (key.empty()) return;
  const size_t n = key.size();
  size_t k = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = static_cast<uint8_t>(key[k]);
    bytes[i] = static_cast<uint8_t>(sign > 0 ? bytes[i] + c : bytes[i] - c);
    if (++k == n) k = 0;
  }
}

}  // namespace

void DescrambleArchiveIndex(uint8_t* bytes, size_t size, const std::string& key) { AddKey(bytes, size, key, 1); }
void ScrambleArchiveIndex(uint8_t* bytes, size_t size, const std::string& key) { AddKey(bytes, size, key, -1); }

void CArchive::SetKey(const char* key) {
  key_ = key ? key : "";
  if (key_.size() > kMaxKey) key_.resize(kMaxKey);
}

void CArchive::Reset() {
  opened_ = false;
  compressed_ = 0;
  entryCount_ = 0;
  entries_.clear();
  byName_.clear();
}

// Returns 1 on success and 0 on failure. A null path or a file that cannot be opened leaves the
// previous archive in use; any later failure leaves this object closed, since Reset has already
// run.
int CArchive::Open(const char* path) {
  if (!path) return 0;
  File file(path);
  if (!file.IsOpen()) {
    ShowMissingArchive(path);
    return 0;
  }
  Reset();
  cache_.Clear();  // the cached copies belong to whatever was open before
  const long long fileSize = file.Size();
  uint8_t header[kArchiveHeaderSize];
  if (fileSize < static_cast<long long>(kArchiveHeaderSize) || !file.ReadExactly(header, sizeof header)) {
    g_log.Printf("CArchive::Openでヘッダが読めないファイル %s", path);
    return 0;
  }
  const uint32_t count = ReadU32(header);
  const uint32_t compressed = ReadU32(header + 4);
  // Computed in 64 bits, as count * 44 can overflow 32. The check below bounds the allocation by
  // the real file size: 3 entries need 132 bytes after the 8-byte header.
  const uint64_t indexSize = uint64_t{count} * kArchiveEntrySize;
  if (indexSize > static_cast<uint64_t>(fileSize) - kArchiveHeaderSize) {
    g_log.Printf("CArchive::Openで索引がファイルに収まらない %s (%u件)", path, count);
    return 0;
  }
  std::vector<uint8_t> index(static_cast<size_t>(indexSize));
  if (!file.ReadExactly(index.data(), index.size())) {
    g_log.Printf("CArchive::Openで索引が読めないファイル %s", path);
    return 0;
  }
  DescrambleArchiveIndex(index.data(), index.size(), key_);

  entries_.resize(count);
  size_t unreadable = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* raw = index.data() + size_t{i} * kArchiveEntrySize;
    ArchiveEntry& entry = entries_[i];
    std::memcpy(entry.name, raw, kArchiveNameField);
    // A name field without a terminator is cut to 31 bytes, so it can be used as a C string.
    entry.name[kArchiveNameField - 1] = '\0';
    entry.unpackedSize = ReadU32(raw + 32);
    entry.storedSize = ReadU32(raw + 36);
    entry.offset = ReadU32(raw + 40);
    entry.index = i;
    const uint64_t end = uint64_t{entry.offset} + entry.storedSize;
    bool fits = end <= static_cast<uint64_t>(fileSize);
    if (compressed == 0) {
      // ReadEntry copies storedSize bytes into a buffer the caller sized by unpackedSize, so in an
      // uncompressed archive the two must agree.
      fits = fits && entry.unpackedSize == entry.storedSize;
    } else {
      // With 10 stored bytes, up to 90 unpacked bytes are accepted.
      fits = fits && uint64_t{entry.unpackedSize} <= uint64_t{entry.storedSize} * kMaxExpansion;
    }
    entry.readable = fits;
    // Entries with nothing stored are left out of the count; Find hides them in any case.
    if (!fits && entry.storedSize != 0) ++unreadable;
    byName_[LowerArchiveName(entry.name)] = i;  // a later duplicate replaces an earlier one
  }
  if (unreadable) g_log.Printf("CArchive::Openでファイルに収まらない項目 %s (%zu件)", path, unreadable);

  compressed_ = compressed;
  entryCount_ = count;
  path_ = path;
  if (path_.size() > kMaxPath) path_.resize(kMaxPath);
  opened_ = true;
  return 1;
}

// The pointer refers into entries_, so it is valid only until the next Open that gets as far as
// Reset.
const ArchiveEntry* CArchive::Find(const char* name) const {
  if (!name || !opened_) return nullptr;
  std::string lowered = LowerArchiveName(std::string_view(name, strnlen(name, kMaxLookupName)));
  auto it = byName_.find(lowered);
  if (it == byName_.end()) return nullptr;
  const ArchiveEntry& entry = entries_[it->second];
  if (entry.storedSize == 0 || !entry.readable) return nullptr;
  return &entry;
}

int CArchive::GetSize(const char* name, uint32_t& size) const {
  const ArchiveEntry* entry = Find(name);
  size = entry ? entry->unpackedSize : 0;
  return entry ? 1 : 0;
}

uint32_t CArchive::GetSize(const char* name) const {
  uint32_t size = 0;
  GetSize(name, size);
  return size;
}

// The buffer must hold the entry's unpackedSize bytes, which GetSize reports; nothing here can
// check that.
int CArchive::Read(const char* name, void* buffer) {
  const ArchiveEntry* entry = Find(name);
  if (!entry || !buffer) return 0;
  return ReadEntry(*entry, name, static_cast<uint8_t*>(buffer), true);
}

int CArchive::Read(const char* name, void* buffer, size_t capacity) {
  const ArchiveEntry* entry = Find(name);
  if (!entry || !buffer || capacity < entry->unpackedSize) return 0;
  return ReadEntry(*entry, name, static_cast<uint8_t*>(buffer), true);
}

int CArchive::ReadAt(size_t index, void* buffer, size_t capacity) {
  if (!opened_ || index >= entries_.size() || !buffer) return 0;
  const ArchiveEntry& entry = entries_[index];
  if (entry.storedSize == 0 || !entry.readable || capacity < entry.unpackedSize) return 0;
  // A hidden duplicate must not be served the cached copy of the entry that hides it.
  const bool cacheable = Find(entry.name) == &entry;
  return ReadEntry(entry, entry.name, static_cast<uint8_t*>(buffer), cacheable);
}

// Callers have already checked that the entry is readable and the buffer large enough. The file is
// opened before the cache is consulted, so even cached contents cannot be read once the archive is
// gone.
int CArchive::ReadEntry(const ArchiveEntry& entry, const char* name, uint8_t* buffer, bool cacheable) {
  File file(path_.c_str());
  if (!file.IsOpen()) {
    ShowMissingArchive(path_);
    return 0;
  }
  if (!file.Seek(entry.offset)) return 0;
  if (compressed_ == 0) {
    if (!file.ReadExactly(buffer, entry.storedSize)) {
      g_log.Printf("CArchive::Readで読み込みが途中で終わった %s", name);
      return 0;
    }
    return 1;
  }
  const int cached = cacheable ? cache_.Find(name) : -1;
  // The size must match before copying, because CopyOut writes the cached entry's size, not the
  // requested one's.
  if (cached >= 0 && cache_.At(static_cast<size_t>(cached)).size == entry.unpackedSize) {
    cache_.CopyOut(cached, buffer);
    return 1;
  }
  std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[entry.storedSize]);
  if (!stored) return 0;
  if (!file.ReadExactly(stored.get(), entry.storedSize)) {
    g_log.Printf("CArchive::Readで読み込みが途中で終わった %s", name);
    return 0;
  }
  const size_t produced = LzssDecode(stored.get(), entry.storedSize, buffer, entry.unpackedSize);
  // A short result fails the read and is kept out of the cache, though the buffer may already be
  // partly written.
  if (produced != entry.unpackedSize) {
    g_log.Printf("CArchive::Readで圧縮データが足りない %s", name);
    return 0;
  }
  if (cacheable) cache_.Insert(name, buffer, entry.unpackedSize);
  return 1;
}

std::string CArchive::ShortName() const {
  const size_t slash = path_.find_last_of('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}
