/*
 * Reads key=value text into a sorted map and writes it back. Read fetches the bytes from an
 * archive or the disk and leaves the rest to Parse, which adds to whatever the map already holds.
 * Write stores only the pairs, so comments and skipped lines are not kept.
 */
#include "resources/key_value_file.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "resources/archive.h"

int CKeyValueFile::Read(const char* name, CArchive* archive) {
  if (!name) return 0;
  if (archive) {
    uint32_t size = 0;
    if (!archive->GetSize(name, size)) return 0;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
    if (!buffer || !archive->Read(name, buffer.get(), size)) return 0;
    return Parse(buffer.get(), size);
  }
  std::string text;
  if (!ReadWholeFile(name, text)) return 0;
  return Parse(text.data(), text.size());
}

int CKeyValueFile::Parse(const void* bytes, size_t length) {
  const char* p = static_cast<const char*>(bytes);
  if (!p) length = 0;
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < length; ++i) {
    const char c = p[i];
    if (c == ' ' || c == '\t') continue;
    // Only CR ends a line; an LF without a CR before it stays in the line as an ordinary byte.
    if (c == '\r') {
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      if (i + 1 < length && p[i + 1] == '\n') ++i;
      continue;
    }
    line.push_back(c);
  }
  if (!line.empty()) lines.push_back(std::move(line));

  for (const std::string& l : lines) {
    if (l.size() >= 2 && l[0] == '/' && l[1] == '/') continue;
    const size_t eq = l.find('=');
    // "k=" is skipped, while "=5" is kept under an empty key.
    if (eq == std::string::npos || eq + 1 >= l.size()) continue;
    // A key already in the map from an earlier Read or Set also keeps its value.
    map_.emplace(l.substr(0, eq), l.substr(eq + 1));  // keeps the first occurrence
  }
  return 1;
}

std::string CKeyValueFile::Get(const std::string& key) const {
  auto it = map_.find(key);
  return it == map_.end() ? std::string() : it->second;
}

int CKeyValueFile::Write(const char* path) const {
  if (!path) return 0;
  std::string text;
  for (const auto& [key, value] : map_) {
    text += key;
    text += '=';
    text += value;
    text += "\r\n";
  }
  return WriteFileAtomically(path, text.data(), text.size()) ? 1 : 0;
}
