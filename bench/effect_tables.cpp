// Start-up cost of the effect lookup tables for the 800 x 600 screen: computing every table,
// reading them from a complete cache file, and the straightforward per-pixel formula loop that
// the computed build replaces.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effects/effect_tables.h"

namespace {

constexpr int W = 800, H = 600;

void BM_BuildComputed(benchmark::State& state) {
  for (auto _ : state) {
    CEffectTables t;
    t.BuildComputed(W, H);
    benchmark::DoNotOptimize(t.angle);
  }
}
BENCHMARK(BM_BuildComputed)->Unit(benchmark::kMillisecond);

void BM_BuildFromCacheFile(benchmark::State& state) {
  const std::string path = "/tmp/bench_effect_tables_" + std::to_string(getpid()) + ".dat";
  {
    CEffectTables t;
    t.BuildComputed(W, H);
    t.WriteCache(path);
  }
  for (auto _ : state) {
    CEffectTables t;
    t.Build(W, H, path);
    if (!t.FromCache()) state.SkipWithError("cache file not used");
    benchmark::DoNotOptimize(t.angle);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_BuildFromCacheFile)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_FormulaLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
