/*
 * Gives one lookup by kind and name over two storage layouts. Open decides on the layout and fills
 * a table per kind, keyed by the lowered name; Has, Names and Read then work from those tables. An
 * entry with a path is read from disk, and one without is read from the archive kept for its kind.
 * ReadText builds on Read and converts loose UTF-8 sources line by line.
 */
#include "tools/game_files.h"

#include "platform/encoding.h"
#include "platform/paths.h"
#include "resources/archive.h"

namespace {

// Makes the lookup keys. Storing and searching must both use it, while the stored spelling stays
// in Entry::name.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

struct Layout {
  GameFileKind kind;
  const char* archive;
  const char* folder;
};

// Movies have no row here because they are read from a folder in both layouts.
constexpr Layout kLayouts[] = {
    {GameFileKind::kScript, "Script.arc", "script"}, {GameFileKind::kPicture, "Pict.arc", "pict"},
    {GameFileKind::kBgm, "Bgm.arc", "bgm"},          {GameFileKind::kSe, "Se.arc", "se"},
    {GameFileKind::kVoice, "Voice.arc", "voice"},
};

// Strictly valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length of the sequence: 0xE3 shifted right by 4 is
    // 14, so three bytes. A continuation byte in lead position gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || (n == 2 && c < 0xC2) || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

// Defined here, where CArchive is a complete type, because the unique_ptr members need that to
// destroy it.
CGameFiles::CGameFiles() = default;
CGameFiles::~CGameFiles() = default;

bool CGameFiles::Open(const std::string& dir, const std::string& archiveKey, std::string& error) {
  dir_ = dir;
  key_ = archiveKey;
  // Open may be called again, so the earlier contents go first. After a false return the tables
  // can be partly filled.
  files_.clear();
  archives_.clear();
  // Script.arc decides: with both the archive and a script/ folder present, the archives are used.
  const bool archives = FileExists(JoinPath(dir, "Script.arc"));
  loose_ = !archives && DirectoryExists(JoinPath(dir, "script"));
  if (!archives && !loose_) {
    error = dir + " holds neither Script.arc nor a script/ folder";
    return false;
  }
  for (const Layout& layout : kLayouts) {
    auto& table = files_[layout.kind];
    if (loose_) {
      const std::string folder = JoinPath(dir, layout.folder);
      // Files of script/ are assigned first and those of csv/ are added with emplace, which does
      // not replace. A table present in both places is therefore taken from script/.
      for (const std::string& name : ListFolder(folder)) table[Lower(name)] = Entry{name, JoinPath(folder, name)};
      // Tables may also sit in csv/, as the debug configuration reads them.
      if (layout.kind == GameFileKind::kScript)
        for (const std::string& name : ListFolder(JoinPath(dir, "csv")))
          table.emplace(Lower(name), Entry{name, JoinPath(JoinPath(dir, "csv"), name)});
      continue;
    }
    const std::string path = JoinPath(dir, layout.archive);
    if (!FileExists(path)) {
      // A game runs without voices; every other archive is needed.
      if (layout.kind == GameFileKind::kVoice) continue;
      error = std::string(layout.archive) + " is missing in " + dir;
      return false;
    }
    auto archive = std::make_unique<CArchive>();
    archive->SetKey(archiveKey.c_str());
    if (!archive->Open(path.c_str())) {
      error = path + " cannot be opened as an archive (damaged, or packed with another key)";
      return false;
    }
    // An entry is listed if Find also reaches it by its name. The empty path is what tells Read to
    // go to the archive.
    for (const ArchiveEntry& e : archive->Entries())
      if (archive->Find(e.name)) table.emplace(Lower(e.name), Entry{e.name, std::string()});
    archives_[layout.kind] = std::move(archive);
  }
  // Movies are played from "Movie/" beside the archives; a generated folder may call it "movie/".
  auto& movies = files_[GameFileKind::kMovie];
  // Where file names ignore case, both spellings list the same folder; emplace then keeps the
  // first entry and no movie is doubled.
  for (const char* folder : {"Movie", "movie"})
    for (const std::string& name : ListFolder(JoinPath(dir, folder)))
      movies.emplace(Lower(name), Entry{name, JoinPath(JoinPath(dir, folder), name)});
  return true;
}

bool CGameFiles::Has(GameFileKind kind, const std::string& name) const {
  auto table = files_.find(kind);
  return table != files_.end() && table->second.count(Lower(name)) != 0;
}

std::vector<std::string> CGameFiles::Names(GameFileKind kind) const {
  // The names come out sorted by their lowered form, the order of the map, so the result does not
  // depend on the folder or archive order.
  std::vector<std::string> names;
  auto table = files_.find(kind);
  if (table != files_.end())
    for (const auto& [lowered, entry] : table->second) names.push_back(entry.name);
  return names;
}

bool CGameFiles::Read(GameFileKind kind, const std::string& name, std::vector<uint8_t>& out) const {
  out.clear();
  auto table = files_.find(kind);
  if (table == files_.end()) return false;
  auto it = table->second.find(Lower(name));
  if (it == table->second.end()) return false;
  if (!it->second.path.empty()) {
    std::string bytes;
    if (!ReadWholeFile(it->second.path, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
  }
  auto archive = archives_.find(kind);
  if (archive == archives_.end()) return false;
  uint32_t size = 0;
  // The size is needed first because the archive reads into a buffer provided here.
  if (!archive->second->GetSize(it->second.name.c_str(), size)) return false;
  out.resize(size);
  // An empty file counts as read, without passing on the data pointer of an empty vector, which
  // may be null.
  return size == 0 || archive->second->Read(it->second.name.c_str(), out.data(), out.size());
}

bool CGameFiles::ReadText(const std::string& name, std::string& cp932, std::vector<TextProblem>& problems) const {
  std::vector<uint8_t> bytes;
  if (!Read(GameFileKind::kScript, name, bytes)) return false;
  std::string text(bytes.begin(), bytes.end());
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  // Archives hold cp932; a loose file that is valid UTF-8 (and not plain ASCII) is an author's
  // UTF-8 source, which krvarc pack --to-cp932 converts the same way.
  if (!loose_ || ascii || !IsValidUtf8(text)) {
    cp932 = std::move(text);
    return true;
  }
  cp932.clear();
  int line = 1;
  size_t start = 0;
  // The comparison includes the end, so text ending in LF gives one more, empty, piece. That piece
  // adds nothing, and the output has as many LFs as the input.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string utf8 = text.substr(start, end - start);
    std::string converted = Utf8ToCp932(utf8);
    size_t questionsBefore = 0, questionsAfter = 0;
    for (char c : utf8) questionsBefore += c == '?';
    for (char c : converted) questionsAfter += c == '?';
    // Replaced characters are detected by counting question marks: a line that had one and comes
    // back with three is reported, once for the line. Question marks the author wrote cancel out.
    if (questionsAfter != questionsBefore)
      problems.push_back({name, line, "a character of this line has no cp932 form (the game cannot show it)"});
    cp932 += converted;
    if (end < text.size()) cp932 += '\n';
    start = end + 1;
    ++line;
  }
  return true;
}

std::string CGameFiles::PlaceOf(GameFileKind kind) const {
  if (kind == GameFileKind::kMovie) return "Movie/";
  // A kind without a row in kLayouts falls through to the empty string.
  for (const Layout& layout : kLayouts)
    if (layout.kind == kind) return loose_ ? std::string(layout.folder) + "/" : std::string(layout.archive);
  return std::string();
}
