#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "graphics/frame_timer.h"
#include "weather_fixture.h"

namespace weather_test {
namespace {

TEST_F(WeatherTest, RainStartsWith120DropsAtTheWeatherPriority) {
  EXPECT_EQ(Cmd("Rain", {"ON"}), 1);
  EXPECT_TRUE(weather.rain.Running());
  EXPECT_EQ(weather.rain.count, 120);
  EXPECT_EQ(weather.rain.ListedParticles(), 120);
  EXPECT_TRUE(tasks.Contains(&weather.rain));
  EXPECT_EQ(weather.rain.priority, kPriorityWeather);
  ForEachParticle(weather.rain, [](CWeatherParticle& p) {
    EXPECT_EQ(p.name, "rain");
    EXPECT_EQ(p.priority, 0x80000000u);
    EXPECT_EQ(p.ownedByManager, 1);
    EXPECT_GE(p.position.y, 5.0f);  // spawned above the box: 10 ± 5
    EXPECT_LE(p.position.y, 15.0f);
    EXPECT_LE(std::fabs(p.position.x), 5.0f);
    const float length = static_cast<CRainDrop&>(p).length;
    EXPECT_GE(length, 1.4f);
    EXPECT_LE(length, 2.4f);
  });
  Cmd("Rain", {"ON"});  // ignored while running
  EXPECT_EQ(weather.rain.ListedParticles(), 120);
}

TEST_F(WeatherTest, RainPowZeroStopsAndALaterOnStarts120Again) {
  Cmd("Rain", {"ON"});
  Frames(5);
  Cmd("RainPow", {"0"});
  EXPECT_FALSE(weather.rain.Running());
  EXPECT_EQ(weather.rain.ListedParticles(), 0);
  Frames(1);
  EXPECT_FALSE(tasks.Contains(&weather.rain));  // left the list at the end of its frame
  Cmd("Rain", {"ON"});
  EXPECT_TRUE(weather.rain.Running());
  EXPECT_EQ(weather.rain.ListedParticles(), 120);
  EXPECT_TRUE(tasks.Contains(&weather.rain));
  Cmd("Rain", {"OFF"});
  EXPECT_FALSE(weather.rain.Running());
}

// Lowering the count never takes a drop that is on the screen: each marked drop was invisible
// when it was marked, and the surplus goes until exactly 60 are left.
TEST_F(WeatherTest, FewerDropsLeaveOnlyWhenInvisible) {
  Cmd("Rain", {"ON"});
  Frames(10);
  Cmd("RainPow", {"60"});
  EXPECT_EQ(weather.rain.pendingRemovals, 60);
  int frames = 0;
  while (weather.rain.ListedParticles() > 60 && frames < 2000) {
    Frames(1);
    ++frames;
    ForEachParticle(weather.rain, [](CWeatherParticle& p) {
      if (p.killRequested) {
        EXPECT_EQ(p.visible, 0);
      }
    });
    ASSERT_GE(weather.rain.ListedParticles(), 60);
  }
  EXPECT_EQ(weather.rain.ListedParticles(), 60);
  EXPECT_EQ(weather.rain.pendingRemovals, 0);
  Frames(20);
  EXPECT_EQ(weather.rain.ListedParticles(), 60);
  Cmd("RainPow", {"100"});  // more adds at once
  EXPECT_EQ(weather.rain.ListedParticles(), 100);
  EXPECT_EQ(weather.rain.count, 100);
}

// Raising the count while removals are still due cancels them first, so the number that
// finally remains is the last count given.
TEST_F(WeatherTest, CountsEndAtTheLastOneGiven) {
  struct Case {
    std::vector<const char*> counts;
    int finally;
  } cases[] = {
      {{"60", "120"}, 120},
      {{"60", "90"}, 90},
      {{"60", "30", "100"}, 100},
      {{"200", "50"}, 50},
      {{"99999999"}, CWeatherEffect::kMaxParticles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finally);
    weather.StopAll();
    tasks.Sweep();
    Cmd("Rain", {"ON"});
    for (const char* n : c.counts) Cmd("RainPow", {n});
    for (int i = 0; i < 400 && weather.rain.pendingRemovals > 0; ++i) Frames(1, 70);
    Frames(2, 70);
    EXPECT_EQ(weather.rain.pendingRemovals, 0);
    EXPECT_EQ(weather.rain.ListedParticles(), c.finally);
    EXPECT_EQ(weather.rain.count, c.finally);
  }
}

TEST_F(WeatherTest, CountsSetWhileStoppedWaitForTheNextStart) {
  Cmd("SnowPow", {"30"});
  EXPECT_FALSE(weather.snow.Running());
  EXPECT_EQ(weather.snow.ListedParticles(), 30);
  Cmd("Snow", {"ON"});
  EXPECT_EQ(weather.snow.ListedParticles(), 150);
  EXPECT_EQ(weather.snow.count, 150);
  Cmd("SnowPow", {"150"});
  EXPECT_EQ(weather.snow.pendingRemovals, 0);
}

// Moves come once the interval has passed (the first one two intervals after the start);
// particles are drawn every frame in between.
TEST_F(WeatherTest, MoveIntervalsAtThirtyFramesPerSecond) {
  struct Case {
    const char* effect;
    const char* speed;
    std::vector<int> moved;  // for frames 1 … 8: did the particles move?
  } cases[] = {
      {"Snow", nullptr, {0, 0, 1, 1, 1, 1, 1, 1}},   // 32 ms
      {"Snow", "33", {0, 0, 1, 1, 1, 1, 1, 1}},
      {"Snow", "66", {0, 0, 0, 0, 1, 0, 1, 0}},
      {"Rain", nullptr, {0, 0, 0, 0, 1, 0, 1, 0}},   // 64 ms
      {"Leaf", nullptr, {1, 1, 1, 1, 1, 1, 1, 1}},   // every frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.effect << " " << (c.speed ? c.speed : "default"));
    weather.StopAll();
    tasks.Sweep();
    UseVirtualClock(1000);
    Cmd("SnowSpeed", {c.speed ? c.speed : "32"});
    const std::string name = c.effect;
    CWeatherEffect& effect = name == "Snow" ? static_cast<CWeatherEffect&>(weather.snow)
                             : name == "Rain" ? static_cast<CWeatherEffect&>(weather.rain)
                                              : static_cast<CWeatherEffect&>(weather.leaf);
    Cmd(c.effect, {"ON", "0", "0"});
    CFrameTimer timer;
    timer.SetFps(30);
    timer.Wait();  // the pacer of the display: frames of 33, 33, 34 … ms
    CWeatherParticle& first = *static_cast<CWeatherParticle*>(effect.particles.Head()->next);
    std::vector<int> moved;
    for (int frame = 0; frame < 8; ++frame) {
      const float y = first.position.y;
      tasks.Run(0);
      tasks.Run(1);
      tasks.EndFrame();
      timer.Wait();
      moved.push_back(first.position.y != y ? 1 : 0);
    }
    EXPECT_EQ(moved, c.moved);
  }
}

// Wind 0, 1, 0 only shakes the flakes: they wander a little either way but do not drift.
// Wind 1, 0, 0 drives them along x and across the side of the box, where they wrap around.
TEST_F(WeatherTest, WindWobblesOrDriftsAndWraps) {
  Cmd("SnowSpeed", {"0"});
  Cmd("Snow", {"ON"});
  Frames(2);

  std::vector<float> before;
  auto xs = [&] {
    std::vector<float> v;
    ForEachParticle(weather.snow, [&](CWeatherParticle& p) { v.push_back(p.position.x); });
    return v;
  };
  // No wind: x never changes.
  before = xs();
  Frames(20);
  EXPECT_EQ(xs(), before);

  Cmd("WindDirection", {"0", "1", "0"});
  before = xs();
  Frames(20);
  std::vector<float> after = xs();
  double meanShift = 0, maxShift = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    double d = after[i] - before[i];
    if (d > 5) d -= 10;  // wobbling across a side wraps to the other one
    if (d < -5) d += 10;
    meanShift += d / after.size();
    maxShift = std::max(maxShift, std::fabs(d));
  }
  EXPECT_GT(maxShift, 0.0);        // they move
  EXPECT_LT(maxShift, 0.5);        // only a little
  EXPECT_LT(std::fabs(meanShift), 0.05);  // and no way in particular

  Cmd("WindDirection", {"1", "0", "0"});
  int wraps = 0;
  for (int frame = 0; frame < 10; ++frame) {
    before = xs();
    Frames(1);
    after = xs();
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_LE(std::fabs(after[i]), 5.0f);
      if (after[i] < before[i]) {
        EXPECT_EQ(after[i], -5.0f);  // the only way back is the wrap
        ++wraps;
      }
    }
  }
  EXPECT_GT(wraps, 100);
}

TEST_F(WeatherTest, LeafCellsAdvanceAtTheirTicksPerCell) {
  struct Case {
    int type, cells, ticksPerCell;
  } cases[] = {{0, 6, 500}, {1, 8, 50}, {2, 8, 50}, {3, 6, 500}, {4, 8, 50},
               {5, 8, 50},  {6, 6, 500}, {7, 8, 50}, {8, 8, 50}};
  Cmd("Leaf", {"ON", "0", "0"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CFallingObject leaf(weather.leaf, 0);
    leaf.type = c.type;
    leaf.tick = 0;
    leaf.cell = c.cells - 2;
    leaf.spin = 7;
    leaf.angle = 1020;
    leaf.Spawn();
    for (int i = 0; i < c.ticksPerCell; ++i) leaf.EventProc(0);
    EXPECT_EQ(leaf.cell, c.cells - 2);
    leaf.EventProc(0);  // the counter passes the ticks per cell
    EXPECT_EQ(leaf.cell, c.cells - 1);
    EXPECT_EQ(leaf.tick, 0);
    for (int i = 0; i <= c.ticksPerCell; ++i) leaf.EventProc(0);
    EXPECT_EQ(leaf.cell, 0);  // wrapped after the last cell
    EXPECT_EQ(leaf.angle, (1020 + 7 * (2 * c.ticksPerCell + 2)) % 1024);
  }
}

TEST_F(WeatherTest, LeafTypesFollowTheKind) {
  for (int kind : {0, 1, 2, 7, -3}) {
    SCOPED_TRACE(kind);
    weather.leaf.Stop();
    Cmd("Leaf", {"ON", "0", std::to_string(kind).c_str()});
    const int k = std::clamp(kind, 0, 2);
    std::set<int> types;
    ForEachParticle(weather.leaf, [&](CWeatherParticle& p) {
      auto& leaf = static_cast<CFallingObject&>(p);
      types.insert(leaf.type);
      EXPECT_EQ(leaf.name, "fallingobject");
      EXPECT_LT(leaf.cell, LeafLayout(leaf.type).cells);
      EXPECT_LT(leaf.spin, 10);
      EXPECT_LT(leaf.angle, 1024);
    });
    EXPECT_EQ(types, (std::set<int>{3 * k, 3 * k + 1, 3 * k + 2}));
  }
}

}  // namespace
}  // namespace weather_test
