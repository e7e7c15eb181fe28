// Helpers for the weather tests: a back buffer, pictures written as BMP files, stepping frames.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "effects/weather/weather.h"
#include "graphics/pixel_format.h"
#include "platform/clock.h"
#include "base/engine_random.h"

namespace weather_test {

// A 24-bit BMP of w × h filled with one colour.
inline void WriteBmp(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  ASSERT_TRUE(fixture::WriteFileBytes(path, fixture::MakeFlatBmp24(w, h, r, g, b)));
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
