// The second route's own pictures: the room's window in the summer shower, fogged, with the sun
// Hinata draws on the glass; and the hill in December under snow, at sunset and at the last
// green ray.
#include <algorithm>
#include <cmath>

#include "bmp_writer.h"
#include "canvas.h"
#include "jobs.h"
#include "pictures.h"
#include "platform/paths.h"

namespace {

constexpr float kPi = 3.14159265f;

void SoftClouds(Canvas& c, int y0, int y1, uint32_t seed, const Rgba& colour, float amount, float scale) {
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < c.Width(); ++x) {
      float n = FractalNoise(x / scale, y / (scale * 0.4f), seed, 5);
      float a = SmoothStep(1 - amount, 1 - amount + 0.3f, n);
      if (a > 0) c.Blend(x, y, colour, a);
    }
}

// One pane's view: low rain clouds, the grey sea and the rain slanting across it.
Canvas RainyView(int w, int h, uint32_t seed) {
  Canvas v(w, h);
  v.VerticalGradient(0, h * 6 / 10, {Hex(0x5a6476), Hex(0x7c8494), Hex(0x9aa0aa)});
  SoftClouds(v, 0, h * 6 / 10, seed, Hex(0x4a5262, 0.8f), 0.55f, 70);
  v.VerticalGradient(h * 6 / 10, h, {Hex(0x6a7686), Hex(0x46505e)});
  Random rnd(seed + 1);
  for (int i = 0; i < 40; ++i) {
    float y = rnd.Range(h * 0.62f, float(h)), x = rnd.Range(0, float(w)), len = rnd.Range(8, 24);
    v.Capsule(x - len, y, x + len, y, 0.7f, Hex(0xc8d0da, 0.3f));
  }
  for (int i = 0; i < 260; ++i) {
    float x = rnd.Range(-40, float(w)), y = rnd.Range(-30, float(h)), len = rnd.Range(14, 30);
    v.Capsule(x, y, x + len * 0.3f, y + len, 0.6f, Hex(0xdde4ee, rnd.Range(0.25f, 0.5f)));
  }
  return v;
}

// A drop on the glass: dark below, a bright spot above, as a lens of the light behind it.
void Drop(Canvas& c, float x, float y, float r) {
  c.Circle(x, y, r, Hex(0x3a4250, 0.35f));
  c.Circle(x, y - r * 0.1f, r * 0.8f, Hex(0xb8c4d4, 0.35f));
  c.Circle(x - r * 0.3f, y - r * 0.35f, r * 0.28f, Hex(0xffffff, 0.8f));
}

}  // namespace

// The window of Minato's empty room from close by, in the shower: the panes are fogged on the
// inside, and where a finger wiped the fog a small sun with its rays shows the sea clearly.
Canvas RainWindow() {
  Canvas c(800, 600, Hex(0x6a6470));
  const float x0 = 90, y0 = 40, x1 = 710, y1 = 500, midX = (x0 + x1) / 2, midY = (y0 + y1) / 2;
  Canvas view = RainyView(int(x1 - x0), int(y1 - y0), 201);
  // The fog: the view blurred into pale grey, except along the finger's strokes.
  Canvas fogged = view;
  for (Rgba& p : fogged.px) p = Mix(p, Hex(0xc4c8d0), 0.62f);
  const float sunX = 200, sunY = 150, sunR = 52;
  auto wiped = [&](float x, float y) {
    float d = std::fabs(std::hypot(x - sunX, y - sunY) - sunR);  // the ring
    for (int k = 0; k < 8; ++k) {                                // the rays
      float a = k * kPi / 4, ax = sunX + std::cos(a) * (sunR + 16), ay = sunY + std::sin(a) * (sunR + 16);
      float bx = sunX + std::cos(a) * (sunR + 48), by = sunY + std::sin(a) * (sunR + 48);
      float t = Clamp01(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)));
      d = std::min(d, std::hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))));
    }
    // A horizon line under it, drawn in one stroke.
    if (x > 90 && x < 330) d = std::min(d, std::fabs(y - (262 + 5 * std::sin(x * 0.05f))));
    return Clamp01((9 - d) / 3);
  };
  for (int y = 0; y < view.Height(); ++y)
    for (int x = 0; x < view.Width(); ++x) {
      float k = wiped(x + 0.5f, y + 0.5f);
      Rgba p = Mix(fogged.At(x, y), view.At(x, y), k);
      c.Set(int(x0) + x, int(y0) + y, p);
    }
  // Drops and the trails of those that ran down.
  Random rnd(211);
  for (int i = 0; i < 150; ++i) Drop(c, rnd.Range(x0 + 6, x1 - 6), rnd.Range(y0 + 6, y1 - 6), rnd.Range(1.5f, 5.5f));
  for (int i = 0; i < 14; ++i) {
    float x = rnd.Range(x0 + 10, x1 - 10), top = rnd.Range(y0 + 10, y1 - 160), len = rnd.Range(60, 150);
    for (int s = 0; s < 20; ++s) {
      float t0 = s / 20.0f, t1 = (s + 1) / 20.0f;
      float wob0 = std::sin(t0 * 9 + i) * 3, wob1 = std::sin(t1 * 9 + i) * 3;
      c.Capsule(x + wob0, top + t0 * len, x + wob1, top + t1 * len, 1.6f, Hex(0xa8b4c4, 0.45f));
    }
    Drop(c, x + std::sin(9.0f + i) * 3, top + len, 6);
  }
  // The frame and the cross bars, lit grey by the rain light; the sill with a folded towel.
  const Rgba frame = Hex(0xcfc8bc), shade = Hex(0x9a948a);
  c.FillRect(x0 - 24, y0 - 24, x1 + 24, y0, frame);
  c.FillRect(x0 - 24, y0, x0, y1, frame);
  c.FillRect(x1, y0, x1 + 24, y1, frame);
  c.FillRect(midX - 8, y0, midX + 8, y1, frame);
  c.FillRect(x0, midY - 6, x1, midY + 6, frame);
  c.FillRect(x0, y0, x1, y0 + 4, shade);
  c.FillRect(x0 - 40, y1, x1 + 40, y1 + 26, Hex(0xe2dbcf));
  c.FillRect(x0 - 40, y1 + 26, x1 + 40, y1 + 34, shade);
  c.VerticalGradient(int(y1 + 34), 600, {Hex(0x5a5460), Hex(0x3e3a46)});
  c.RoundRect(480, y1 - 36, 660, y1 + 4, 10, Hex(0xe8a0a8));
  c.RoundRect(486, y1 - 30, 654, y1 - 18, 6, Hex(0xf4c4c8));
  for (int k = 0; k < 6; ++k) c.FillRect(500 + k * 26.0f, y1 - 6, 510 + k * 26.0f, y1 + 2, Hex(0xd08890));
  return c;
}

// The hill in December: the sky pale and clear above the low snow clouds, the bench and the
// railing under snow, flakes in the air. sunY is the height of the sun's centre; flash shows the
// last green ray instead, and figures the two of them on the bench, seen from behind in their
// winter coats.
Canvas SnowyHill(float sunY, bool flash, bool figures) {
  Canvas c(800, 600);
  const float horizon = 330;
  c.VerticalGradient(0, int(horizon), {Hex(0x5a6a9a), Hex(0xa8b4d4), Hex(0xf2d2b8), Hex(0xfcc8a0)});
  SoftClouds(c, 20, 200, 301, Hex(0xe8ecf6, 0.75f), 0.45f, 150);
  SoftClouds(c, 200, 300, 302, Hex(0x8a8aa8, 0.5f), 0.5f, 110);
  if (flash) {
    c.Glow(400, horizon, 220, Hex(0xffd0a0, 0.55f));
    c.Ellipse(400, horizon - 1, 30, 3.5f, Hex(0x6af0a8));
    c.Glow(400, horizon - 2, 70, Hex(0x9affc8, 0.85f));
  } else {
    c.Glow(400, std::min(sunY, horizon - 6), 240, Hex(0xffe0b0, 0.6f));
    Canvas sun(800, int(horizon));
    sun.Circle(400, sunY, 36, Hex(0xfff2d0));
    c.Draw(sun, 0, 0);
  }
  c.VerticalGradient(int(horizon), 600, {Hex(0x7a8aac), Hex(0x34405e)});
  Random rnd(313);
  for (int i = 0; i < 180; ++i) {
    float y = rnd.Range(horizon + 2, 520), spread = 10 + (y - horizon) * 1.1f;
    float x = 400 + rnd.Range(-spread, spread), len = 4 + (y - horizon) * 0.15f;
    c.Capsule(x - len, y, x + len, y, 0.9f, flash ? Hex(0xb8ffd8, 0.5f * rnd.Unit() + 0.2f) : Hex(0xffeed8, 0.5f * rnd.Unit() + 0.2f));
  }
  // The hill under snow, blue in the shade of its slope.
  std::vector<Vec2> hill = {{0, 440}};
  for (int x = 0; x <= 800; x += 20) hill.push_back({float(x), 470 + 40 * std::sin(x / 800.0f * kPi + 0.4f) * -0.6f + x * 0.03f});
  hill.push_back({800, 600});
  hill.push_back({0, 600});
  c.Polygon(hill, Hex(0xe4eaf6));
  for (int y = 450; y < 600; ++y)
    for (int x = 0; x < 800; ++x) c.Blend(x, y, Hex(0x9aa8c8), 0.45f * FractalNoise(x / 90.0f, y / 30.0f, 317, 3));
  // The railing and the bench, each with its line of snow on top.
  const Rgba wood = Hex(0x3a3440), snow = Hex(0xf8faff);
  for (int i = 0; i < 9; ++i) {
    c.FillRect(40 + i * 95.0f, 420, 46 + i * 95.0f, 470, wood);
    c.RoundRect(38 + i * 95.0f, 414, 48 + i * 95.0f, 422, 4, snow);
  }
  c.FillRect(30, 424, 800, 430, wood);
  c.RoundRect(30, 419, 800, 426, 3, snow);
  c.FillRect(580, 470, 720, 480, wood);
  c.FillRect(590, 480, 598, 510, wood);
  c.FillRect(702, 480, 710, 510, wood);
  if (!figures) c.RoundRect(578, 463, 722, 473, 5, snow);
  if (figures) {
    // Hinata in a grey coat on the left, Minato in a dark one, both in the red scarves
    // she knitted; a hand on the bench between them.
    const Rgba coatA = Hex(0x1e2236), coatB = Hex(0x4a4050), hair = Hex(0x141018), scarf = Hex(0xc8303a);
    c.RoundRect(290, 462, 370, 600, 26, coatB);
    c.Circle(330, 432, 26, hair);
    c.RoundRect(300, 450, 360, 470, 10, scarf);
    c.Capsule(352, 470, 346, 520, 8, scarf);
    c.RoundRect(428, 452, 512, 600, 28, coatA);
    c.Circle(470, 420, 28, hair);
    c.RoundRect(440, 440, 500, 462, 10, scarf);
    c.Capsule(446, 462, 452, 516, 8, scarf);
    c.Capsule(362, 512, 434, 512, 7, coatB);
    c.Glow(330, 440, 60, Hex(0xb0ffd0, 0.12f));
    c.Glow(470, 430, 60, Hex(0xb0ffd0, 0.12f));
  }
  // Flakes, larger in front.
  Random f(331);
  for (int i = 0; i < 320; ++i) {
    float x = f.Range(0, 800), y = f.Range(0, 600), r = f.Range(0.8f, 2.2f) * (0.6f + y / 600);
    c.Circle(x, y, r, Hex(0xffffff, f.Range(0.5f, 0.9f)));
  }
  return c;
}

void AddEventPictureJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  const std::string d = out.pict;
  jobs.push_back({"ev_rain_window.bmp", [d] { return WriteBmp(JoinPath(d, "ev_rain_window.bmp"), RainWindow(), BmpForm::Opaque24); }});
  jobs.push_back({"bg_hill_snow.bmp", [d] { return WriteBmp(JoinPath(d, "bg_hill_snow.bmp"), SnowyHill(240, false, false), BmpForm::Opaque24); }});
  jobs.push_back({"ev_snow_flash.bmp", [d] { return WriteBmp(JoinPath(d, "ev_snow_flash.bmp"), SnowyHill(360, true, true), BmpForm::Opaque24); }});
  // The winter sunset for UpDate InstantChange: the sun sinks, the last frame is the green ray.
  for (int i = 0; i < 6; ++i) {
    std::string name = "ic_snow" + std::to_string(i) + ".bmp";
    jobs.push_back({name, [d, name, i] {
                      return WriteBmp(JoinPath(d, name), i < 5 ? SnowyHill(270 + i * 18.0f, false, false) : SnowyHill(360, true, false),
                                      BmpForm::Opaque24);
                    }});
  }
}
