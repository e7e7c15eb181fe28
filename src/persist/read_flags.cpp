/*
 * Remembers which click-wait stops of each script have been read, one byte per stop. A single
 * buffer holds everything in file order: the script count, the name table, the table of start
 * offsets, the flags and a spare area. Loading takes over the saved file if its layout holds
 * together, and otherwise counts the tags of the scripts and builds a fresh buffer. Names are
 * plain in memory and scrambled only in the file. Flag changes stay in memory until SaveReadFlags
 * is called.
 */
#include "persist/read_flags.h"

#include <cstring>
#include <new>

#include "platform/paths.h"
#include "resources/data_keys.h"
#include "base/byte_codec.h"
#include "resources/script_files.h"
#include "base/script_messages.h"

namespace {

int32_t ReadI32(const std::vector<uint8_t>& b, size_t at) {
  ByteReader r(b.data(), b.size());
  r.Seek(at);
  return r.I32();
}

void WriteI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  ByteWriter w(b.data(), b.size());
  w.Seek(at);
  w.I32(v);
}

bool IsCsvName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == ".csv";
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Only the exact text KW between the brackets counts, in capitals and without attributes. A tag
// runs from '<' to the next '>', so "<a<KW>" is one tag and gives 0; an unclosed '<' ends the
// count.
int CountClickWaitTags(const std::string& text) {
  int count = 0;
  size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string::npos) {
    const size_t end = text.find('>', pos + 1);
    if (end == std::string::npos) break;
    if (text.compare(pos + 1, end - pos - 1, "KW") == 0) ++count;
    pos = end + 1;
  }
  return count;
}

std::string CReadFlags::FilePath(const std::string& dataDirectory) {
  return JoinPath(JoinPath(dataDirectory, "sys"), "kidoku.dat");
}

bool CReadFlags::Adopt(std::vector<uint8_t> bytes) {
  // Everything must fit: the count, the tables, a flag area of T >= 0 bytes plus the spare
  // area, and every start inside the flag area.
  if (bytes.size() < 4) return false;
  const int32_t n = ReadI32(bytes, 0);
  if (n < 0) return false;
  // Each script takes 32 bytes of name and 4 of start offset, so two scripts give 4 + 72 = 76 and
  // their offsets begin at 68.
  const size_t tables = 4 + 36 * static_cast<size_t>(n);
  if (bytes.size() < tables + kSpare) return false;
  const size_t flagArea = bytes.size() - tables - kSpare;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t start = ReadI32(bytes, 4 + 32 * static_cast<size_t>(n) + 4 * static_cast<size_t>(i));
    // A start equal to flagArea is accepted: a last script without tags begins just where the
    // flags end.
    if (start < 0 || static_cast<size_t>(start) > flagArea) return false;
  }
  // Names are turned back to plain text only after the checks have passed; a rejected file leaves
  // the object as it was.
  ScrambleReadFlagNames(bytes.data() + 4, 32 * static_cast<size_t>(n), ReadFlagNameKey(), true);
  buffer_ = std::move(bytes);
  count_ = n;
  loaded_ = true;
  return true;
}

// A file that cannot be read or does not fit together leads to a rebuild, which starts with all
// flags 0 and saves over the path. Running out of memory for the copy returns 0 without
// rebuilding.
int CReadFlags::LoadReadFlags(const std::string& dataDirectory, IScriptFiles& scripts) {
  std::string file;
  if (!ReadWholeFile(FilePath(dataDirectory), file)) return BuildReadFlags(dataDirectory, scripts);
  std::vector<uint8_t> bytes;
  try {
    bytes.assign(file.begin(), file.end());
  } catch (const std::bad_alloc&) {
    ShowScriptMessage("既読情報展開用の領域が確保できません");
    return 0;
  }
  if (!Adopt(std::move(bytes))) return BuildReadFlags(dataDirectory, scripts);
  return 1;
}

int CReadFlags::BuildReadFlags(const std::string& dataDirectory, IScriptFiles& scripts) {
  const int n = scripts.EntryCount();
  std::vector<int32_t> starts(static_cast<size_t>(n), 0);
  std::vector<std::string> names(static_cast<size_t>(n));
  size_t total = 0;
  for (int i = 0; i < n; ++i) {
    names[static_cast<size_t>(i)] = scripts.EntryName(i);
    // CSV entries keep their slot with start 0, so that entry numbers still match those of
    // scripts. With 3 tags, a CSV and 2 tags the starts are 0, 0 and 3, and total is 5.
    if (IsCsvName(names[static_cast<size_t>(i)])) continue;
    starts[static_cast<size_t>(i)] = static_cast<int32_t>(total);
    std::string text;
    const int read = scripts.ReadFile(names[static_cast<size_t>(i)].c_str(), text);
    if (read == IScriptFiles::kNoMemory) {
      ShowScriptMessage("既読領域が確保できませんでした");
    } else if (read != IScriptFiles::kRead) {
      // An unreadable script adds no flags, and the build goes on with the next one.
      ShowScriptMessage("既読情報がありません", names[static_cast<size_t>(i)].c_str());
    } else {
      total += static_cast<size_t>(CountClickWaitTags(text));
    }
  }
  std::vector<uint8_t> bytes;
  try {
    bytes.assign(4 + 36 * static_cast<size_t>(n) + total + kSpare, 0);
  } catch (const std::bad_alloc&) {
    ShowScriptMessage("既読情報生成用の領域が確保できません");
    return 0;
  }
  WriteI32(bytes, 0, n);
  for (int i = 0; i < n; ++i) {
    const std::string& name = names[static_cast<size_t>(i)];
    // A name of 32 bytes or more fills the field without a terminator.
    std::memcpy(bytes.data() + 4 + 32 * static_cast<size_t>(i), name.data(),
                name.size() < kNameSize ? name.size() : kNameSize);
    WriteI32(bytes, 4 + 32 * static_cast<size_t>(n) + 4 * static_cast<size_t>(i), starts[static_cast<size_t>(i)]);
  }
  // The new flags are in place before saving, so they can be used even when the save fails and 0
  // is returned.
  buffer_ = std::move(bytes);
  count_ = n;
  loaded_ = true;
  return SaveReadFlags(dataDirectory);
}

std::vector<uint8_t> CReadFlags::FileImage() const {
  // Scrambling works on a copy because StoredName needs the names in buffer_ to stay plain.
  std::vector<uint8_t> image = buffer_;
  if (!image.empty())
    ScrambleReadFlagNames(image.data() + 4, 32 * static_cast<size_t>(count_), ReadFlagNameKey(), false);
  return image;
}

int CReadFlags::SaveReadFlags(const std::string& dataDirectory) const {
  if (!loaded_) return 0;
  if (!MakeDirectory(JoinPath(dataDirectory, "sys"))) return 0;
  const std::vector<uint8_t> image = FileImage();
  return WriteFileAtomically(FilePath(dataDirectory), image.data(), image.size()) ? 1 : 0;
}

std::string CReadFlags::StoredName(int entry) const {
  const char* field = reinterpret_cast<const char*>(buffer_.data() + 4 + kNameSize * static_cast<size_t>(entry));
  // The length is bounded because a name that fills its field has no terminator.
  return std::string(field, strnlen(field, kNameSize));
}

// Compares without regard to ASCII case and returns the first match. A null name is treated as an
// empty one, and with nothing loaded the search ends in the same message and -1.
int CReadFlags::FindScript(const char* name) const {
  const size_t length = name ? std::strlen(name) : 0;
  for (int i = 0; loaded_ && i < count_; ++i) {
    const std::string stored = StoredName(i);
    if (stored.size() != length) continue;
    bool same = true;
    for (size_t k = 0; k < length && same; ++k) same = Lower(stored[k]) == Lower(name[k]);
    if (same) return i;
  }
  ShowScriptMessage("既読ファイル名が検索できませんでした");
  return -1;
}

long CReadFlags::FlagOffset(int entry, int stop) const {
  if (entry < 0 || entry >= count_ || stop < 0) return -1;
  const size_t tables = 4 + 36 * static_cast<size_t>(count_);
  const int32_t start = ReadI32(buffer_, 4 + 32 * static_cast<size_t>(count_) + 4 * static_cast<size_t>(entry));
  // With two scripts, a start of 3 and stop 1 this is 76 + 3 + 1 = 80. The upper bound is the end
  // of the buffer, spare area included.
  const size_t at = tables + static_cast<size_t>(start) + static_cast<size_t>(stop);
  return at < buffer_.size() ? static_cast<long>(at) : -1;
}

int CReadFlags::GetReadFlag(int entry, int stop) const {
  if (!loaded_) {
    ShowScriptMessage("既読情報が設定されていません");
    return 0;
  }
  const long at = FlagOffset(entry, stop);
  // Only the value 1 means read; any other byte, or a position outside the buffer, gives 0.
  return at >= 0 && buffer_[static_cast<size_t>(at)] == 1 ? 1 : 0;
}

void CReadFlags::SetReadFlag(int entry, int stop, int value) {
  if (!loaded_) {
    ShowScriptMessage("既読情報が設定されていません");
    return;
  }
  const long at = FlagOffset(entry, stop);
  // The value is cut to one byte, and a position outside the buffer is ignored without a message.
  if (at >= 0) buffer_[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
}
