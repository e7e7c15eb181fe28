// Tokenizing and running a long generated script: statements per second.
#include <benchmark/benchmark.h>

#include <string>

#include "script/script_engine.h"
#include "resources/script_files.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"

namespace {

constexpr int kStatements = 100000;

// Text lines, click waits, arithmetic, conditions and calls in roughly story proportions.
std::string MakeScript() {
  std::string s;
  int count = 0;
  // Ten lines add 11 to count. After 9090 rounds it is 99990, and the next round reaches exactly
  // 100000 at its case 8, where the loop stops.
  for (int i = 0; count < kStatements; ++i) {
    switch (i % 10) {
      case 0: s += "[L" + std::to_string(i) + "]\r\n"; break;
      case 1: s += "これは生成された本文の一行です。変数の値は変わります。\r\n"; ++count; break;
      case 2: s += "<Add counter, 3>\r\n"; ++count; break;
      case 3: s += "<If L" + std::to_string(i + 7) + ", (counter>=1000000)>\r\n"; ++count; break;
      // Counted as three statements, for the name, the speech and the command.
      case 4: s += "【太郎】「台詞です」<KW>\r\n"; count += 3; break;
      case 5: s += "<WinFontColor 255, 255, 255>//comment\r\n"; ++count; break;
      case 6: s += "<JumpR S>\r\n"; ++count; break;
      case 7: s += "<Mov flag, counter>\r\n"; ++count; break;
      case 8: s += "<SceneSet 第一話>\r\n"; ++count; break;
      case 9: s += "<Rnd dice, 1, 7>\r\n"; ++count; break;
    }
  }
  // The one subroutine that every <JumpR S> calls, placed behind the # line.
  s += "#\r\n[S]<Return>\r\n";
  return s;
}

const std::string& Script() {
  static const std::string script = MakeScript();
  return script;
}

void BM_Tokenize(benchmark::State& state) {
  ScriptProgram program;
  for (auto _ : state) {
    program.Tokenize(Script());
    benchmark::DoNotOptimize(program.Count());
  }
  // Every pass tokenizes the same text, so the last Count() holds for all iterations.
  state.SetItemsProcessed(state.iterations() * program.Count());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Script().size()));
}
BENCHMARK(BM_Tokenize)->Unit(benchmark::kMillisecond);

void BM_RunToEnd(benchmark::State& state) {
  CMemoryScriptFiles files;
  files.Add("main.txt", Script());
  VariableTable table;
  // The upper limits lie far above what the script adds up, so counter is never held back by its
  // range.
  table.LoadFromText("name,initial,min,max\r\ncounter,0,0,2000000000\r\nflag,0,0,2000000000\r\ndice,0,0,10\r\n");
  CVariableBinding binding(table);
  ScriptEngine engine;
  engine.SetScriptFiles(&files);
  engine.SetVariables(&binding);
  int64_t statements = 0;
  for (auto _ : state) {
    // Resetting and loading stay out of the measured time, which leaves only the run itself.
    state.PauseTiming();
    engine.ResetState();
    engine.LoadScript("main.txt");
    state.ResumeTiming();
    while (!engine.storyEnded) engine.RunScript();
    // Added up here because the next iteration's ResetState starts the engine afresh.
    statements += engine.state.counter;
  }
  // Every statement of the file once, plus the calls' returns.
  state.SetItemsProcessed(statements);
}
BENCHMARK(BM_RunToEnd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
