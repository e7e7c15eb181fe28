/*
 * Turns three key and value tables into lists of gallery entries, tracks and scenes.
 * LoadExtraTables reads them one after another through a single table object and passes each to
 * its reader. A reader sizes its list from "count", then looks up numbered keys such as "cg0" and
 * "cg1". Gaps in the numbering leave default entries, so an index in the list always equals the
 * number in the key.
 */
#include "screens/extra_tables.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "resources/csv_table.h"
#include "resources/key_value_file.h"

namespace {

// With the closing zero this fills the 32-byte name fields.
constexpr size_t kFieldBytes = 31;

// The fields of a value, each cut to the field size.
std::vector<std::string> Fields(const std::string& value) {
  std::vector<std::string> out;
  // An empty value yields no fields at all, which the readers take as an entry without data.
  if (value.empty()) return out;
  for (std::string_view f : SplitTableFields(value)) out.emplace_back(f.substr(0, kFieldBytes));
  return out;
}

int EntryCount(const CKeyValueFile& table) {
  // A negative count becomes 0, and 5000 becomes 2000.
  return std::clamp<int32_t>(ReadLeadingInt(table.Get("count")), 0, kMaxExtraEntries);
}

ExtraPicture PictureFor(const CKeyValueFile& table, const std::string& name) {
  ExtraPicture p;
  CopyTableField(p.name, sizeof p.name, name);
  // A picture without a row of its own keeps the defaults: mode 0 at (0, 0) over 1000 ms. A row
  // that does not have exactly six fields gives the same, but with time 0. Fields 1, 0, 0, 0, 120,
  // 3000 mean a pan from (0, 0) to (0, 120) in 3000 ms.
  if (!table.Has(name)) return p;
  std::vector<std::string> f = Fields(table.Get(name));
  p.time = 0;
  if (f.size() != 6) return p;
  p.mode = ReadLeadingInt(f[0]);
  p.x = ReadLeadingInt(f[1]);
  p.y = ReadLeadingInt(f[2]);
  p.x2 = ReadLeadingInt(f[3]);
  p.y2 = ReadLeadingInt(f[4]);
  p.time = ReadLeadingInt(f[5]);
  return p;
}

int ReadOne(const char* name, CArchive* archive, const std::string& looseFolder, CKeyValueFile& table) {
  std::vector<uint8_t> bytes;
  if (!LoadTable(name, archive, looseFolder, bytes)) return 0;
  // The caller reuses one table for all three files, so the keys of the previous one are dropped
  // first.
  table.Clear();
  table.Parse(bytes.data(), bytes.size());
  return 1;
}

}  // namespace

void ReadExtraCg(const CKeyValueFile& table, std::vector<ExtraCgEntry>& out) {
  out.assign(size_t(EntryCount(table)), ExtraCgEntry{});
  for (size_t i = 0; i < out.size(); ++i) {
    std::vector<std::string> names = Fields(table.Get("cg" + std::to_string(i)));
    // Names past the tenth are dropped. Each remaining name is itself a key in this table, under
    // which PictureFor finds how it is shown.
    if (names.size() > size_t(ExtraCgEntry::kMaxPictures)) names.resize(ExtraCgEntry::kMaxPictures);
    for (const std::string& n : names) out[i].pictures.push_back(PictureFor(table, n));
  }
}

void ReadExtraTracks(const CKeyValueFile& table, std::vector<ExtraTrack>& out) {
  out.assign(size_t(EntryCount(table)), ExtraTrack{});
  for (size_t i = 0; i < out.size(); ++i) {
    std::vector<std::string> f = Fields(table.Get("bgm" + std::to_string(i)));
    if (!f.empty()) CopyTableField(out[i].name, sizeof out[i].name, f[0]);
  }
}

void ReadExtraScenes(const CKeyValueFile& table, std::vector<ExtraScene>& out) {
  out.assign(size_t(EntryCount(table)), ExtraScene{});
  for (size_t i = 0; i < out.size(); ++i) {
    std::vector<std::string> f = Fields(table.Get("mem" + std::to_string(i)));
    if (!f.empty()) CopyTableField(out[i].script, sizeof out[i].script, f[0]);
    // The variable field is 16 bytes, smaller than the 31 characters a field may have here, so the
    // copy is given its real size.
    if (f.size() > 1) CopyTableField(out[i].variable, sizeof out[i].variable, f[1]);
  }
}

// Stops at the first table that fails; lists filled before it stay in out.
int LoadExtraTables(ExtraTables& out, CArchive* scriptArchive, const std::string& looseFolder,
                    std::string* failedTable) {
  CKeyValueFile table;
  auto read = [&](const char* name) {
    if (ReadOne(name, scriptArchive, looseFolder, table)) return true;
    if (failedTable) *failedTable = name;
    return false;
  };
  if (!read("extra_cg.csv")) return 0;
  ReadExtraCg(table, out.cg);
  if (!read("extra_bgm.csv")) return 0;
  ReadExtraTracks(table, out.tracks);
  if (!read("extra_mem.csv")) return 0;
  ReadExtraScenes(table, out.scenes);
  return 1;
}
