// Cost of one transition frame at 800 × 600, per kind and pixel format: each benchmark
// iteration plays one whole transition on the virtual clock (a frame every 33 ms) and reports
// the median of its frame times as the iteration time. A frame is the drawing and the handing of
// the changed part to the host (kept in its format, as the Qt host keeps it); "draw_ms" is the
// median of the drawing alone; "max_ms" the longest frame, "max_at" which frame it is (from 0)
// and "max_faults" the page faults taken in it (the first touch of freshly mapped memory).
// "start_ms" and "start_faults" are the same for the start of the run, which is not one of its
// frames: the game starts a transition in the script's part of the frame before its first one.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/heap_settings.h"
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

// Page faults of this process so far (each first touch of a freshly mapped page is one).
long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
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
  std::vector<long> faults;
  for (auto _ : state) {
    frames.clear();
    draws.clear();
    faults.clear();
    const long startFaults0 = PageFaults();
    const double start0 = NowSeconds();
    CTransition* t = start(world);
    const double startTime = NowSeconds() - start0;
    const long startFaults = PageFaults() - startFaults0;
    while (t->IsRunning() && frames.size() < 1000) {
      AdvanceVirtualClock(33);
      const long faults0 = PageFaults();
      const double t0 = NowSeconds();
      world.tasks.Run(0);
      const double t1 = NowSeconds();
      world.Present();
      frames.push_back(NowSeconds() - t0);
      faults.push_back(PageFaults() - faults0);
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
    state.counters["start_ms"] = startTime * 1000;  // the start itself, in the script's frame
    state.counters["start_faults"] = static_cast<double>(startFaults);
    state.counters["max_faults"] = faults.empty() ? 0 : static_cast<double>(faults[longestAt]);  // in that frame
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
  // The application's allocator settings, so that a start takes fresh memory as it does in the game.
  UseSteadyHeapSettings();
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
