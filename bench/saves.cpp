// Saving (thumbnail, state block, scramble, write and rename with flushes), loading (read,
// decode, check) and opening the save manager over 100 save files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "persist/save_manager.h"
#include "persist/saved_game.h"
#include "persist/system_data.h"
#include "platform/headless/scripted_dialog_view.h"
#include "platform/paths.h"
#include "resources/script_files.h"
#include "script/script_program.h"
#include "script/variable_binding.h"
#include "state/script_state.h"
#include "script/variable_table.h"

namespace {

const std::string kKey = "mIr4S0lk";

// mkdtemp rewrites the six X characters inside pattern and returns a pointer into that local
// array, so the name has to be copied into the returned string before the array goes away.
std::string TempDir() {
  char pattern[] = "/tmp/krv_bench_save_XXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir ? dir : "/tmp";
}

struct Fixture {
  // Members are built in declaration order: variables stands before binding because binding's
  // constructor takes it, and the table is filled only afterwards, in this body.
  Fixture() : dir(TempDir()), state(std::make_unique<ScriptState>()) {
    state->Reset();
    std::strcpy(state->fileName, "main.txt");
    state->counter = 1;
    std::string csv = "name,initial,min,max\r\n";
    // Rows v0 to v1999, each starting at 0 with the range 0 to 100, give the saves a large
    // variable table.
    for (int i = 0; i < 2000; ++i) csv += "v" + std::to_string(i) + ",0,0,100\r\n";
    variables.LoadFromText(csv);
    // Answers 2 for any script name, so loading needs no script on disk; the state's counter of 1
    // stays below it.
    statements = [](const char*) { return 2; };
    screen.resize(800 * 600);
    // The product is shifted before the cast cuts it to 32 bits, and the OR then forces the top
    // byte to FF. For i = 1, 0x9E3779B1 becomes 0x9E3779 and the pixel 0xFF9E3779.
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  }
  ~Fixture() { std::system(("rm -rf " + dir).c_str()); }
  // The header and thumbnail are made anew on each call, so their cost is part of every timed
  // save.
  int Save(const std::string& path) {
    SaveHeaderBlock header;
    SetSaveTime(header.slot, 2026, 12, 18, 21, 0);
    MakeThumbnail(screen.data(), 800, 600, header.thumbnail);
    return SaveGame(path, header, *state, binding, kKey);
  }
  std::string dir;
  std::unique_ptr<ScriptState> state;
  VariableTable variables;
  CVariableBinding binding{variables};
  StatementCounter statements;
  std::vector<uint32_t> screen;
};

void BM_SaveGame(benchmark::State& s) {
  Fixture f;
  const std::string path = SaveFilePath(f.dir, 1);
  for (auto _ : s) benchmark::DoNotOptimize(f.Save(path));
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& s) {
  Fixture f;
  const std::string path = SaveFilePath(f.dir, 1);
  f.Save(path);
  // Loading fills a separate state, allocated once outside the timing, but shares the fixture's
  // variable binding.
  auto target = std::make_unique<ScriptState>();
  SaveHeaderBlock header;
  for (auto _ : s) benchmark::DoNotOptimize(LoadGame(path, f.statements, kKey, header, *target, f.binding));
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

// Only the folder matters here: saving reports 0 without writing, and loading always answers
// kLoadMissing.
class FolderTarget : public ISaveTarget {
 public:
  explicit FolderTarget(std::string folder) : folder_(std::move(folder)) {}
  std::string SaveFolder() const override { return folder_; }
  void DescribeGame(SlotHeader&) override {}
  int SaveTo(const std::string&, const SlotHeader&) override { return 0; }
  int LoadFrom(const std::string&) override { return kLoadMissing; }

 private:
  std::string folder_;
};

void BM_OpenSaveManager100Files(benchmark::State& s) {
  Fixture f;
  for (int slot = 1; slot <= 100; ++slot) f.Save(SaveFilePath(f.dir, slot));
  FolderTarget target(f.dir);
  SystemData system{};
  for (auto _ : s) {
    // Built inside the loop so that no iteration reuses an earlier manager; the view is declared
    // after it and so destroyed first.
    CSaveManager manager(target, system, 1);
    ScriptedDialogView view(SaveManagerDialog(), manager, nullptr, nullptr);
    view.Open();
    benchmark::DoNotOptimize(manager.fileCount);
  }
}
BENCHMARK(BM_OpenSaveManager100Files)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
