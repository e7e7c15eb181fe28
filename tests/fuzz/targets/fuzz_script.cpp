// Scripts: any text tokenizes into statements and labels, every statement parses, and the
// interpreter runs it (flow control, conditions, variables, arithmetic, calls across files,
// read flags) for a bounded number of statements.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/engine_random.h"
#include "fuzz_support.h"
#include "persist/read_flags.h"
#include "persist/system_data.h"
#include "script/script_engine.h"
#include "resources/script_files.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"

namespace {

constexpr char kVariables[] =
    "name,initial,min,max\r\na,0,-100,100\r\nb,5,0,10\r\nG_flag,0,0,1\r\ng_scene_mode,0,0,10\r\n"
    "wide,0,-2147483648,2147483647\r\n";
// A second file that the fuzzed one may call or jump into.
constexpr char kOther[] = "[sub]\r\n<Add a,1>\r\n<Return>\r\n[top]\r\n<KW>\r\n#\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  // The tokenizer and the parser on every statement, whatever the interpreter reaches.
  ScriptProgram program;
  program.Tokenize(text);
  for (int i = 0; i < program.Count(); ++i) {
    if (program.Statement(i)->text.size() > ScriptProgram::kMaxStatementBytes)
      fuzz::Fail("a statement longer than the limit");
  }
  for (const ScriptLabel& label : program.Labels()) {
    if (label.index < 0 || label.index > program.Count()) fuzz::Fail("a label outside the program");
    if (program.FindLabel(label.name) > label.index) fuzz::Fail("a label found after its first place");
  }
  program.CountStops(program.Count());

  CMemoryScriptFiles files;
  files.Add("main.txt", text);
  files.Add("other.txt", kOther);
  files.Add("num.csv", kVariables);
  // A fresh table per input, copied from one loaded once (loading clears all 2000 slots twice).
  static const VariableTable loaded = [] {
    VariableTable t;
    t.LoadFromText(kVariables);
    return t;
  }();
  static VariableTable table;
  table = loaded;
  CVariableBinding binding(table);
  // Built once for the scripts as they are before the input replaces main.txt: flags of stops
  // that the input adds lie outside the buffer, which is what a stale file gives too.
  static const CReadFlags pristine = [] {
    CMemoryScriptFiles demo;
    demo.Add("main.txt", "<KW><KW>\r\n");
    demo.Add("other.txt", kOther);
    demo.Add("num.csv", kVariables);
    CReadFlags f;
    if (!f.BuildReadFlags(fuzz::ScratchFolder(), demo)) std::abort();
    return f;
  }();
  CReadFlags flags = pristine;
  SystemData system;
  ScriptEngine engine;
  // Each run stops at the next wait (or after 100 statements); twenty of them reach as much of
  // the interpreter, on the same corpus, as twenty runs of 500 statements did, at twice the speed.
  engine.runBudget = 100;
  engine.SetScriptFiles(&files);
  engine.SetVariables(&binding);
  engine.SetReadFlags(&flags);
  engine.SetSystemData(&system);
  SetEngineRandomState(1);  // as at the start of a process, so that a reproducer replays alone
  if (!engine.LoadScript("main.txt")) return 0;
  for (int i = 0; i < program.Count(); ++i) engine.ParseCommand(program.Statement(i)->text);
  for (int run = 0; run < 20 && !engine.storyEnded; ++run) engine.RunScript();
  return 0;
}
