// The three weather effects with their shared 800 × 600 weather mask, and the script commands
// that start, stop and tune them. Each command takes its argument strings as the script wrote
// them; numbers are read by the interpreter's rule (a variable's value, else the leading
// decimal number), which the interpreter hands in.
#pragma once
#include <functional>

#include "resources/gray_map.h"
#include "effects/weather/leaf.h"
#include "effects/weather/rain.h"
#include "effects/weather/snow.h"

class CArchive;
struct WeatherSettings;

class CWeather {
 public:
  using NumberReader = std::function<int(const char*)>;
  static constexpr int kMaskWidth = 800, kMaskHeight = 600;

  // Effects are added to appTasks while they run and draw into backBuffer; pictures (flakes,
  // leaf sheets, masks) come from the archive (from disk when null).
  CWeather(CTaskManager& appTasks, CDirectDrawSurface* backBuffer, CArchive* pictureArchive);

  // Runs one weather command ("Rain", "RainPow", "Snow", "SnowPow", "SnowSpeed", "Leaf",
  // "LeafPow", "CameraPosition", "CameraDirection", "WindDirection", "WeatherMask",
  // "WorldSize"; names without regard to case). 1 when the name is one of them, else 0.
  int Command(const char* name, const char* const* arguments, int argumentCount);

  void Rain(const char* const* arguments, int argumentCount);
  void RainPow(const char* const* arguments, int argumentCount);
  void Snow(const char* const* arguments, int argumentCount);
  void SnowPow(const char* const* arguments, int argumentCount);
  void SnowSpeed(const char* const* arguments, int argumentCount);
  void Leaf(const char* const* arguments, int argumentCount);
  void LeafPow(const char* const* arguments, int argumentCount);
  void CameraPosition(const char* const* arguments, int argumentCount);
  void CameraDirection(const char* const* arguments, int argumentCount);
  void WindDirection(const char* const* arguments, int argumentCount);
  // A picture name loads the mask (copied in at (0, 0), the rest 0); "OFF" clears it. 1 when
  // the picture could not be read (the mask is then clear).
  int WeatherMask(const char* const* arguments, int argumentCount);

  // Stops all three (a new game, the end of the story).
  void StopAll();
  // Brings back the weather of a loaded game: camera, wind, snow interval, mask, and each
  // effect that ran, with its recorded count (directions are in degrees, as the script gave them).
  void Restore(const WeatherSettings& settings);
  // While *flag is non-zero the particles are not drawn (the scene is being updated).
  void SetSceneUpdateFlag(const int* flag);
  void SetNumberReader(NumberReader reader) { readNumber_ = std::move(reader); }
  void SetBackBuffer(CDirectDrawSurface* backBuffer) { backBuffer_ = backBuffer; }
  // The default number rule: the leading decimal number of a text (optional sign, saturated),
  // 0 when there is none.
  static int LeadingNumber(const char* text);

  CRainEffect rain;
  CSnowEffect snow;
  CLeafEffect leaf;
  CGrayMap mask;

 private:
  const char* Arg(const char* const* arguments, int argumentCount, int i) const;
  int Number(const char* const* arguments, int argumentCount, int i) const;
  Vec3 Vector(const char* const* arguments, int argumentCount, float factor) const;

  CDirectDrawSurface* backBuffer_;
  CArchive* archive_;
  NumberReader readNumber_;
};

// The leading decimal number of a text (optional sign, saturated), 0 when there is none; the
// same rule as CWeather::LeadingNumber.
int LeadingNumber(const char* text);
