// Helpers for the weather tests: a back buffer, pictures written as BMP files, stepping frames.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/weather/weather.h"
#include "graphics/pixel_format.h"
#include "platform/clock.h"
#include "script/engine_random.h"

namespace weather_test {

// A 24-bit BMP of w × h filled with one colour.
inline void WriteBmp(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t imageSize = uint32_t(stride) * h, fileSize = 54 + imageSize;
  std::vector<uint8_t> f(fileSize, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, fileSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  f[26] = 1;
  f[28] = 24;
  put32(34, imageSize);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &f[54 + size_t(y) * stride + size_t(x) * 3];
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(f.data(), 1, f.size(), file);
  std::fclose(file);
}

class WeatherTest : public testing::Test {
 protected:
  void SetUp() override {
    UseVirtualClock(1000);
    SetEngineRandomState(1);
    char pattern[] = "/tmp/weather_test_XXXXXX";
    dir = mkdtemp(pattern);
    ASSERT_EQ(backBuffer.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, kFormat8888), 0);
  }
  void TearDown() override {
    weather.StopAll();
    tasks.Clear();
    std::system(("rm -rf '" + dir + "'").c_str());
    UseRealClock();
  }
  // One frame of the application's list at 30 frames per second.
  void Frames(int n, uint32_t ms = 33) {
    for (int i = 0; i < n; ++i) {
      AdvanceVirtualClock(ms);
      tasks.Run(0);
      tasks.Run(1);
      tasks.EndFrame();
    }
  }
  template <typename F>
  void ForEachParticle(CWeatherEffect& effect, F f) {
    for (CTask* t = effect.particles.Head()->next; t && t != effect.particles.Tail(); t = t->next)
      f(*static_cast<CWeatherParticle*>(t));
  }
  int Cmd(const char* name, std::vector<const char*> args = {}) {
    return weather.Command(name, args.data(), int(args.size()));
  }
  bool AnyPixelSet() {
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800 * 4; ++x)
        if (backBuffer.Row(y)[x]) return true;
    return false;
  }

  std::string dir;
  CTaskManager tasks;
  CDirectDrawSurface backBuffer;
  CWeather weather{tasks, &backBuffer, nullptr};
};

}  // namespace weather_test
