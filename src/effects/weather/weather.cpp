/*
 * Turns script commands and saved settings into calls on the rain, snow and leaf effects. Command
 * finds the handler by name; the handler reads its arguments through Arg and Number, which stand
 * in for missing ones, and passes the values on. Camera changes go to all three effects, wind only
 * to snow and leaves. The effects hold a pointer to the one mask here, so refilling it also
 * changes what running effects draw.
 */
#include "effects/weather/weather.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "state/script_state.h"

namespace {

bool SameNoCase(const char* a, const char* b) {
  // The cast matters because tolower is undefined for negative char values, which bytes above 127
  // can be.
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  // Equal only if both texts ended together, so "Rain" does not match "RainPow".
  return *a == *b;
}

}  // namespace

// Leading blanks are not skipped: "12ab" gives 12, while " 12" and a lone sign give 0.
int CWeather::LeadingNumber(const char* text) {
  if (!text) return 0;
  const char* p = text;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // One past INT_MAX is kept so that negation can still reach INT_MIN; "-2147483648" comes out
    // exact, and an unsigned text of that size is cut to INT_MAX below.
    if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;  // saturate, no overflow
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<int>(value);
}

CWeather::CWeather(CTaskManager& appTasks, CDirectDrawSurface* backBuffer, CArchive* pictureArchive)
    : rain(appTasks), snow(appTasks), leaf(appTasks), backBuffer_(backBuffer), archive_(pictureArchive),
      readNumber_(&CWeather::LeadingNumber) {
  mask.Create(kMaskWidth, kMaskHeight);
  snow.SetPictureArchive(pictureArchive);
  leaf.SetPictureArchive(pictureArchive);
}

const char* CWeather::Arg(const char* const* arguments, int argumentCount, int i) const {
  // A missing or null argument becomes an empty text, so the handlers need no checks of their own:
  // an on/off command then stops its effect, and the default number rule gives 0.
  return (arguments && i < argumentCount && arguments[i]) ? arguments[i] : "";
}

int CWeather::Number(const char* const* arguments, int argumentCount, int i) const {
  return readNumber_(Arg(arguments, argumentCount, i));
}

Vec3 CWeather::Vector(const char* const* arguments, int argumentCount, float factor) const {
  return Vec3{static_cast<float>(Number(arguments, argumentCount, 0)) * factor,
              static_cast<float>(Number(arguments, argumentCount, 1)) * factor,
              static_cast<float>(Number(arguments, argumentCount, 2)) * factor};
}

void CWeather::Rain(const char* const* a, int n) {
  // Any word other than "ON" stops the rain. The target is handed over here, so a later
  // SetBackBuffer reaches the effect only at its next start.
  if (SameNoCase(Arg(a, n, 0), "ON"))
    rain.Start(CWeatherEffect::kStartCount, backBuffer_, &mask, 0.0f);
  else
    rain.Stop();
}

void CWeather::RainPow(const char* const* a, int n) { rain.SetCount(Number(a, n, 0)); }

void CWeather::Snow(const char* const* a, int n) {
  if (SameNoCase(Arg(a, n, 0), "ON")) {
    const char* picture = Arg(a, n, 1);
    snow.Start(CWeatherEffect::kStartCount, backBuffer_, &mask, 0.0f, picture[0] ? picture : "yuki.bmp");
  } else {
    snow.Stop();
  }
}

void CWeather::SnowPow(const char* const* a, int n) { snow.SetCount(Number(a, n, 0)); }

void CWeather::SnowSpeed(const char* const* a, int n) { snow.SetInterval(Number(a, n, 0)); }

void CWeather::Leaf(const char* const* a, int n) {
  if (SameNoCase(Arg(a, n, 0), "ON"))
    leaf.Start(CWeatherEffect::kStartCount, backBuffer_, &mask,
               static_cast<float>(Number(a, n, 1)), Number(a, n, 2));
  else
    leaf.Stop();
}

void CWeather::LeafPow(const char* const* a, int n) { leaf.SetCount(Number(a, n, 0)); }

void CWeather::CameraPosition(const char* const* a, int n) {
  const Vec3 p = Vector(a, n, 1.0f);
  rain.SetCamera(p);
  snow.SetCamera(p);
  leaf.SetCamera(p);
}

void CWeather::CameraDirection(const char* const* a, int n) {
  // Scripts give whole degrees while the rotations take radians: 90 becomes about 1.5708.
  const Vec3 d = Vector(a, n, kDegreesToRadians);
  rain.SetDirection(d);
  snow.SetDirection(d);
  leaf.SetDirection(d);
}

// Rain is left out because its drops never read the wind. For the others x and z push the
// particles on each move, while y only switches random jitter on when it is not 0.
void CWeather::WindDirection(const char* const* a, int n) {
  const Vec3 w = Vector(a, n, 1.0f);
  snow.SetWind(w);
  leaf.SetWind(w);
}

int CWeather::WeatherMask(const char* const* a, int n) {
  const char* name = Arg(a, n, 0);
  if (mask.Empty()) mask.Create(kMaskWidth, kMaskHeight);
  // Cleared before the name is looked at, so "OFF", an unreadable picture and the area outside a
  // smaller picture all end up as 0.
  mask.Fill(0);
  if (SameNoCase(name, "OFF") || !name[0]) return 0;
  CGrayMap picture;
  if (picture.LoadPicture(name, archive_) != 0) return 1;
  mask.CopyRect(0, 0, picture.width, picture.height, picture, 0, 0, 0);
  return 0;
}

void CWeather::StopAll() {
  rain.Stop();
  snow.Stop();
  leaf.Stop();
}

void CWeather::Restore(const WeatherSettings& w) {
  // Start does nothing on a running effect, so all must be stopped before the saved counts,
  // pictures and thresholds can take hold.
  StopAll();
  const Vec3 position{w.cameraPosition[0], w.cameraPosition[1], w.cameraPosition[2]};
  const Vec3 direction{w.cameraDirection[0] * kDegreesToRadians, w.cameraDirection[1] * kDegreesToRadians,
                       w.cameraDirection[2] * kDegreesToRadians};
  const Vec3 windVector{w.wind[0], w.wind[1], w.wind[2]};
  // The casts give the three different effect types one common pointer type, without which the
  // braced list could not be looped over.
  for (CWeatherEffect* e : {static_cast<CWeatherEffect*>(&rain), static_cast<CWeatherEffect*>(&snow),
                            static_cast<CWeatherEffect*>(&leaf)}) {
    e->SetCamera(position);
    e->SetDirection(direction);
  }
  snow.SetWind(windVector);
  leaf.SetWind(windVector);
  snow.SetInterval(w.snowInterval);
  // The fixed fields of a saved game may come unterminated from a damaged file.
  char maskName[sizeof w.maskName + 1] = {};
  // Only sizeof w.maskName bytes are filled, so the extra last byte stays 0 and ends the text.
  std::memcpy(maskName, w.maskName, sizeof w.maskName);
  const char* maskArgs[] = {maskName[0] ? maskName : "OFF"};
  WeatherMask(maskArgs, 1);
  // An effect saved as on with a count of 0 or less comes back with the usual 120 particles.
  auto startCount = [](int n) { return n > 0 ? n : CWeatherEffect::kStartCount; };
  if (w.rainOn) rain.Start(startCount(w.rainCount), backBuffer_, &mask, 0.0f);
  if (w.snowOn) {
    char picture[sizeof w.snowPicture + 1] = {};
    std::memcpy(picture, w.snowPicture, sizeof w.snowPicture);
    snow.Start(startCount(w.snowCount), backBuffer_, &mask, 0.0f, picture[0] ? picture : "yuki.bmp");
  }
  if (w.leafOn) leaf.Start(startCount(w.leafCount), backBuffer_, &mask, w.leafThreshold, w.leafKind);
}

// The effects keep the pointer and read it every frame, so the flag must outlive its use; null
// means drawing is never held back.
void CWeather::SetSceneUpdateFlag(const int* flag) {
  rain.SetSceneUpdateFlag(flag);
  snow.SetSceneUpdateFlag(flag);
  leaf.SetSceneUpdateFlag(flag);
}

// The result tells only whether the name is known, not whether the command succeeded: a mask that
// cannot be read still gives 1.
int CWeather::Command(const char* name, const char* const* a, int n) {
  struct Entry {
    const char* name;
    void (CWeather::*run)(const char* const*, int);
  };
  static const Entry entries[] = {
      {"Rain", &CWeather::Rain},
      {"RainPow", &CWeather::RainPow},
      {"Snow", &CWeather::Snow},
      {"SnowPow", &CWeather::SnowPow},
      {"SnowSpeed", &CWeather::SnowSpeed},
      {"Leaf", &CWeather::Leaf},
      {"LeafPow", &CWeather::LeafPow},
      {"CameraPosition", &CWeather::CameraPosition},
      {"CameraDirection", &CWeather::CameraDirection},
      {"WindDirection", &CWeather::WindDirection},
  };
  if (!name) return 0;
  for (const Entry& e : entries)
    if (SameNoCase(name, e.name)) {
      (this->*e.run)(a, n);
      return 1;
    }
  // Kept out of the table because WeatherMask returns int and does not fit the handlers' pointer
  // type.
  if (SameNoCase(name, "WeatherMask")) {
    WeatherMask(a, n);
    return 1;
  }
  return SameNoCase(name, "WorldSize") ? 1 : 0;  // the world box is fixed
}

int LeadingNumber(const char* text) { return CWeather::LeadingNumber(text); }
