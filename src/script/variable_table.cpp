/*
 * Fills a fixed array of named variables from CSV text and reads, clamps, resets and restores
 * their values. LoadVariables fetches the file's bytes and hands them to LoadFromText, which fills
 * the slots and then rebuilds the index that lookups by name depend on. count_ is the number of
 * loaded rows, while used_ can run ahead of it and bounds clearing and resetting.
 */
#include "script/variable_table.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/diagnostics.h"
#include "platform/host.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "resources/archive.h"
#include "resources/csv_table.h"

namespace {

void ShowLoadError(const char* text) {
  if (IHost* host = GetHost()) host->MessageBox(text, "ERROR", MB_OK);
}

// An empty slot has the range 0 to 0, so anything clamped to it becomes 0. With minimum 10 and
// maximum 5, the value 7 first becomes 10, then 5.
int32_t Clamp(const VariableSlot& slot, int32_t value) {
  if (value < slot.minimum) value = slot.minimum;
  if (value > slot.maximum) value = slot.maximum;  // with minimum > maximum the maximum wins
  return value;
}

}  // namespace

VariableTable::VariableTable() { Clear(); }

void VariableTable::Clear() {
  // Needs the old used_, so the mark may only be lowered after this fill.
  std::fill(slots_, slots_ + used_, VariableSlot{});
  count_ = 0;
  used_ = 0;
  index_.clear();
}

int VariableTable::LoadVariables(const char* fileName, CArchive* archive, const std::string& looseFolder) {
  // Done before the file is looked for, so a failed load leaves an empty table, not the previous
  // one.
  Clear();
  if (!fileName) return 0;
  std::string text;
  if (!looseFolder.empty()) {
    if (!ReadWholeFile(JoinPath(JoinPath(looseFolder, "csv"), fileName), text)) {
      ShowLoadError("hensu.csvファイルが読み込めませんでした");
      return 0;
    }
  } else {
    uint32_t size = 0;
    if (!archive || !archive->GetSize(fileName, size)) {
      ShowLoadError("スクリプトがありません");
      return 0;
    }
    // nothrow turns a failed allocation into a null pointer, which is reported below.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size + size_t{1}]);
    if (!buffer) {
      ShowLoadError("スクリプト領域確保できませんでした");
      return 0;
    }
    if (!archive->Read(fileName, buffer.get(), size)) {
      ShowLoadError("スクリプトファイルが読み込めませんでした");
      return 0;
    }
    text.assign(buffer.get(), size);
  }
  LoadFromText(text);
  return 1;
}

void VariableTable::LoadFromText(std::string_view text) {
  Clear();
  const size_t firstEnd = text.find('\n');
  if (firstEnd == std::string_view::npos) return;  // nothing but the heading
  for (std::string_view line : SplitTableLines(text.substr(firstEnd + 1))) {
    if (count_ >= kSlots) {
      const size_t offset = static_cast<size_t>(line.data() - text.data());
      const int lineNumber = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(offset), '\n'));
      DiagnoseAt("num.csv", lineNumber, "row dropped: the table holds at most %d variables", kSlots);
      break;
    }
    std::vector<std::string_view> fields = SplitTableFields(line);
    VariableSlot& slot = slots_[count_++];
    CopyTableField(slot.name, sizeof slot.name, fields[0]);
    slot.initial = fields.size() > 1 ? ReadLeadingInt(fields[1]) : 0;
    slot.value = slot.initial;  // not clamped when loaded
    slot.minimum = fields.size() > 2 ? ReadLeadingInt(fields[2]) : 0;
    slot.maximum = fields.size() > 3 ? ReadLeadingInt(fields[3]) : 0;
  }
  used_ = count_;
  RebuildIndex();
}

// Lookups by name see only this index, so it has to be rebuilt after the names change.
void VariableTable::RebuildIndex() {
  index_.clear();
  index_.reserve(static_cast<size_t>(count_) * 2);
  for (int i = 0; i < count_; ++i) index_[slots_[i].name] = i;  // later slots overwrite
}

int VariableTable::FindSlot(const char* name) const {
  if (!name) return -1;
  auto it = index_.find(std::string_view(name));
  return it == index_.end() ? -1 : it->second;
}

// A variable can also hold −1; only FindSlot tells that apart from a missing name.
int32_t VariableTable::GetValue(const char* name) const {
  int slot = FindSlot(name);
  return slot < 0 ? -1 : slots_[slot].value;
}

int VariableTable::SetValue(const char* name, int32_t value) {
  int slot = FindSlot(name);
  if (slot < 0) return 0;
  slots_[slot].value = Clamp(slots_[slot], value);
  return 1;
}

int VariableTable::SetValueAt(int slot, int32_t value) {
  if (slot < 0 || slot >= kSlots) return 0;
  // Without raising the mark, Clear and ResetGameVariables would pass over a slot beyond the
  // loaded rows.
  used_ = std::max(used_, slot + 1);
  slots_[slot].value = Clamp(slots_[slot], value);
  return 1;
}

void VariableTable::ResetGameVariables() {
  for (int i = 0; i < used_; ++i) {
    VariableSlot& slot = slots_[i];
    // Slots past the loaded rows have an empty name and so count as game variables; they go back
    // to 0.
    if (!IsSystemName(slot.name)) slot.value = slot.initial;
  }
}

void VariableTable::RestoreValueAt(int slot, int32_t value) {
  if (slot < 0 || slot >= kSlots) return;
  used_ = std::max(used_, slot + 1);
  slots_[slot].value = value;
}

bool VariableTable::IsSystemName(const char* name) {
  // The second character is read only after the first has matched, so an empty name is not read
  // past its terminator.
  return name && (name[0] == 'G' || name[0] == 'g') && name[1] == '_';
}
