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

#include "base/msg_receiver.h"
#include "base/task.h"
#include "effects/effect_tables.h"
#include "effects/transitions/transition_set.h"
#include "graphics/surface.h"
#include "platform/clock.h"
#include "platform/presented_picture.h"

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

struct World {
  explicit World(int format)
      : screen(Picture(format, kW, kH, 0)),
        before(Picture(format, kW, kH, 40)),
        after(Picture(format, kW, kH, 90)),
        wide(Picture(format, 2 * kW, 2 * kH, 10)),
        character(Picture(format, 200, 400, 70)) {
    env.tasks = &tasks;
    env.receivers = &receivers;
    env.showError = [](const char*) {};
    // Pattern strips of 10 cells of 80 × 60 and three full-screen sequence pictures.
    env.loadPicture = [format](const char* name, int, CDirectDrawSurface& into) {
      const std::string n = name;
      auto p = n == "pattern" ? Picture(format, 800, 60, 5) : Picture(format, kW, kH, static_cast<int>(n.size()));
      into.CreateInFormat(p->Width(), p->Height(), CDirectDrawSurface::kCapsSystemMemory, format);
      into.Blt(0, 0, p->Width(), p->Height(), p.get(), 0, 0, 0);
      into.alpha.CopyRect(0, 0, p->Width(), p->Height(), p->alpha, 0, 0, 0);
      return true;
    };
    env.loadMask = [](const char*, CGrayMap& into) {
      into.Create(kW, kH);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) into.Row(y)[x] = static_cast<uint8_t>((x + y) * 255 / (kW + kH));
      return true;
    };
    set = std::make_unique<CTransitionSet>(env, &Tables());
    const char table[] = "seq_枚数=3\r\nseq_0=a,300\r\nseq_1=bb,600\r\nseq_2=ccc,1000\r\n";
    set->InstantChange().SetTable(reinterpret_cast<const uint8_t*>(table), sizeof table - 1);
  }

  CTaskManager tasks;
  CMsgReceiverList receivers;
  TransitionEnv env;
  std::unique_ptr<CDirectDrawSurface> screen, before, after, wide, character;
  std::unique_ptr<CTransitionSet> set;
  PresentedPicture presented{kW, kH};

  void Present() {
    const DirtyRect d = screen->GetDirty();
    screen->ClearDirty();
    const PresentFrame frame{screen->memory, screen->FormatCode(), screen->Pitch(), kW, kH,
                             HostRect{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, kW), std::min(d.bottom, kH)}};
    if (!frame.dirty.Empty()) presented.Store(frame);
  }
};

using Starter = std::function<CTransition*(World&)>;

void RunKind(benchmark::State& state, int format, const Starter& start) {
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
    std::sort(frames.begin(), frames.end());
    const double median = frames.empty() ? 0 : frames[frames.size() / 2];
    state.SetIterationTime(median);
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["max_ms"] = frames.empty() ? 0 : frames.back() * 1000;
    std::sort(draws.begin(), draws.end());
    state.counters["draw_ms"] = draws.empty() ? 0 : draws[draws.size() / 2] * 1000;
  }
  UseRealClock();
}

struct KindCase {
  const char* name;
  Starter start;
};

const std::vector<KindCase>& Kinds() {
  static const std::vector<KindCase> kinds = {
      {"Cross", [](World& w) { w.set->Cross().Start(w.screen.get(), w.before.get(), w.after.get(), 1000); return &w.set->Cross(); }},
      {"Cross2", [](World& w) { w.set->Cross2().Start(w.screen.get(), w.after.get(), 1000); return &w.set->Cross2(); }},
      {"NoiseC", [](World& w) { w.set->Noise().Start(w.screen.get(), w.before.get(), w.after.get(), 1000); return &w.set->Noise(); }},
      {"Waip_x", [](World& w) { w.set->Waip().Start(w.screen.get(), w.before.get(), w.after.get(), true, true, 1000); return &w.set->Waip(); }},
      {"Waip_rows", [](World& w) { w.set->Waip().Start(w.screen.get(), w.before.get(), w.after.get(), false, true, 1000); return &w.set->Waip(); }},
      {"Blind_x", [](World& w) { w.set->Blind().Start(w.screen.get(), w.before.get(), w.after.get(), true, false, 1000); return &w.set->Blind(); }},
      {"Blind_rows", [](World& w) { w.set->Blind().Start(w.screen.get(), w.before.get(), w.after.get(), false, false, 1000); return &w.set->Blind(); }},
      {"Circle_inside", [](World& w) { w.set->Circle().Start(w.screen.get(), w.before.get(), w.after.get(), true, 1000); return &w.set->Circle(); }},
      {"Circle_angular", [](World& w) { w.set->Circle().Start(w.screen.get(), w.before.get(), w.after.get(), false, 1000); return &w.set->Circle(); }},
      {"Pattern", [](World& w) { w.set->Pattern().Start(1000, "pattern", 10, 80, 60, w.screen.get(), w.after.get()); return &w.set->Pattern(); }},
      {"InstantChange", [](World& w) { w.set->InstantChange().Start(w.screen.get(), "seq", 1); return &w.set->InstantChange(); }},
      {"Scroll", [](World& w) { w.set->Scroll().Start(1000, 0, 0, 800, 600, w.screen.get(), w.wide.get()); return &w.set->Scroll(); }},
      {"Scroll2", [](World& w) { w.set->Scroll2().Start(1000, 0, 0, 800, 600, w.screen.get(), w.wide.get(), 300, 100, w.character.get()); return &w.set->Scroll2(); }},
      {"AlphaC", [](World& w) { w.set->AlphaC().Start(1000, "m", 0, 2048, true, w.screen.get(), w.before.get(), w.after.get()); return &w.set->AlphaC(); }},
      {"ImageCross", [](World& w) { w.set->ImageCross().Start(1000, "m", w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross(); }},
      {"ImageBlind_soft", [](World& w) { w.set->ImageBlind().Start(1000, "m", true, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageBlind(); }},
      {"ImageCross2_right", [](World& w) { w.set->ImageCross2().Start(1000, "m", 2, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross2(); }},
      {"ImageCross2_top", [](World& w) { w.set->ImageCross2().Start(1000, "m", 1, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross2(); }},
      {"Raster", [](World& w) { w.set->Raster().Start(1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Raster(); }},
      {"Water", [](World& w) { w.set->Water().Start(1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Water(); }},
      {"Whirl", [](World& w) { w.set->Whirl().Start(1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Whirl(); }},
      {"Zoom", [](World& w) { w.set->Zoom().Start(0, 1024, 1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Zoom(); }},
      {"ZoomR", [](World& w) { w.set->ZoomR().Start(0, 1024, 1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ZoomR(); }},
      {"Effect_Water", [](World& w) { w.set->Water().StartEffect(1000, 128, w.screen.get(), w.after.get()); return &w.set->Water(); }},
      {"Effect_Rotate", [](World& w) { w.set->Rotate().Start(1000, false, w.screen.get(), w.after.get()); return &w.set->Rotate(); }},
      {"Effect_Shake", [](World& w) { w.set->Shake().Start(CShakeEffect::kBoth, 1, w.screen.get(), w.after.get()); return &w.set->Shake(); }},
      {"Effect_Blur", [](World& w) { w.set->Blur().Start(true, 1024, 2048, 128, 1000, w.screen.get(), w.after.get()); return &w.set->Blur(); }},
      {"Effect_Blur2", [](World& w) { w.set->Blur2().Start(true, 128, 100, w.screen.get(), w.after.get()); return &w.set->Blur2(); }},
  };
  return kinds;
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
  for (const KindCase& k : Kinds())
    for (int format : {8888, 565}) {
      const std::string name = std::string(k.name) + "/" + std::to_string(format);
      benchmark::RegisterBenchmark(name.c_str(), [format, &k](benchmark::State& s) { RunKind(s, format, k.start); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
    }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
