// Save files ("save/File%d.sav"): any file is refused as damaged or passes every check of the
// state block, and a game it loads saves and loads again to the same state.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "persist/saved_game.h"
#include "resources/data_keys.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"
#include "state/script_state.h"

namespace {

// Every script name that ends in ".txt" exists with this many statements, so that the fuzzer
// can reach the checks behind the script's.
int Statements(const char* name) {
  size_t n = std::strlen(name);
  return n > 4 && std::strcmp(name + n - 4, ".txt") == 0 ? 5000 : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchFolder() + "/File1.sav";
  static const std::string again = fuzz::ScratchFolder() + "/File2.sav";
  if (!fuzz::WriteWholeFile(path, data, size)) return 0;
  // A fresh table per input, copied from one loaded once (loading clears all 2000 slots twice).
  static const VariableTable loaded = [] {
    VariableTable t;
    t.LoadFromText("name,initial,min,max\r\na,0,-100,100\r\nG_seen,0,0,1\r\nb,5,0,10\r\n");
    return t;
  }();
  static VariableTable table;
  table = loaded;
  CVariableBinding variables(table);
  static SaveHeaderBlock header;
  static ScriptState state, back;
  header = SaveHeaderBlock();
  state = ScriptState();
  if (LoadGame(path, Statements, SaveFileKey(), header, state, variables) != kLoadDone) return 0;

  static std::vector<uint8_t> first(save_layout::kStateBlockSize), second(save_layout::kStateBlockSize);
  BuildStateBlock(state, variables, first.data());
  if (!SaveGame(again, header, state, variables, SaveFileKey())) return 0;
  back = ScriptState();
  if (LoadGame(again, Statements, SaveFileKey(), header, back, variables) != kLoadDone)
    fuzz::Fail("a saved game does not load again");
  BuildStateBlock(back, variables, second.data());
  if (first != second) fuzz::Fail("a saved game loads again as another state");
  return 0;
}
