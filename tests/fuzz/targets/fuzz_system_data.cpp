// "sys/system.dat": an image of any length loads (a short one over the defaults), its "G_"
// variables reach the variable table, and the image the game would save loads back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "persist/system_data.h"
#include "resources/script_files.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CMemoryScriptFiles files = [] {
    CMemoryScriptFiles f;
    f.Add("name.csv", "r,g,b,name\r\n255,0,0,a\r\n0,255,0,b\r\n");
    return f;
  }();
  // A fresh table per input, copied from one loaded once: loading clears all 2000 slots twice,
  // which cost more than the rest of the run.
  static const VariableTable loaded = [] {
    VariableTable t;
    t.LoadFromText("name,initial,min,max\r\nG_one,0,0,100\r\nplain,1,0,9\r\ng_two,0,-5,5\r\n");
    return t;
  }();
  static VariableTable table;
  table = loaded;
  CVariableBinding variables(table);
  static SystemData record, back;  // large records: kept out of the stack
  record = SystemData();
  LoadSystemDataImage(record, data, size, &variables, &files);
  for (int i = 0; i < SystemData::kSpeakers; ++i) record.FindSpeaker(record.speakerNames[i]);
  std::vector<uint8_t> image = SystemDataImage(record, &variables);
  if (image.size() != SystemData::kSize) fuzz::Fail("a system data image of the wrong size");
  back = SystemData();
  LoadSystemDataImage(back, image.data(), image.size(), &variables, &files);
  if (SystemDataImage(back, &variables) != image) fuzz::Fail("a saved image loads as other bytes");
  return 0;
}
