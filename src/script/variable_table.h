// The script's named 32-bit integer variables: 2000 slots filled from "num.csv" (name, initial
// value, minimum, maximum). Names starting with "G_" or "g_" are system variables that outlive
// a game; all others return to their initial values when a new game starts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class CArchive;

struct VariableSlot {
  static constexpr size_t kNameSize = 20;  // at most 19 bytes, compared byte for byte
  char name[kNameSize] = {};
  int32_t value = 0;
  int32_t initial = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
};

class VariableTable {
 public:
  static constexpr int kSlots = 2000;

  VariableTable();

  void Clear();
  // Clears the table and fills it from the file: from the archive by name, or from disk as
  // looseFolder/csv/fileName when looseFolder is not empty. Shows the load message (caption
  // "ERROR") and returns 0 when the file cannot be had.
  int LoadVariables(const char* fileName, CArchive* archive, const std::string& looseFolder);
  // Clears the table and fills it from text already in memory (first line is a heading).
  void LoadFromText(std::string_view text);

  // Value of the last slot with exactly that name, or -1 when there is none.
  int32_t GetValue(const char* name) const;
  // Sets the last slot with that name, clamped to its range (minimum first, then maximum).
  // 1, or 0 when no slot has the name.
  int SetValue(const char* name, int32_t value);
  // The same by slot number; 0 for a slot outside 0..1999.
  int SetValueAt(int slot, int32_t value);
  // Every variable that is not a system variable gets its initial value.
  void ResetGameVariables();

  // The last slot with exactly that name, or -1.
  int FindSlot(const char* name) const;
  int Count() const { return count_; }
  // Slot 0..1999 (slots past Count() are empty).
  const VariableSlot& At(int slot) const { return slots_[slot]; }
  // Puts a stored value back without clamping (loading saves and the system data).
  void RestoreValueAt(int slot, int32_t value);

  // "G_" or "g_" at the start.
  static bool IsSystemName(const char* name);

 private:
  void RebuildIndex();

  VariableSlot slots_[kSlots];
  int count_ = 0;
  // Slots 0 … used_ − 1 may hold something; every slot from used_ on is an empty one (a stored
  // value restored past the loaded rows moves the mark). Clearing and resetting stop there.
  int used_ = kSlots;
  // Looked up with string_view keys, so that evaluating an argument allocates nothing.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> index_;  // name -> last slot with it
};
