// Building archive files (used by krvarc and by tests that need fixture archives). The index is
// written scrambled with the key, so that CArchive with the same key reads it back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ArchiveWriteOptions {
  bool compress = false;  // LZSS every entry
  std::string key;        // index key; empty = plain index
};

// Supplies the bytes of file i; false (with a reason) when they cannot be had.
using ArchiveLoader = std::function<bool(size_t i, std::vector<uint8_t>& data, std::string& error)>;

// Checks the names for the index: not empty, at most 31 bytes, no two equal after lowering.
bool CheckArchiveNames(const std::vector<std::string>& names, std::string& error);

// Writes an archive of the named files (names are cp932) to a temporary file beside path and
// renames it over path, so that a failure never leaves a half-written archive. The files are
// loaded one at a time. False with a reason on any failure.
bool WriteArchiveFile(const std::string& path, const std::vector<std::string>& names,
                      const ArchiveLoader& load, const ArchiveWriteOptions& options, std::string& error);

// The same archive as bytes in memory.
bool BuildArchiveImage(const std::vector<std::string>& names, const std::vector<std::vector<uint8_t>>& files,
                       const ArchiveWriteOptions& options, std::vector<uint8_t>& out, std::string& error);
