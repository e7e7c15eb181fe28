// Cost of one transition frame at 800 × 600, per kind and pixel format: each benchmark
// iteration plays one whole transition on the virtual clock (a frame every 33 ms) and reports
// the median of its frame times as the iteration time. A frame is the drawing and the handing of
// the changed part to the host (kept in its format, as the Qt host keeps it); "draw_ms" is the
// median of the drawing alone.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/presented_picture.h"
#include "transition_world.h"

namespace {

constexpr int kW = 800, kH = 600;

double NowSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::unique_ptr<CDirectDrawSurface> Picture(int format, int w, int h, int seed) {
  auto s = std::make_unique<CDirectDrawSurface>();
  s->CreateInFormat(w, h, CDirectDrawSurface::kCapsSystemMemory, format);
  for (int y = 0; y < h; y += 8)
    for (int x = 0; x < w; x += 8)
      s->FillRect(x, y, 8, 8, (x * 3 + seed) & 255, (y * 5 + seed) & 255, (x + y + seed) & 255);
  s->alpha.Fill(0);
  s->alpha.FillRect(w / 4, h / 4, w / 2, h / 2, 160);
  return s;
}

const CEffectTables& Tables() {
  static CEffectTables tables;
  if (!tables.Built()) tables.BuildComputed(kW, kH);
  return tables;
}

void Mask(const char*, int w, int h, CGrayMap& into) {
  into.Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) into.Row(y)[x] = static_cast<uint8_t>((x + y) * 255 / (w + h));
}

// The world with its presenting: the changed part of every frame handed over as the host takes it.
struct World : transition_bench::World {
  explicit World(int format) : transition_bench::World(format, kW, kH, &Tables(), Picture, Mask) {}

  PresentedPicture presented{kW, kH};

  void Present() {
    const DirtyRect d = screen->GetDirty();
    screen->ClearDirty();
    const PresentFrame frame{screen->memory, screen->FormatCode(), screen->Pitch(), kW, kH,
                             HostRect{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, kW), std::min(d.bottom, kH)}};
    if (!frame.dirty.Empty()) presented.Store(frame);
  }
};

void RunKind(benchmark::State& state, int format, const transition_bench::Starter& start) {
  UseVirtualClock(0);
  World world(format);
  std::vector<double> frames, draws;
  for (auto _ : state) {
    frames.clear();
    draws.clear();
    CTransition* t = start(world);
    while (t->IsRunning() && frames.size() < 1000) {
      AdvanceVirtualClock(33);
      const double t0 = NowSeconds();
      world.tasks.Run(0);
      const double t1 = NowSeconds();
      world.Present();
      frames.push_back(NowSeconds() - t0);
      draws.push_back(t1 - t0);
      world.tasks.Run(1);
      world.tasks.EndFrame();
    }
    const size_t longestAt =
        frames.empty() ? 0 : static_cast<size_t>(std::max_element(frames.begin(), frames.end()) - frames.begin());
    std::sort(frames.begin(), frames.end());
    const double median = frames.empty() ? 0 : frames[frames.size() / 2];
    state.SetIterationTime(median);
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["max_ms"] = frames.empty() ? 0 : frames.back() * 1000;
    state.counters["max_at"] = static_cast<double>(longestAt);  // which frame of the run, from 0
    std::sort(draws.begin(), draws.end());
    state.counters["draw_ms"] = draws.empty() ? 0 : draws[draws.size() / 2] * 1000;
  }
  UseRealClock();
}

// The start-up cost of the tables the pixel-moving kinds build when they are made.
void BM_DistortionTables(benchmark::State& state) {
  TransitionEnv env;
  for (auto _ : state) {
    CRasterTransition raster(&env);
    CWaterTransition water(&env, kW, kH);
    CWhirlTransition whirl(&env, kW, kH);
    benchmark::DoNotOptimize(raster.Wave(255, 64) + water.Distance(0, 0) + whirl.Distance(0, 0));
  }
}
BENCHMARK(BM_DistortionTables)->Unit(benchmark::kMillisecond);

const bool kRegistered = [] {
  // Circle reads the lookup tables, which also exist for the whole run in the application.
  for (const transition_bench::KindCase& k : transition_bench::Kinds()) {
    if (!k.timed) continue;
    for (int format : {8888, 565}) {
      const std::string name = std::string(k.name) + "/" + std::to_string(format);
      benchmark::RegisterBenchmark(name.c_str(), [format, &k](benchmark::State& s) { RunKind(s, format, k.start); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
