// One weather frame (every particle moved, then drawn) into an 800 x 600 back buffer in 8888,
// for rain, snow and leaves with 120, 500 and 2000 particles, after the particles have had
// time to fall into view.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/effect_tables.h"
#include "effects/weather/weather.h"
#include "graphics/pixel_format.h"
#include "bmp_fixture.h"
#include "platform/clock.h"

namespace {

// A sheet of round blobs of the colour on green (the colour key), one in every cell-sized square.
void WriteBmp(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  fixture::WriteFileBytes(path, fixture::MakeBmp24(w, h, [&](int x, int y, uint8_t* p) {
    const int cx = x % h - h / 2, cy = y - h / 2;
    const bool inside = cx * cx + cy * cy < (h / 2) * (h / 2);
    p[0] = inside ? b : 0;
    p[1] = inside ? g : 255;
    p[2] = inside ? r : 0;
  }));
}

// The pictures the effects read, in a scratch folder that is the working directory.
struct Pictures {
  Pictures() {
    char pattern[] = "/tmp/bench_weather_XXXXXX";
    dir = mkdtemp(pattern);
    if (chdir(dir.c_str()) != 0) std::perror("chdir");
    WriteBmp("yuki.bmp", 16, 16, 255, 255, 255);
    const int widths[] = {48 * 6, 48 * 8, 48 * 8, 80 * 6, 80 * 8, 112 * 8, 80 * 6, 80 * 8, 112 * 8};
    const int heights[] = {48, 48, 48, 64, 80, 48, 64, 80, 48};
    for (int i = 0; i < CLeafEffect::kSheets; ++i)
      WriteBmp(CLeafEffect::kSheetNames[i], widths[i], heights[i], 220, 120, 160);
  }
  ~Pictures() { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string dir;
};

enum Kind { kRain, kSnow, kLeaf };

void BM_WeatherFrame(benchmark::State& state) {
  static Pictures pictures;
  GetEffectTables().Build(800, 600);
  UseVirtualClock(1000);
  CTaskManager tasks;
  CDirectDrawSurface backBuffer;
  backBuffer.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, kFormat8888);
  CWeather weather(tasks, &backBuffer, nullptr);
  const Kind kind = static_cast<Kind>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  const char* on[] = {"ON", "0", "0"};
  const char* n[] = {nullptr};
  const std::string countText = std::to_string(count);
  n[0] = countText.c_str();
  CWeatherEffect* effect = nullptr;
  switch (kind) {
    case kRain:
      weather.Rain(on, 1);
      weather.RainPow(n, 1);
      effect = &weather.rain;
      break;
    case kSnow:
      weather.snow.SetInterval(0);
      weather.Snow(on, 1);
      weather.SnowPow(n, 1);
      effect = &weather.snow;
      break;
    case kLeaf:
      weather.Leaf(on, 3);
      weather.LeafPow(n, 1);
      effect = &weather.leaf;
      break;
  }
  const char* wind[] = {"0", "1", "0"};
  weather.WindDirection(wind, 3);
  // Flakes and leaves spawn above the view and fall slowly: let them fill the screen first.
  for (int i = 0; i < 1500; ++i) {
    AdvanceVirtualClock(64);
    effect->Frame();
  }
  for (auto _ : state) {
    AdvanceVirtualClock(64);  // every frame moves, rain included
    effect->Frame();
    benchmark::DoNotOptimize(backBuffer.Row(0));
  }
  int visible = 0;
  for (CTask* t = effect->particles.Head()->next; t && t != effect->particles.Tail(); t = t->next)
    visible += static_cast<CWeatherParticle*>(t)->visible;
  state.counters["particles"] = effect->ListedParticles();
  state.counters["visible"] = visible;
  weather.StopAll();
  tasks.Clear();
  UseRealClock();
}
BENCHMARK(BM_WeatherFrame)
    ->ArgNames({"kind", "count"})
    ->ArgsProduct({{kRain, kSnow, kLeaf}, {120, 500, 2000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
