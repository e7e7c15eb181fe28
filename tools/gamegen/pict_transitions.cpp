// Pictures that only transitions read: the petal pattern for the tiled pattern transition and the
// grey masks and edge for the mask transitions.
#include <cmath>
#include <string>

#include "bmp_writer.h"
#include "canvas.h"
#include "jobs.h"
#include "platform/paths.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kCell = 80, kFrames = 10;

// Frame k of the pattern: a warm tile whose flower-shaped hole opens until the tile is gone.
bool Pattern(const std::string& path) {
  Canvas c(kCell * kFrames, kCell);
  for (int k = 0; k < kFrames; ++k) {
    float open = k / float(kFrames - 1);  // 0 closed … 1 fully open
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        float dx = x + 0.5f - kCell / 2.0f, dy = y + 0.5f - kCell / 2.0f;
        float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
        float petal = 0.78f + 0.22f * std::cos(a * 6 + k * 0.35f);
        float hole = open * 62 * petal;  // the hole's radius along this direction
        float cover = Clamp01(r - hole + 0.5f);
        if (k == kFrames - 1) cover = 0;
        Rgba tile = Mix(Hex(0xf6b83a), Hex(0xe0783a), Clamp01(r / 56));
        c.Set(k * kCell + x, y, WithAlpha(tile, cover));
      }
  }
  return WriteBmp(path, c, BmpForm::Alpha32);
}

bool Grey(const std::string& path, int w, int h, float (*value)(float, float)) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float v = Clamp01(value(x + 0.5f, y + 0.5f));
      c.Set(x, y, {v, v, v, 1});
    }
  return WriteBmp(path, c, BmpForm::Opaque24);
}

float Radial(float x, float y) { return 1 - std::hypot(x - 400, y - 300) / 500; }
float CloudMask(float x, float y) { return FractalNoise(x / 160, y / 160, 77, 5) * 1.3f - 0.15f; }
// White towards the side the wipe has passed (the left), black ahead of it.
float Edge(float x, float) { return 1 - SmoothStep(200, 600, x); }
float Star(float x, float y) {
  float dx = x - 128, dy = y - 128, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
  float edge = 70 + 40 * std::cos(a * 5 - kPi / 2);
  return Clamp01((edge - r) / 3);
}

}  // namespace

void AddTransitionPictureJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  const std::string d = out.pict;
  jobs.push_back({"pat_petal.bmp", [d] { return Pattern(JoinPath(d, "pat_petal.bmp")); }});
  jobs.push_back({"mask_radial.bmp", [d] { return Grey(JoinPath(d, "mask_radial.bmp"), 800, 600, Radial); }});
  jobs.push_back({"mask_cloud.bmp", [d] { return Grey(JoinPath(d, "mask_cloud.bmp"), 800, 600, CloudMask); }});
  jobs.push_back({"edge_wipe.bmp", [d] { return Grey(JoinPath(d, "edge_wipe.bmp"), 800, 600, Edge); }});
  jobs.push_back({"mask_star.bmp", [d] { return Grey(JoinPath(d, "mask_star.bmp"), 256, 256, Star); }});
}
