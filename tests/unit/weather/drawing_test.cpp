/*
 * Checks what the weather effects put on the back buffer and how commands, parsed tags and
 * recorded settings reach them. Most tests switch an effect on with Cmd, move its particles to a
 * known position, run some frames and look at the pixels. The mask, camera and wind are set
 * through the shared weather object, which passes them on to rain, snow and leaves. Surfaces and
 * masks come from small bitmaps written into the test's folder.
 */
#include <gtest/gtest.h>

#include "weather_fixture.h"

namespace weather_test {
namespace {

// Particles at or beyond the depth threshold are drawn only where the mask is 0; those in
// front of it are drawn over everything.
TEST_F(WeatherTest, TheMaskHidesParticlesAtOrBeyondTheThreshold) {
  // No threshold is given to the commands, and the cases show it to be 0: z 0 is already hidden by
  // a set mask, -0.5 is not. A smaller z is nearer the camera.
  struct Case {
    const char* effect;
    float z;
    int maskValue;
    bool drawn;
  } cases[] = {
      {"Rain", 0.0f, 255, false}, {"Rain", 2.0f, 255, false}, {"Rain", -1.0f, 255, true},
      {"Rain", 2.0f, 0, true},    {"Snow", 1.0f, 255, false}, {"Snow", -0.5f, 255, true},
      {"Snow", 1.0f, 0, true},
  };
  WriteBmp(dir + "/flake.bmp", 4, 4, 255, 255, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.effect << " z " << c.z << " mask " << c.maskValue);
    // An effect that is already running ignores ON, so each case stops the last one and wipes its
    // pixels first.
    weather.StopAll();
    backBuffer.FillRect(0, 0, 800, 600, 0, 0, 0);
    // The whole mask gets one value, so the result does not depend on where a particle lands on
    // the screen.
    weather.mask.Fill(c.maskValue);
    Cmd("SnowSpeed", {"0"});
    const std::string flake = dir + "/flake.bmp";
    if (std::string(c.effect) == "Rain") Cmd("Rain", {"ON"});
    else Cmd("Snow", {"ON", flake.c_str()});
    CWeatherEffect& effect = std::string(c.effect) == "Rain" ? static_cast<CWeatherEffect&>(weather.rain)
                                                             : static_cast<CWeatherEffect&>(weather.snow);
    // Every particle in the middle of the view at the chosen depth, low enough to be seen.
    ForEachParticle(effect, [&](CWeatherParticle& p) {
      p.position = Vec3{0.0f, 0.5f, c.z};
    });
    Frames(4, 40);
    EXPECT_EQ(AnyPixelSet(), c.drawn);
  }
}

TEST_F(WeatherTest, NothingIsDrawnWhileTheSceneIsBeingUpdated) {
  int sceneUpdate = 1;
  weather.SetSceneUpdateFlag(&sceneUpdate);
  Cmd("Rain", {"ON"});
  // Drops start well above the view. Without this move an empty screen would prove nothing about
  // the flag.
  ForEachParticle(weather.rain, [](CWeatherParticle& p) { p.position.y = 1.0f; });
  Frames(5, 70);
  EXPECT_FALSE(AnyPixelSet());
  sceneUpdate = 0;
  // The drops are put back in view, whatever the earlier frames did to their height.
  ForEachParticle(weather.rain, [](CWeatherParticle& p) { p.position.y = 1.0f; });
  Frames(3, 70);
  EXPECT_TRUE(AnyPixelSet());
  // The weather object outlives this test's local flag, so the pointer has to be taken back before
  // the test returns.
  weather.SetSceneUpdateFlag(nullptr);
}

// A flake close to the camera becomes a bigger square added onto the picture.
TEST_F(WeatherTest, FlakesAreAddedAsSquaresOfTheirSize) {
  WriteBmp(dir + "/flake.bmp", 8, 8, 40, 40, 40);
  const std::string flake = dir + "/flake.bmp";
  Cmd("SnowSpeed", {"0"});
  Cmd("Snow", {"ON", flake.c_str()});
  ASSERT_TRUE(weather.snow.picture.HasPixels());
  Cmd("SnowPow", {"1"});
  Frames(3);  // the surplus leaves as it respawns out of view
  while (weather.snow.ListedParticles() > 1) Frames(1);
  // Head() is a list marker and the first particle is the one after it. The reference is taken
  // only once a single flake is left, since one taken earlier could belong to a flake that is
  // removed.
  CSnowFlake& f = *static_cast<CSnowFlake*>(weather.snow.particles.Head()->next);
  // Painted after the surplus has gone, so that nothing but the remaining flake is drawn on the
  // red.
  backBuffer.FillRect(0, 0, 800, 600, 100, 0, 0);
  f.position = Vec3{0.0f, 0.0f, -1.9f};  // 0.11 in front of the camera: scale ≈ 3600
  // Without a velocity the flake stays at the chosen place during the frame.
  f.velocity = Vec3{};
  Frames(1);
  ASSERT_TRUE(f.visible);
  const int side = f.Side();
  // A scale near 3600 gives a side of about 3600 / 12 = 300 pixels.
  EXPECT_EQ(side, static_cast<int>(f.screen.scale) / 12);
  EXPECT_GT(side, 100);
  // Inside the square: red 100 + 40, green and blue 0 + 40; outside: unchanged.
  const uint8_t* inside = backBuffer.Row(f.screen.y + 2) + 4 * (f.screen.x + 2);
  // Pixels take four bytes with red at index 2 and green at index 1. 140 shows the flake was
  // added; plain copying would give 40.
  EXPECT_EQ(inside[2], 140);
  EXPECT_EQ(inside[1], 40);
  const uint8_t* outside = backBuffer.Row(f.screen.y + 2) + 4 * (f.screen.x - 2);
  EXPECT_EQ(outside[2], 100);
  EXPECT_EQ(outside[1], 0);
}

TEST_F(WeatherTest, WeatherMaskLoadsAndClears) {
  WriteBmp(dir + "/mask.bmp", 10, 5, 0, 0, 200);
  const std::string mask = dir + "/mask.bmp";
  // Filled with 7 first, so the zeros outside the 10 by 5 picture show that loading clears the
  // rest of the mask.
  weather.mask.Fill(7);
  EXPECT_EQ(Cmd("WeatherMask", {mask.c_str()}), 1);
  EXPECT_EQ(weather.mask.width, 800);
  EXPECT_EQ(weather.mask.height, 600);
  EXPECT_EQ(weather.mask.At(0, 0), 200);
  EXPECT_EQ(weather.mask.At(9, 4), 200);
  EXPECT_EQ(weather.mask.At(10, 4), 0);  // outside the picture: clear
  EXPECT_EQ(weather.mask.At(0, 5), 0);
  Cmd("weathermask", {"off"});
  EXPECT_EQ(weather.mask.At(0, 0), 0);
  const char* missing[] = {"/nonexistent/mask.bmp"};
  // A file that cannot be read still counts as a handled command, and the mask stays clear.
  EXPECT_EQ(weather.WeatherMask(missing, 1), 1);
  EXPECT_EQ(weather.mask.At(0, 0), 0);
}

TEST_F(WeatherTest, CommandNamesAndSettings) {
  // Names match whole and without case: "Rainbow" is not taken for "Rain", and commands of other
  // parts return 0.
  struct Case {
    const char* name;
    int handled;
  } cases[] = {{"RAIN", 1}, {"snowspeed", 1}, {"WorldSize", 1}, {"Rainbow", 0}, {"", 0}, {"BgLoad", 0}};
  for (const Case& c : cases) EXPECT_EQ(Cmd(c.name, {"0"}), c.handled) << c.name;

  Cmd("CameraPosition", {"1", "-2", "3"});
  // Angles are given in degrees and kept in radians: 90 becomes 1.5707964 and -45 becomes
  // -0.78539819.
  Cmd("CameraDirection", {"0", "90", "-45"});
  Cmd("WindDirection", {"2", "0", "-1"});
  Cmd("SnowSpeed", {"66"});
  // The camera reaches all three effects, whether or not they are running.
  for (CWeatherEffect* e : {static_cast<CWeatherEffect*>(&weather.rain), static_cast<CWeatherEffect*>(&weather.snow),
                            static_cast<CWeatherEffect*>(&weather.leaf)}) {
    EXPECT_EQ(e->cameraPosition.x, 1.0f);
    EXPECT_EQ(e->cameraPosition.y, -2.0f);
    EXPECT_EQ(e->cameraPosition.z, 3.0f);
    EXPECT_FLOAT_EQ(e->cameraDirection.y, 1.5707964f);
    EXPECT_FLOAT_EQ(e->cameraDirection.z, -0.78539819f);
  }
  EXPECT_EQ(weather.rain.wind.x, 0.0f);  // rain has no wind
  EXPECT_EQ(weather.snow.wind.x, 2.0f);
  EXPECT_EQ(weather.leaf.wind.z, -1.0f);
  EXPECT_EQ(weather.snow.interval, 66u);

  // The interpreter's number rule is handed in; by default it is the leading decimal number.
  weather.SetNumberReader([](const char* text) { return std::string(text) == "n" ? 7 : 0; });
  // The reader gives 7 for "n" alone, so the interval shows that the command used it.
  Cmd("SnowSpeed", {"n"});
  EXPECT_EQ(weather.snow.interval, 7u);
  EXPECT_EQ(CWeather::LeadingNumber("12abc"), 12);
  EXPECT_EQ(CWeather::LeadingNumber("-40"), -40);
  EXPECT_EQ(CWeather::LeadingNumber("x1"), 0);
  // A number too large for 32 bits stops at the largest int instead of wrapping.
  EXPECT_EQ(CWeather::LeadingNumber("99999999999999"), 2147483647);
}

TEST_F(WeatherTest, LeavesDrawTheirCellTurned) {
  // The sheets are read by their names from the working directory (no archive here).
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // Each width is a cell width times the sheet's 6 or 8 cells, so the sheets hold whole cells in
  // one row.
  const int widths[] = {48 * 6, 48 * 8, 48 * 8, 80 * 6, 80 * 8, 112 * 8, 80 * 6, 80 * 8, 112 * 8};
  const int heights[] = {48, 48, 48, 64, 80, 48, 64, 80, 48};
  for (int i = 0; i < CLeafEffect::kSheets; ++i)
    WriteBmp(CLeafEffect::kSheetNames[i], widths[i], heights[i], 200, 30, 30);
  Cmd("Leaf", {"ON", "0", "1"});
  // The sheets are read by the ON command, so the old directory can return right after it. It
  // belongs to the whole process and would affect later tests.
  ASSERT_EQ(chdir(previous), 0);
  // All the sheets are loaded, not just the three that kind 1 draws from.
  for (const CDirectDrawSurface& s : weather.leaf.sheets) EXPECT_TRUE(s.HasPixels());
  ForEachParticle(weather.leaf, [](CWeatherParticle& p) { p.position = Vec3{0.0f, 0.0f, 0.0f}; });
  Frames(1);
  EXPECT_TRUE(AnyPixelSet());
  // Switching off also releases the pictures, so the next start has to read them again.
  Cmd("Leaf", {"OFF"});
  for (const CDirectDrawSurface& s : weather.leaf.sheets) EXPECT_FALSE(s.HasPixels());
}

}  // namespace
}  // namespace weather_test

#include "script/effect_commands.h"
#include "script/parsed_command.h"
#include "state/script_state.h"

namespace weather_test {
namespace {

TEST_F(WeatherTest, TakesParsedCommandTags) {
  ParsedCommand c;
  // The count applies although snow was never switched on: seven flakes are listed at once.
  ASSERT_EQ(ParseTag("<SnowPow 7>", c), 0);
  EXPECT_EQ(RunWeatherCommand(weather, c), 1);
  EXPECT_EQ(weather.snow.ListedParticles(), 7);
  ParsedCommand other;
  ASSERT_EQ(ParseTag("<Wait 5>", other), 0);
  // 0 leaves the tag to other handlers; only weather commands return 1.
  EXPECT_EQ(RunWeatherCommand(weather, other), 0);
  ParsedCommand leaf;
  // After ON come the depth threshold and then the kind of leaf.
  ASSERT_EQ(ParseTag("<Leaf ON, 2, 1>", leaf), 0);
  EXPECT_EQ(RunWeatherCommand(weather, leaf), 1);
  EXPECT_TRUE(weather.leaf.Running());
  EXPECT_EQ(weather.leaf.threshold, 2.0f);
  EXPECT_EQ(weather.leaf.Kind(), 1);
}

TEST_F(WeatherTest, RestoresTheRecordedWeather) {
  WriteBmp(dir + "/mask.bmp", 4, 4, 0, 0, 9);
  Cmd("Leaf", {"ON", "0", "0"});  // running before the load: replaced
  WeatherSettings w;
  w.rainOn = 1;
  w.rainCount = 40;
  w.snowOn = 1;
  w.snowCount = 0;  // never set: the start count
  w.snowInterval = 66;
  w.cameraPosition[1] = 1.5f;
  // Recorded angles are in degrees, like the command's arguments, and are converted on restoring.
  w.cameraDirection[1] = 90.0f;
  w.wind[0] = 2.0f;
  std::snprintf(w.maskName, sizeof w.maskName, "mask.bmp");  // read from the working directory
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // Restoring replaces the current weather as a whole: rain and snow start with their recorded
  // counts, and the running leaves stop because the record has them off.
  weather.Restore(w);
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_TRUE(weather.rain.Running());
  EXPECT_EQ(weather.rain.ListedParticles(), 40);
  EXPECT_TRUE(weather.snow.Running());
  EXPECT_EQ(weather.snow.ListedParticles(), 120);
  EXPECT_EQ(weather.snow.interval, 66u);
  EXPECT_FALSE(weather.leaf.Running());
  EXPECT_EQ(weather.leaf.ListedParticles(), 0);
  EXPECT_EQ(weather.rain.cameraPosition.y, 1.5f);
  EXPECT_FLOAT_EQ(weather.snow.cameraDirection.y, 1.5707964f);
  // Wind is handed to the leaves even though they are off, so a later start already has it.
  EXPECT_EQ(weather.leaf.wind.x, 2.0f);
  EXPECT_EQ(weather.mask.At(0, 0), 9);

  WeatherSettings off;  // everything off, the mask cleared
  // An empty mask name clears the mask loaded by the first restore.
  weather.Restore(off);
  EXPECT_FALSE(weather.rain.Running());
  EXPECT_FALSE(weather.snow.Running());
  EXPECT_EQ(weather.mask.At(0, 0), 0);
}

}  // namespace
}  // namespace weather_test
