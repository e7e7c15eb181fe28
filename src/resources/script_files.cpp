/*
 * Hands out whole files by name from an archive, a folder or memory, telling by result code how it
 * went. The archive and memory sources can also be listed by index, where an index out of range
 * gives an empty name. Null names are taken as empty by the folder and memory sources.
 */
#include "resources/script_files.h"

#include <cstring>
#include <new>

#include "platform/paths.h"
#include "resources/archive.h"

namespace {

std::string Lowered(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

int CArchiveScriptFiles::ReadFile(const char* name, std::string& out) {
  uint32_t size = 0;
  if (!archive_.GetSize(name, size)) return kNotFound;
  try {
    // Read fills the string in place, so it must have its full size first. An empty entry counts
    // as read without calling Read.
    out.assign(size, '\0');
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  if (size == 0) return kRead;
  return archive_.Read(name, out.data(), out.size()) ? kRead : kReadFailed;
}

int CArchiveScriptFiles::EntryCount() const { return static_cast<int>(archive_.Entries().size()); }

std::string CArchiveScriptFiles::EntryName(int index) const {
  const auto& entries = archive_.Entries();
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return {};
  const char* name = entries[static_cast<size_t>(index)].name;
  // The length is bounded by the name field, so a name that fills it without a closing zero is
  // still read correctly.
  return std::string(name, strnlen(name, sizeof entries[0].name));
}

int CFolderScriptFiles::ReadFile(const char* name, std::string& out) {
  const std::string n = name ? name : "";
  if (n.empty() || n.find('/') != std::string::npos || n.find('\\') != std::string::npos ||
      n.find("..") != std::string::npos)
    return kReadFailed;
  return ReadWholeFile(JoinPath(folder_, n), out) ? kRead : kReadFailed;
}

void CMemoryScriptFiles::Add(const std::string& name, std::string content) {
  const std::string key = Lowered(name);
  // Adding a name again, even in other letter case, replaces the content but keeps its first
  // position and spelling, so indices stay stable.
  if (!files_.count(key)) order_.push_back(name);
  files_[key] = std::move(content);
}

int CMemoryScriptFiles::ReadFile(const char* name, std::string& out) {
  auto it = files_.find(Lowered(name ? name : ""));
  if (it == files_.end()) return kNotFound;
  out = it->second;
  return kRead;
}

std::string CMemoryScriptFiles::EntryName(int index) const {
  if (index < 0 || index >= EntryCount()) return {};
  return order_[static_cast<size_t>(index)];
}
