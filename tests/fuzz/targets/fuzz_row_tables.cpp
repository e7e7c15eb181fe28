// The row tables: the same bytes read as "num.csv" (variables), "iconlist.csv", "highlight.csv",
// "name_plate.csv" and "name.csv" (speakers); every reader keeps its limits and terminates its
// fixed fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "persist/system_data.h"
#include "script/evaluate.h"
#include "script/scene.h"
#include "script/variable_table.h"
#include "text/icon_table.h"
#include "text/name_plates.h"

namespace {

// The search stops at capacity, so a field with no zero byte is reported without reading past its
// end; a zero in the last byte still passes.
void CheckTerminated(const char* field, size_t capacity, const char* what) {
  if (!std::memchr(field, 0, capacity)) fuzz::Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  // Kept from input to input, so each load runs over a table that the previous input filled and
  // changed.
  static VariableTable variables;
  variables.LoadFromText(text);
  if (variables.Count() < 0 || variables.Count() > VariableTable::kSlots)
    fuzz::Fail("variable count outside the table");
  for (int i = 0; i < variables.Count(); ++i) {
    const VariableSlot& slot = variables.At(i);
    CheckTerminated(slot.name, sizeof slot.name, "variable name not terminated");
    // The name comes from the input, so this evaluates arbitrary text; the result is dropped, as
    // only the reading is exercised.
    Evaluate(variables, slot.name);
    // Added as unsigned because a signed sum would overflow at the top: 2147483647 becomes
    // -2147483648 here, and SetValue is handed that extreme too.
    variables.SetValue(slot.name, static_cast<int32_t>(static_cast<uint32_t>(slot.value) + 1u));
  }
  variables.ResetGameVariables();

  CIconTable icons;
  icons.Parse(data, size);
  for (int i = 0; i < icons.Count(); ++i) {
    const IconEntry* e = icons.Entry(i);
    CheckTerminated(e->name, sizeof e->name, "icon name not terminated");
    CheckTerminated(e->file, sizeof e->file, "icon file not terminated");
  }

  CNamePlateTable plates;
  plates.Parse(data, size);
  int plateX = 0, plateY = 0;
  // Only the lookup itself is exercised: neither its result nor the position is checked.
  plates.FindNamePlate("x", plateX, plateY);

  std::vector<PictureMaskEntry> masks = ParsePictureMaskTable(std::string(text));
  if (masks.size() > static_cast<size_t>(CScene::kMaxMaskEntries)) fuzz::Fail("too many mask entries");
  for (const PictureMaskEntry& e : masks) {
    CheckTerminated(e.picture, sizeof e.picture, "mask picture name not terminated");
    CheckTerminated(e.mask, sizeof e.mask, "mask name not terminated");
  }

  static SystemData speakers;
  LoadSpeakerTable(speakers, std::string(text));
  for (int i = 0; i < SystemData::kSpeakers; ++i) {
    CheckTerminated(speakers.speakerNames[i], SystemData::kSpeakerNameSize, "speaker name not terminated");
    // With the same name in places 3 and 7, both lookups must give 3 or less; 7 for place 3 fails.
    // A negative result passes.
    if (speakers.FindSpeaker(speakers.speakerNames[i]) > i) fuzz::Fail("a speaker found after its own place");
  }
  return 0;
}
