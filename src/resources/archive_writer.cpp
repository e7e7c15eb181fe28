/*
 * Writes an archive in one forward pass and then goes back for the index. WriteArchive holds the
 * format and talks to a Sink, so the file and memory versions share it. It appends a header with a
 * blank index, appends each file's contents while noting sizes and offsets, then scrambles the
 * finished index and writes it over the blank one. WriteArchiveFile adds the temporary file and
 * the rename around this.
 */
#include "resources/archive_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/stat.h>

#include "resources/archive.h"
#include "resources/archive_name.h"
#include "resources/lzss.h"

namespace {

// Little-endian, the order in which CArchive::Open reads the fields.
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Where the bytes go: a file or a memory image, written sequentially except for the index,
// which is filled in at the end.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool Append(const uint8_t* data, size_t size) = 0;
  virtual bool WriteAt(uint64_t offset, const uint8_t* data, size_t size) = 0;
};

class MemorySink : public Sink {
 public:
  explicit MemorySink(std::vector<uint8_t>& out) : out_(out) { out_.clear(); }
  bool Append(const uint8_t* data, size_t size) override {
    out_.insert(out_.end(), data, data + size);
    return true;
  }
  // Can only overwrite bytes already appended, which is why the blank index has to go in first.
  bool WriteAt(uint64_t offset, const uint8_t* data, size_t size) override {
    if (offset + size > out_.size()) return false;
    std::memcpy(out_.data() + offset, data, size);
    return true;
  }

 private:
  std::vector<uint8_t>& out_;
};

class FileSink : public Sink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool Append(const uint8_t* data, size_t size) override {
    return size == 0 || std::fwrite(data, 1, size, file_) == size;
  }
  bool WriteAt(uint64_t offset, const uint8_t* data, size_t size) override {
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    bool ok = Append(data, size);
    // Returns to the end even after a failed write, so that a later Append would not land inside
    // the index.
    return fseeko(file_, 0, SEEK_END) == 0 && ok;
  }

 private:
  std::FILE* file_;
};

// On failure the sink may hold a partial archive; discarding it is left to the caller.
bool WriteArchive(Sink& sink, const std::vector<std::string>& names, const ArchiveLoader& load,
                  const ArchiveWriteOptions& options, std::string& error) {
  if (!CheckArchiveNames(names, error)) return false;
  // Keeps the header plus index within 32 bits, the width of the offsets stored in the entries.
  if (names.size() > (UINT32_MAX - kArchiveHeaderSize) / kArchiveEntrySize) {
    error = "too many files for one archive";
    return false;
  }
  const size_t count = names.size();
  // Zero filling also pads the names: a 5-byte name is followed by 27 NUL bytes in its field. With
  // 2 files the head takes 8 + 2 * 44 = 96 bytes, so the first contents start at offset 96.
  std::vector<uint8_t> head(kArchiveHeaderSize + count * kArchiveEntrySize, 0);
  PutU32(head.data(), static_cast<uint32_t>(count));
  PutU32(head.data() + 4, options.compress ? 1 : 0);
  if (!sink.Append(head.data(), head.size())) {
    error = "cannot write the archive";
    return false;
  }
  uint64_t offset = head.size();
  std::vector<uint8_t> data;
  for (size_t i = 0; i < count; ++i) {
    data.clear();
    if (!load(i, data, error)) return false;
    if (data.size() > UINT32_MAX) {
      error = "file too large for an archive: " + names[i];
      return false;
    }
    std::vector<uint8_t> packed;
    const std::vector<uint8_t>* stored = &data;
    if (options.compress) {
      packed = LzssEncode(data.data(), data.size());
      stored = &packed;
    }
    // Bounds the end of the contents, so the offset stored below fits in 32 bits as well.
    if (offset + stored->size() > UINT32_MAX) {
      error = "archive would exceed 4 GiB at " + names[i];
      return false;
    }
    uint8_t* entry = head.data() + kArchiveHeaderSize + i * kArchiveEntrySize;
    std::memcpy(entry, names[i].data(), names[i].size());
    PutU32(entry + 32, static_cast<uint32_t>(data.size()));
    PutU32(entry + 36, static_cast<uint32_t>(stored->size()));
    PutU32(entry + 40, static_cast<uint32_t>(offset));
    if (!sink.Append(stored->data(), stored->size())) {
      error = "cannot write the archive";
      return false;
    }
    offset += stored->size();
  }
  // Done once over the whole index after the last entry is filled in, as the key runs on across
  // entries. The header stays plain because Open needs the count before it can descramble.
  ScrambleArchiveIndex(head.data() + kArchiveHeaderSize, head.size() - kArchiveHeaderSize, options.key);
  if (!sink.WriteAt(kArchiveHeaderSize, head.data() + kArchiveHeaderSize, head.size() - kArchiveHeaderSize)) {
    error = "cannot write the archive index";
    return false;
  }
  return true;
}

}  // namespace

bool CheckArchiveNames(const std::vector<std::string>& names, std::string& error) {
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (name.empty()) {
      error = "empty file name";
      return false;
    }
    if (name.size() > kArchiveNameField - 1) {
      error = "name longer than " + std::to_string(kArchiveNameField - 1) + " bytes: " + name;
      return false;
    }
    if (name.find('\0') != std::string::npos) {
      error = "file name contains a NUL byte";
      return false;
    }
    // Compares lowered names, as the reader does; of two equal ones it would find only the later.
    if (!seen.insert(LowerArchiveName(name)).second) {
      error = "two files with the same name (letter case is ignored): " + name;
      return false;
    }
  }
  return true;
}

bool WriteArchiveFile(const std::string& path, const std::vector<std::string>& names,
                      const ArchiveLoader& load, const ArchiveWriteOptions& options, std::string& error) {
  // WriteArchive checks the names too, but doing it here rejects bad ones before a temporary file
  // exists.
  if (!CheckArchiveNames(names, error)) return false;
  // Kept in the target's folder, since rename cannot move a file to another file system.
  std::string temp = path + ".tmpXXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  std::FILE* file = fdopen(fd, "w+b");
  if (!file) {
    close(fd);
    std::remove(temp.c_str());
    error = "cannot create " + path;
    return false;
  }
  FileSink sink(file);
  bool ok = WriteArchive(sink, names, load, options, error);
  // Flushes stdio first and then the kernel's buffers, so the data is on disk before the rename
  // replaces the old archive.
  if (ok && (std::fflush(file) != 0 || fsync(fileno(file)) != 0)) {
    error = "cannot write " + path;
    ok = false;
  }
  // Closes the file whatever happened before; a close error is reported only if there is no
  // earlier one to keep.
  if (std::fclose(file) != 0 && ok) {
    error = "cannot write " + path;
    ok = false;
  }
  // mkstemp creates the file readable by its owner alone, so the usual permissions are set before
  // it takes its final name.
  if (ok) chmod(temp.c_str(), 0644);
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) std::remove(temp.c_str());
  return ok;
}

bool BuildArchiveImage(const std::vector<std::string>& names, const std::vector<std::vector<uint8_t>>& files,
                       const ArchiveWriteOptions& options, std::vector<uint8_t>& out, std::string& error) {
  // The loader below indexes files by name position, so the counts must match. This check comes
  // before the sink is made, so a mismatch leaves out untouched, while later failures find it
  // already cleared.
  if (names.size() != files.size()) {
    error = "names and files differ in number";
    return false;
  }
  MemorySink sink(out);
  return WriteArchive(sink, names, [&](size_t i, std::vector<uint8_t>& data, std::string&) {
    data = files[i];
    return true;
  }, options, error);
}
