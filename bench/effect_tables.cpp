// Cost of the lookup tables for the 800 x 600 screen: preparing them at start-up (with and
// without a cache file), making each table on its first use (computed, or read from the file),
// making them all, the entries a Circle run takes instead of whole tables, the distance table Water and Whirl make at each start, and the
// straightforward per-pixel formula loop that the computed build replaces.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effects/effect_tables.h"
#include "effects/transitions/block_distances.h"
#include "effects/transitions/circle.h"

namespace {

constexpr int W = 800, H = 600;

// A complete cache file of the computed tables, removed at the end of the run.
const std::string& CacheFile() {
  static const std::string path = [] {
    const std::string p = "/tmp/bench_effect_tables_" + std::to_string(getpid()) + ".dat";
    CEffectTables t;
    t.BuildComputed(W, H);
    t.WriteCache(p);
    std::atexit([] { std::remove(("/tmp/bench_effect_tables_" + std::to_string(getpid()) + ".dat").c_str()); });
    return p;
  }();
  return path;
}

const void* Ask(const CEffectTables& t, CEffectTables::Table table) {
  switch (table) {
    case CEffectTables::kFloatSine: return t.FloatSine();
    case CEffectTables::kAngle: return t.Angle();
    case CEffectTables::kRadial: return t.Radial();
    case CEffectTables::kRamp: return t.Ramp();
    case CEffectTables::kSine: return t.Sine();
    case CEffectTables::kCosine: return t.Cosine();
    default: return nullptr;
  }
}

void Prepare(benchmark::State& state, bool fromFile) {
  const std::string path = fromFile ? CacheFile() : std::string();
  for (auto _ : state) {
    CEffectTables t;
    t.Build(W, H, path);
    if (t.FromCache() != fromFile) state.SkipWithError("cache file not used as asked");
    benchmark::DoNotOptimize(t.width);
  }
}

// Times `use` on tables just prepared (from the cache file or computed); the preparing and the
// tables' end are not timed.
template <typename Use>
void TimeOnPreparedTables(benchmark::State& state, bool fromFile, Use use) {
  const std::string path = fromFile ? CacheFile() : std::string();
  for (auto _ : state) {
    state.PauseTiming();
    {
      CEffectTables t;
      t.Build(W, H, path);
      state.ResumeTiming();
      use(t);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// One table's first use.
void MakeOne(benchmark::State& state, bool fromFile, CEffectTables::Table table) {
  TimeOnPreparedTables(state, fromFile, [&](CEffectTables& t) { benchmark::DoNotOptimize(Ask(t, table)); });
}

// Preparing and making every table, as start-up did when the tables were made at once.
void MakeAll(benchmark::State& state, bool fromFile) {
  const std::string path = fromFile ? CacheFile() : std::string();
  for (auto _ : state) {
    CEffectTables t;
    t.Build(W, H, path);
    for (int table = 0; table < CEffectTables::kTableCount; ++table)
      benchmark::DoNotOptimize(Ask(t, static_cast<CEffectTables::Table>(table)));
  }
}

// The block corners and ramp column a Circle run in the mode takes on its first start, the
// whole tables not made.
void CircleBlocks(benchmark::State& state, bool fromFile, bool radial) {
  TimeOnPreparedTables(state, fromFile, [&](CEffectTables& t) {
    const CircleBlockTables blocks = CircleBlockTablesFrom(t, radial);
    if (!blocks.Made()) state.SkipWithError("no block tables");
    benchmark::DoNotOptimize(blocks.corners.data());
  });
}

void BM_BlockDistances(benchmark::State& state) {
  for (auto _ : state) {
    CBlockDistances d;
    d.Make(W, H);
    benchmark::DoNotOptimize(d.Row(0));
  }
}

// The per-pixel formulas evaluated pixel by pixel, as a reference for the computed build.
void BM_FormulaLoop(benchmark::State& state) {
  std::vector<int16_t> angle(size_t(W) * H), radial(size_t(W) * H);
  for (auto _ : state) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        angle[size_t(y) * W + x] = CEffectTables::AngleEntry(x - W / 2, y - H / 2);
        radial[size_t(y) * W + x] = CEffectTables::RadialEntry(x - W / 2, y - H / 2);
      }
    benchmark::DoNotOptimize(angle.data());
    benchmark::DoNotOptimize(radial.data());
  }
}

const bool kRegistered = [] {
  const char* names[] = {"FloatSine", "Angle", "Radial", "Ramp", "Sine", "Cosine"};
  for (bool fromFile : {false, true}) {
    const std::string source = fromFile ? "/file" : "/computed";
    benchmark::RegisterBenchmark(("Prepare" + source).c_str(), [fromFile](benchmark::State& s) { Prepare(s, fromFile); })
        ->Unit(benchmark::kMillisecond);
    for (int table = 0; table < CEffectTables::kTableCount; ++table) {
      if (fromFile && table == CEffectTables::kFloatSine) continue;  // never in the file
      benchmark::RegisterBenchmark(("FirstUse/" + std::string(names[table]) + source).c_str(),
                                   [fromFile, table](benchmark::State& s) {
                                     MakeOne(s, fromFile, static_cast<CEffectTables::Table>(table));
                                   })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(50);  // the untimed preparing would otherwise run for minutes
    }
    for (bool radial : {true, false})
      benchmark::RegisterBenchmark(("CircleBlocks/" + std::string(radial ? "Inside" : "Sweep") + source).c_str(),
                                   [fromFile, radial](benchmark::State& s) { CircleBlocks(s, fromFile, radial); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(50);
    benchmark::RegisterBenchmark(("AllTables" + source).c_str(), [fromFile](benchmark::State& s) { MakeAll(s, fromFile); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BlockDistances", BM_BlockDistances)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FormulaLoop", BM_FormulaLoop)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
