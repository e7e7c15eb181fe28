// Helpers shared by the resource and variable tests: a temporary folder removed afterwards, whole
// file reads and writes, a host that records message boxes, fixture archives.
#pragma once
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "resources/archive_writer.h"

namespace restest {

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/krv_res_XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made ? made : "";
  }
  ~TempDir() {
    if (!path_.empty()) {
      nftw(path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
           FTW_DEPTH | FTW_PHYS);
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline bool WriteText(const std::string& path, const std::string& text) {
  return WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Records every message box and answers OK; installed for the lifetime of the object.
class RecordingHost : public HeadlessHost {
 public:
  struct Box {
    std::string text, caption;
  };
  RecordingHost() { SetHost(this); }
  ~RecordingHost() override { SetHost(nullptr); }
  int MessageBox(const char* text, const char* caption, unsigned) override {
    boxes.push_back({text ? text : "", caption ? caption : ""});
    return IDOK;
  }
  std::vector<Box> boxes;
};

// Writes an archive of the given files; fails the calling test through the returned flag.
inline bool MakeArchive(const std::string& path, const std::vector<std::string>& names,
                        const std::vector<std::vector<uint8_t>>& files, bool compress, const std::string& key) {
  std::vector<uint8_t> image;
  std::string error;
  ArchiveWriteOptions options;
  options.compress = compress;
  options.key = key;
  return BuildArchiveImage(names, files, options, image, error) && WriteBytes(path, image);
}

// Deterministic pseudo-random bytes for fixtures.
inline std::vector<uint8_t> NoiseBytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  uint32_t s = seed * 2654435761u + 1;
  for (auto& b : out) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    b = static_cast<uint8_t>(s >> 7);
  }
  return out;
}

}  // namespace restest
