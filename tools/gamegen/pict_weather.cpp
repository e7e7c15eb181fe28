// Pictures of the weather: the mask that keeps the rain outside the room's window, and the nine
// sprite sheets of the falling leaves (petals, green leaves and autumn leaves), each a row of
// cells in which the leaf turns over as it falls.
#include <cmath>
#include <string>

#include "bmp_writer.h"
#include "canvas.h"
#include "jobs.h"
#include "platform/paths.h"

namespace {

constexpr float kPi = 3.14159265f;

// The panes of the window in bg_room.bmp (the frame and its bars stay covered): particles
// deeper than the threshold are drawn only where the mask is 0, so the rain falls outside.
bool WindowMask(const std::string& path) {
  Canvas c(800, 600, Hex(0xffffff));
  const float x0 = 70, y0 = 80, x1 = 430, y1 = 380, midX = (x0 + x1) / 2, midY = (y0 + y1) / 2;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const bool pane = px >= x0 && px < x1 && py >= y0 && py < y1 && std::fabs(px - midX) >= 5 &&
                        std::fabs(py - midY) >= 4;
      if (pane) c.Set(x, y, Hex(0x000000));
    }
  return WriteBmp(path, c, BmpForm::Opaque24);
}

enum class LeafShape { Petal, Leaf, Maple };

struct Sheet {
  const char* name;
  int cellW, cellH, cells;
  LeafShape shape;
  uint32_t face, back;  // the two sides of the leaf, shown as it turns over
  float size;           // of the leaf within its cell, 0..1
};

// The sprite blit treats pure green as transparent, so every sheet is opaque with a pure green
// ground and leaves with hard edges (a soft edge would mix the ground's green in).
constexpr Sheet kSheets[] = {
    {"sakura00", 48, 48, 6, LeafShape::Petal, 0xf7b6cc, 0xfbd6e2, 0.70f},
    {"sakura01", 48, 48, 8, LeafShape::Petal, 0xf4a3bf, 0xf9cadb, 0.60f},
    {"sakura02", 48, 48, 8, LeafShape::Petal, 0xfac4d5, 0xfde4ec, 0.50f},
    {"midoriha00", 80, 64, 6, LeafShape::Leaf, 0x4f8f3a, 0x7db35e, 0.75f},
    {"midoriha01", 80, 80, 8, LeafShape::Leaf, 0x3f7d30, 0x6ea152, 0.65f},
    {"midoriha02", 112, 48, 8, LeafShape::Leaf, 0x5c9a45, 0x8cbd6c, 0.80f},
    {"chaha00", 80, 64, 6, LeafShape::Maple, 0xc8632c, 0xdf8a46, 0.75f},
    {"chaha01", 80, 80, 8, LeafShape::Maple, 0xb5462a, 0xd0703c, 0.65f},
    {"chaha02", 112, 48, 8, LeafShape::Leaf, 0xa86a30, 0xc98c4a, 0.80f},
};

// Coverage of a leaf of unit half length at (u, v) in its own frame (u along the leaf).
float Coverage(LeafShape shape, float u, float v) {
  switch (shape) {
    case LeafShape::Petal: {
      // A rounded petal with the notch at its outer end.
      const float w = 0.62f * std::sqrt(std::fmax(0.0f, 1 - u * u)) * (0.75f + 0.25f * (u + 1) / 2);
      const bool notch = u > 0.72f && std::fabs(v) < (u - 0.72f) * 0.9f;
      return (std::fabs(v) <= w && !notch) ? 1.0f : 0.0f;
    }
    case LeafShape::Leaf: {
      const float w = 0.42f * std::pow(std::fmax(0.0f, 1 - u * u), 0.8f);
      return std::fabs(v) <= w ? 1.0f : 0.0f;
    }
    case LeafShape::Maple: {
      // Five lobes around the stem's end.
      const float r = std::hypot(u + 0.15f, v), a = std::atan2(v, u + 0.15f);
      const float edge = 0.55f + 0.35f * std::fabs(std::cos(a * 2.5f));
      return r <= edge ? 1.0f : 0.0f;
    }
  }
  return 0;
}

bool LeafSheet(const std::string& path, const Sheet& s) {
  const Rgba ground = Hex(0x00ff00);
  Canvas c(s.cellW * s.cells, s.cellH, ground);
  for (int k = 0; k < s.cells; ++k) {
    // Turning over: the leaf's width follows the cosine of its turn, the visible side flips.
    const float turn = 2 * kPi * k / s.cells;
    const float squash = std::fmax(0.12f, std::fabs(std::cos(turn)));
    const Rgba colour = std::cos(turn) >= 0 ? Hex(s.face) : Hex(s.back);
    const float half = 0.5f * s.size * std::fmin(s.cellW, s.cellH * 1.6f);
    const float tilt = 0.5f + 0.3f * std::sin(turn);
    const float ca = std::cos(tilt), sa = std::sin(tilt);
    const float cx = s.cellW / 2.0f, cy = s.cellH / 2.0f;
    for (int y = 0; y < s.cellH; ++y)
      for (int x = 0; x < s.cellW; ++x) {
        const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
        const float u = (dx * ca + dy * sa) / half, v = (-dx * sa + dy * ca) / (half * squash);
        if (Coverage(s.shape, u, v) > 0) {
          // A darker vein along the middle.
          const bool vein = std::fabs(v * squash) < 0.04f && std::fabs(u) < 0.9f;
          c.Set(k * s.cellW + x, y, vein ? Mix(colour, Hex(0x000000), 0.25f) : colour);
        }
      }
  }
  return WriteBmp(path, c, BmpForm::Keyed24);
}

}  // namespace

void AddWeatherPictureJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  const std::string d = out.pict;
  jobs.push_back({"mask_window.bmp", [d] { return WindowMask(JoinPath(d, "mask_window.bmp")); }});
  for (const Sheet& s : kSheets) {
    const std::string name = std::string(s.name) + ".bmp";
    jobs.push_back({name, [d, name, &s] { return LeafSheet(JoinPath(d, name), s); }});
  }
}
