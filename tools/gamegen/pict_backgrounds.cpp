// Backgrounds: the room in the morning, the shopping street at dusk, the seaside at night, the
// sunset panorama wider than the screen (for camera pans), the city station in spring, the hill
// with its sunset sequence and the event picture of the last ray.
#include <cmath>

#include "bmp_writer.h"
#include "canvas.h"
#include "jobs.h"
#include "pictures.h"
#include "platform/paths.h"

namespace {

// Paints whole scenes in code, roughly back to front: sky and clouds first, then the distance,
// then the near things that cover them. Each scene function returns a finished canvas, and
// AddBackgroundJobs wraps the calls in jobs that main later runs on several threads, one BMP per
// job. The jobs share no drawing state: every random generator is local and has a fixed seed, so
// scenes can be drawn in parallel and a repeated call puts things in the same places. Hill takes
// parameters because the sunset sequence, the event picture and the opening movie all draw it.
constexpr float kPi = 3.14159265f;

void Clouds(Canvas& c, int y0, int y1, uint32_t seed, const Rgba& colour, float amount, float scale) {
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < c.Width(); ++x) {
      float n = FractalNoise(x / scale, y / (scale * 0.35f), seed, 5);
      float a = SmoothStep(1 - amount, 1 - amount + 0.25f, n);
      // Fades the band over 40 rows at each end so that it has no hard edge: for rows 40 to 260 it
      // grows until 80 and thins out from 220. A band less than 80 rows high would not reach full
      // strength anywhere.
      float fade = SmoothStep(float(y0), y0 + 40.0f, float(y)) * (1 - SmoothStep(y1 - 40.0f, float(y1), float(y)));
      if (a > 0) c.Blend(x, y, colour, a * fade);
    }
}

void Stars(Canvas& c, int y1, int count, uint32_t seed) {
  Random rnd(seed);
  for (int i = 0; i < count; ++i) {
    // Declarators are evaluated left to right, so x takes the first number and y the second.
    // Adding or removing a draw in this loop moves all the later stars.
    float x = rnd.Range(0, float(c.Width())), y = rnd.Range(0, float(y1));
    // One number sets both size and brightness, so small stars are also dim; only those above 0.96
    // get a glow.
    float b = rnd.Unit();
    // Stars dim towards the horizon: full strength at the top, 0.65 halfway down and 0.3 at y1.
    float fade = 1 - y / y1 * 0.7f;
    Rgba col = Mix(Hex(0xcfd8ff), Hex(0xfff4d8), rnd.Unit());
    if (b > 0.96f) {
      c.Glow(x, y, 7, WithAlpha(col, 0.5f * fade));
      c.Circle(x, y, 1.2f, WithAlpha(col, fade));
    } else {
      c.Circle(x, y, 0.5f + b * 0.6f, WithAlpha(col, (0.35f + 0.6f * b) * fade));
    }
  }
}

}  // namespace

Canvas RoomDay() {
  Canvas c(800, 600, Hex(0xf1e4cc));
  c.VerticalGradient(0, 470, {Hex(0xf6ead6), Hex(0xe9d5b4)});
  // Floor boards.
  c.VerticalGradient(470, 600, {Hex(0xb98a5a), Hex(0x9a6c40)});
  // The seams fan out to give depth: at the wall they are 150 apart and 3 wide, at the front edge
  // 285 apart and 6 wide. Some of them start or end outside the picture.
  for (int i = 0; i < 9; ++i) {
    float x = -200 + i * 150.0f;
    c.Polygon({{x + 395, 470}, {x + 398, 470}, {x * 1.9f - 360, 600}, {x * 1.9f - 354, 600}}, Hex(0x7d5532, 0.5f));
  }
  // Covers the join between wall and floor at row 470.
  c.FillRect(0, 462, 800, 472, Hex(0xd8c09a));
  // Window with the morning sky and the sea far away.
  const float wx0 = 70, wy0 = 80, wx1 = 430, wy1 = 380;
  // The view has a canvas of its own, 360 by 300, because Clouds paints the full width of whatever
  // canvas it gets. Coordinates here are relative to the pane: its horizon at 230 lands on row 310
  // of the room.
  Canvas sky(int(wx1 - wx0), int(wy1 - wy0));
  sky.VerticalGradient(0, sky.Height(), {Hex(0x6fb2ec), Hex(0xa9d4f5), Hex(0xe4f1f8)});
  Clouds(sky, 0, 200, 11, Hex(0xffffff, 0.9f), 0.45f, 90);
  sky.FillRect(0, 230, sky.Width(), sky.Height(), Hex(0x4f8fc4));
  sky.VerticalGradient(230, sky.Height(), {Hex(0x5d9ccf), Hex(0x3d78ad)});
  // The remainders scatter the wavelets without a random generator: for i = 9 they give 13 and 17,
  // a stroke from (33, 262) to (53, 262).
  for (int i = 0; i < 18; ++i)
    sky.Capsule(20.0f + (i * 37) % 320, 245.0f + (i * 13) % 50, 40.0f + (i * 37) % 320, 245.0f + (i * 13) % 50, 1,
                Hex(0xe8f4ff, 0.6f));
  c.Draw(sky, int(wx0), int(wy0));
  c.RoundRect(wx0 - 12, wy0 - 12, wx1 + 12, wy0, 3, Hex(0xfdf8ee));
  c.RoundRect(wx0 - 12, wy1, wx1 + 12, wy1 + 14, 3, Hex(0xfdf8ee));
  c.FillRect(wx0 - 12, wy0, wx0, wy1, Hex(0xfdf8ee));
  c.FillRect(wx1, wy0, wx1 + 12, wy1, Hex(0xfdf8ee));
  c.FillRect((wx0 + wx1) / 2 - 5, wy0, (wx0 + wx1) / 2 + 5, wy1, Hex(0xfdf8ee));
  c.FillRect(wx0, (wy0 + wy1) / 2 - 4, wx1, (wy0 + wy1) / 2 + 4, Hex(0xfdf8ee));
  // Curtains.
  for (int side = 0; side < 2; ++side) {
    // The curtains span 6 to 66 and 434 to 494, so each hides 8 of the 12 pixels of the window
    // frame on its side. They have to be drawn after the frame.
    float x = side ? wx1 + 4 : wx0 - 64;
    c.RoundRect(x, wy0 - 30, x + 60, wy1 + 60, 18, Hex(0xa6cdb4));
    for (int k = 1; k < 4; ++k) c.Capsule(x + k * 15, wy0 - 20, x + k * 15, wy1 + 50, 2, Hex(0x86ad95, 0.7f));
  }
  c.FillRect(wx0 - 80, wy0 - 40, wx1 + 80, wy0 - 30, Hex(0x8a6a4a));
  // Sunlight on the floor.
  c.Polygon({{120, 600}, {330, 480}, {560, 480}, {470, 600}}, Hex(0xfff3c8, 0.35f));
  // Desk, lamp and a shelf with books.
  c.RoundRect(520, 330, 780, 350, 4, Hex(0x8d6239));
  c.FillRect(540, 350, 556, 520, Hex(0x7a5230));
  c.FillRect(744, 350, 760, 520, Hex(0x7a5230));
  c.Capsule(600, 330, 630, 250, 4, Hex(0x4a4a52));
  c.Ellipse(640, 245, 34, 18, Hex(0xe9b94a));
  c.RoundRect(610, 320, 660, 332, 4, Hex(0x4a4a52));
  c.RoundRect(690, 300, 740, 330, 3, Hex(0xd9d2c2));
  c.FillRect(560, 120, 780, 128, Hex(0x8d6239));
  const uint32_t books[] = {0xc45c4a, 0x4a7bc4, 0xe0b04a, 0x5a9a7a, 0x8a5ab0, 0xd07a3a, 0x3a6a8a};
  // The bound must match the number of colours in books.
  for (int i = 0; i < 7; ++i) {
    // Heights vary from 62 to 79, and the books are measured upwards from 120, the top of the
    // shelf, so they all stand on it.
    float x = 570 + i * 26.0f, hgt = 62 + (i * 17) % 20;
    c.RoundRect(x, 120 - hgt, x + 22, 120, 2, Hex(books[i]));
    c.FillRect(x + 3, 120 - hgt + 10, x + 19, 120 - hgt + 14, Hex(0xffffff, 0.5f));
  }
  // A small calendar.
  c.RoundRect(470, 150, 530, 230, 3, Hex(0xffffff));
  c.FillRect(470, 150, 530, 166, Hex(0xd05a4a));
  for (int r = 0; r < 4; ++r)
    for (int q = 0; q < 5; ++q) c.FillRect(476 + q * 11, 174 + r * 13, 483 + q * 11, 180 + r * 13, Hex(0x9a9a9a));
  return c;
}

Canvas StreetDusk() {
  Canvas c(800, 600);
  // The sky runs to row 400 although the ground starts at 390; the overlap leaves no gap at the
  // horizon.
  c.VerticalGradient(0, 400, {Hex(0x2e2452), Hex(0x6a3f7a), Hex(0xd86a5a), Hex(0xf7a65a), Hex(0xfbd68a)});
  c.Glow(400, 385, 260, Hex(0xffd08a, 0.6f));
  Clouds(c, 40, 260, 23, Hex(0xf29a7a, 0.55f), 0.4f, 120);
  // Road towards the vanishing point.
  c.VerticalGradient(390, 600, {Hex(0x5a4a5a), Hex(0x3a3040)});
  c.Polygon({{380, 390}, {420, 390}, {700, 600}, {100, 600}}, Hex(0x6a5866));
  for (int i = 0; i < 6; ++i) {
    float t0 = i / 6.0f, t1 = t0 + 0.06f;
    // Squaring t gives the perspective: equal steps in t become longer on the screen as they come
    // nearer. The dash at t0 = 0 covers less than one row, the one at t0 = 0.5 covers rows 444 to
    // about 457.
    auto yAt = [](float t) { return 392 + t * t * 208; };
    c.Polygon({{399 - t0 * t0 * 8, yAt(t0)}, {401 + t0 * t0 * 8, yAt(t0)}, {401 + t1 * t1 * 8, yAt(t1)},
               {399 - t1 * t1 * 8, yAt(t1)}},
              Hex(0xf2e2c8, 0.8f));
  }
  // Shop houses on both sides, receding.
  for (int side = 0; side < 2; ++side)
    for (int i = 5; i >= 0; --i) {
      // t is the depth, 0 for the nearest house. The loop goes from the farthest to the nearest,
      // so that near houses paint over far ones. For i = 3 on the left, x0 is 185, top0 is 235 and
      // bot0 is 500. The far edge of one house is the near edge of the next, which keeps the row
      // closed.
      float t = i / 6.0f;
      float nearX = side ? 800 : 0, farX = side ? 430 : 370;
      float x0 = nearX + (farX - nearX) * t, x1 = nearX + (farX - nearX) * (t + 1 / 6.0f);
      float top0 = 120 + t * 230, top1 = 120 + (t + 1 / 6.0f) * 230;
      float bot0 = 600 - t * 200, bot1 = 600 - (t + 1 / 6.0f) * 200;
      Rgba wall = Mix(Hex(0x2a2036), Hex(0x6a4a5a), t * 0.8f);
      c.Polygon({{x0, top0 - 10}, {x1, top1 - 10}, {x1, bot1}, {x0, bot0}}, wall);
      // Awning and a warm shop window.
      float aw = 0.55f;
      c.Polygon({{x0, top0 + (bot0 - top0) * aw}, {x1, top1 + (bot1 - top1) * aw},
                 {x1, top1 + (bot1 - top1) * (aw + 0.06f)}, {x0, top0 + (bot0 - top0) * (aw + 0.08f)}},
                Hex(i % 2 ? 0xc2504a : 0x3a7a9a));
      float wy0 = 0.68f, wy1 = 0.9f;
      float ax = x0 + (x1 - x0) * 0.15f, bx = x0 + (x1 - x0) * 0.85f;
      // The depths that belong to ax and bx. Taking the wall's top and bottom at these depths
      // makes the window edges follow the same perspective as the wall.
      float ta = 0.15f * (1 / 6.0f) + t, tb = 0.85f * (1 / 6.0f) + t;
      // These two repeat the slopes of top0 and bot0 above; change them together, or the windows
      // slide off the walls.
      auto topAt = [](float tt) { return 120 + tt * 230; };
      auto botAt = [](float tt) { return 600 - tt * 200; };
      c.Polygon({{ax, topAt(ta) + (botAt(ta) - topAt(ta)) * wy0}, {bx, topAt(tb) + (botAt(tb) - topAt(tb)) * wy0},
                 {bx, topAt(tb) + (botAt(tb) - topAt(tb)) * wy1}, {ax, topAt(ta) + (botAt(ta) - topAt(ta)) * wy1}},
                Hex(0xffd88a, 0.9f));
      // Upstairs window.
      c.Polygon({{ax, topAt(ta) + (botAt(ta) - topAt(ta)) * 0.2f}, {bx, topAt(tb) + (botAt(tb) - topAt(tb)) * 0.2f},
                 {bx, topAt(tb) + (botAt(tb) - topAt(tb)) * 0.36f}, {ax, topAt(ta) + (botAt(ta) - topAt(ta)) * 0.36f}},
                Hex(i % 3 ? 0xffe2a0 : 0x4a3a52, 0.85f));
    }
  // Power poles and wires.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 3; ++i) {
      float t = i / 3.0f;
      float x = side ? 640 - t * 200 : 160 + t * 200;
      float top = 60 + t * 270, bottom = 560 - t * 150;
      float wdt = 7 - t * 5;
      c.Capsule(x, top, x, bottom, wdt, Hex(0x1e1828));
      c.Capsule(x - 30 + t * 20, top + 20, x + 30 - t * 20, top + 20, wdt * 0.6f, Hex(0x1e1828));
    }
  // The wires follow the line of the poles: x matches the left poles, and 80 + 270t is the height
  // of their crossbars. The sine is zero at t = 0, 1/3 and 2/3, exactly where the poles stand, so
  // changing the number of poles means changing the factor 3 as well.
  for (int k = 0; k < 3; ++k) {
    for (int s = 0; s < 40; ++s) {
      // Forty short straight pieces stand in for each curve.
      float a = s / 40.0f, b = (s + 1) / 40.0f;
      auto pt = [&](float t) {
        float x = 160 + t * 200, y = 80 + k * 6 + t * 270;
        return Vec2{x, y + std::sin(t * kPi * 3) * 6};
      };
      Vec2 p = pt(a), q = pt(b);
      c.Capsule(p.x, p.y, q.x, q.y, 0.7f, Hex(0x1e1828, 0.9f));
      // The right side is the left one mirrored about the middle of the 800 pixel picture.
      c.Capsule(800 - p.x, p.y, 800 - q.x, q.y, 0.7f, Hex(0x1e1828, 0.9f));
    }
  }
  // Street lamps.
  for (int i = 0; i < 4; ++i) {
    float t = i / 4.0f;
    float x = 250 + t * 130, y = 300 + t * 80;
    c.Glow(x, y, 50 - t * 30, Hex(0xffe0a0, 0.7f));
    c.Circle(x, y, 5 - t * 3, Hex(0xfff4d0));
  }
  return c;
}

Canvas SeaNight() {
  Canvas c(800, 600);
  c.VerticalGradient(0, 360, {Hex(0x070b22), Hex(0x141f4a), Hex(0x2a3d72)});
  Stars(c, 350, 420, 7);
  c.Glow(620, 120, 120, Hex(0xbfd0ff, 0.35f));
  // The moon comes after the stars, so that none shines through its disc.
  c.Circle(620, 120, 34, Hex(0xf4f0dc));
  c.Circle(608, 112, 8, Hex(0xdcd6bc, 0.6f));
  c.Circle(632, 132, 5, Hex(0xdcd6bc, 0.5f));
  // Sea with the moon's path on it.
  c.VerticalGradient(360, 480, {Hex(0x18275a), Hex(0x0c1638)});
  Random rnd(5);
  // Each glint is a flat stroke around x = 620, under the moon. Spread and length grow with the
  // distance from the horizon at 360: at row 460 a glint lies up to 102 pixels to the side and
  // reaches 19 pixels each way.
  for (int i = 0; i < 140; ++i) {
    float y = rnd.Range(362, 478);
    float spread = 12 + (y - 360) * 0.9f;
    float x = 620 + rnd.Range(-spread, spread);
    float len = 4 + (y - 360) * 0.15f;
    c.Capsule(x - len, y, x + len, y, 0.8f, Hex(0xe8ecff, 0.35f + 0.4f * rnd.Unit()));
  }
  // Beach.
  c.VerticalGradient(470, 600, {Hex(0x3a3a4e), Hex(0x23222e)});
  // The waterline is drawn column by column; two sines of different length keep it from looking
  // regular. It stays within 9 rows of 470, where the beach begins, and so softens that edge.
  for (int x = 0; x < 800; ++x) {
    float y = 470 + std::sin(x * 0.012f) * 6 + std::sin(x * 0.031f) * 3;
    c.Capsule(float(x), y, float(x), y + 2, 0.8f, Hex(0xcfd6f0, 0.35f));
  }
  // Cliff and lighthouse at the left.
  c.Polygon({{0, 250}, {60, 240}, {150, 300}, {200, 370}, {230, 480}, {0, 520}}, Hex(0x11142a));
  c.FillRect(78, 150, 108, 250, Hex(0xd8d8e0));
  c.FillRect(78, 180, 108, 192, Hex(0xb04040));
  c.FillRect(78, 214, 108, 226, Hex(0xb04040));
  c.RoundRect(72, 126, 114, 152, 3, Hex(0x2a2a3a));
  c.Circle(93, 138, 8, Hex(0xfff2c0));
  // The beam starts 12 pixels high around the lamp's centre at row 138 and opens to 90. Its low
  // opacity lets the stars and the sea show through.
  c.Polygon({{96, 132}, {420, 60}, {430, 150}, {96, 144}}, Hex(0xfff2c0, 0.16f));
  c.Glow(93, 138, 46, Hex(0xfff2c0, 0.6f));
  c.Polygon({{70, 126}, {93, 108}, {116, 126}}, Hex(0x2a2a3a));
  return c;
}

// The sunset sea, twice as wide as the screen, for the camera pan along the beach.
Canvas SeaPanorama() {
  Canvas c(1600, 600);
  c.VerticalGradient(0, 330, {Hex(0x3a2a6a), Hex(0xb0507a), Hex(0xf28a5a), Hex(0xfcd07a)});
  Clouds(c, 30, 250, 31, Hex(0xffb08a, 0.6f), 0.42f, 140);
  // The sun is in the right half on purpose of the pan: a screen-wide view from the left edge does
  // not show its disc, while one starting at x = 800 has it at 450.
  const float sunX = 1250, horizon = 330;
  c.Glow(sunX, horizon - 20, 300, Hex(0xffe0a0, 0.55f));
  c.Circle(sunX, horizon - 28, 40, Hex(0xfff0c0));
  c.VerticalGradient(330, 470, {Hex(0xd9806a), Hex(0x5a3a6a)});
  Random rnd(9);
  // Built like the moon's path in SeaNight, but wider: at row 430 the glints reach 180 pixels to
  // either side.
  for (int i = 0; i < 260; ++i) {
    float y = rnd.Range(332, 468);
    float spread = 20 + (y - 330) * 1.6f;
    float x = sunX + rnd.Range(-spread, spread);
    float len = 5 + (y - 330) * 0.2f;
    c.Capsule(x - len, y, x + len, y, 0.9f, Hex(0xffe6b0, 0.3f + 0.4f * rnd.Unit()));
  }
  c.VerticalGradient(460, 600, {Hex(0xd8a888), Hex(0xa87a6a)});
  for (int x = 0; x < 1600; ++x) {
    float y = 462 + std::sin(x * 0.01f) * 5 + std::sin(x * 0.027f + 1) * 3;
    c.Capsule(float(x), y, float(x), y + 3, 0.8f, Hex(0xfff0e0, 0.5f));
  }
  // Pier on the left, rocks on the right.
  c.FillRect(80, 380, 520, 392, Hex(0x4a2e3a));
  for (int i = 0; i < 9; ++i) c.FillRect(95 + i * 50.0f, 392, 103 + i * 50.0f, 470, Hex(0x3a2430));
  c.FillRect(500, 350, 506, 380, Hex(0x3a2430));
  c.Circle(503, 346, 6, Hex(0xffe0a0));
  c.Polygon({{1450, 470}, {1490, 420}, {1540, 430}, {1600, 400}, {1600, 500}, {1440, 500}}, Hex(0x4a3040));
  c.Polygon({{900, 520}, {930, 490}, {975, 500}, {990, 530}}, Hex(0x6a4a50));
  // Birds.
  for (int i = 0; i < 5; ++i) {
    // The remainder staggers the birds at rows 120, 157, 134, 171 and 148; the two strokes below
    // form the wings, which meet at (x, y).
    float x = 700 + i * 90.0f, y = 120 + (i * 37) % 60;
    c.Capsule(x - 9, y - 3, x, y, 1.2f, Hex(0x3a2a4a));
    c.Capsule(x, y, x + 9, y - 3, 1.2f, Hex(0x3a2a4a));
  }
  return c;
}

// The station of the city in spring: a platform under a long roof, the rails, and a cherry
// tree beyond the fence.
Canvas Station() {
  Canvas c(800, 600);
  c.VerticalGradient(0, 380, {Hex(0x8cc4ec), Hex(0xcfe6f4), Hex(0xf4f0e8)});
  Clouds(c, 20, 220, 61, Hex(0xffffff, 0.8f), 0.4f, 110);
  // City blocks far away.
  for (int i = 0; i < 12; ++i) {
    float x = i * 70.0f - 10, h = 60 + (i * 47) % 90;
    c.FillRect(x, 380 - h, x + 60, 380, Hex(i % 2 ? 0xb8c4d4 : 0xa8b4c8));
    // Rounding down keeps the window bands inside the block: a height of 60 gives three bands, the
    // last ending 10 pixels above its foot.
    for (int r = 0; r < int(h / 18); ++r) c.FillRect(x + 8, 380 - h + 8 + r * 18, x + 52, 380 - h + 14 + r * 18, Hex(0xe8f0f8, 0.7f));
  }
  // The cherry tree.
  c.Capsule(640, 380, 650, 250, 9, Hex(0x6a4a3a));
  c.Capsule(646, 300, 600, 240, 5, Hex(0x6a4a3a));
  c.Capsule(646, 290, 700, 230, 5, Hex(0x6a4a3a));
  Random petals(71);
  for (int i = 0; i < 90; ++i) {
    // A random angle and radius place the blossom. Stretched by 1.2 and flattened by 0.6, the
    // centres reach at most 114 pixels sideways and 57 up or down. They come after the branches
    // and cover their ends.
    float a = petals.Range(0, 6.283f), r = petals.Range(0, 95);
    c.Circle(645 + std::cos(a) * r * 1.2f, 230 + std::sin(a) * r * 0.6f, petals.Range(14, 26),
             WithAlpha(Mix(Hex(0xf8c8d8), Hex(0xfde8ee), petals.Unit()), 0.85f));
  }
  // Fence, rails and the platform.
  c.FillRect(0, 372, 800, 380, Hex(0x8a8a8a));
  for (int i = 0; i < 27; ++i) c.FillRect(i * 30.0f, 340, i * 30.0f + 3, 378, Hex(0x8a8a8a));
  c.FillRect(0, 346, 800, 349, Hex(0x8a8a8a));
  c.VerticalGradient(380, 430, {Hex(0x7a6e66), Hex(0x6a5e58)});
  c.FillRect(0, 396, 800, 400, Hex(0xb8b8c0));
  c.FillRect(0, 414, 800, 418, Hex(0xb8b8c0));
  c.VerticalGradient(430, 600, {Hex(0xc8c0b4), Hex(0xa89e92)});
  c.FillRect(0, 430, 800, 446, Hex(0xf0d060));
  for (int i = 0; i < 40; ++i) c.FillRect(i * 20.0f + 4, 434, i * 20.0f + 14, 442, Hex(0xe0b840));
  // The roof and its pillars.
  c.Polygon({{0, 0}, {800, 0}, {800, 60}, {0, 90}}, Hex(0x5a6070));
  c.FillRect(0, 84, 800, 92, Hex(0x3a4050));
  for (int i = 0; i < 3; ++i) c.FillRect(120 + i * 280.0f, 88, 136 + i * 280.0f, 600, Hex(0x4a5060));
  c.RoundRect(300, 110, 500, 150, 6, Hex(0x2a3a5a));
  c.FillRect(310, 126, 490, 130, Hex(0xffffff, 0.6f));
  return c;
}

// The hill above the sea. sunY is the height of the sun's centre; a negative flash draws the
// last green ray instead of the sun; figures adds the two of them seen from behind.
Canvas Hill(float sunY, bool flash, bool figures) {
  Canvas c(800, 600);
  const float horizon = 330;
  // A sun at 305 gives 0.5. The clamp matters, since callers go past both ends: bg_hill passes 220
  // and the opening movie goes down to 375.
  float dusk = Clamp01((sunY - 250) / 110);  // 0 while the sun is high, 1 when it has set
  Rgba top = Mix(Hex(0x4a4a8a), Hex(0x1e1e4e), dusk), mid = Mix(Hex(0xe0806a), Hex(0x9a4a6a), dusk);
  Rgba low = Mix(Hex(0xfcd28a), Hex(0xf09a6a), dusk);
  c.VerticalGradient(0, int(horizon), {top, mid, low});
  Clouds(c, 40, 220, 41, WithAlpha(Mix(Hex(0xffc09a), Hex(0xb06a8a), dusk), 0.5f), 0.38f, 130);
  // With flash set sunY no longer places a sun, but it still sets the dusk colours. The callers
  // pass 360 or more here, which gives full dusk.
  if (flash) {
    c.Glow(400, horizon, 200, Hex(0xffc080, 0.5f));
    c.Ellipse(400, horizon - 1, 26, 3, Hex(0x7af0a0));
    c.Glow(400, horizon - 2, 60, Hex(0x9affc0, 0.8f));
  } else {
    c.Glow(400, sunY, 260, Hex(0xffe0a0, 0.55f * (1 - dusk * 0.5f)));
    // This layer ends at the horizon, so whatever part of the disc lies lower falls outside it.
    // With the sun at 332 only the rows from 294 to 329 remain.
    Canvas sun(800, int(horizon));
    sun.Circle(400, sunY, 38, Hex(0xfff0c0));
    // The sea hides the part of the sun below the horizon.
    c.Draw(sun, 0, 0);
  }
  // Painted after the sun's glow to cover the part that spills below the horizon.
  c.VerticalGradient(int(horizon), 600, {Mix(Hex(0xd88a6a), Hex(0x6a4a6a), dusk), Hex(0x2a2040)});
  // The fixed seed also keeps the movie steady: it calls Hill for every frame, and the glints stay
  // in place while only their colour and strength change. The number of draws must therefore not
  // depend on sunY or flash.
  Random rnd(13);
  for (int i = 0; i < 200; ++i) {
    float y = rnd.Range(horizon + 2, 520);
    float spread = 10 + (y - horizon) * 1.1f;
    float x = 400 + rnd.Range(-spread, spread);
    float len = 4 + (y - horizon) * 0.15f;
    Rgba glint = flash ? Hex(0xb0ffd0) : Hex(0xffe6b0);
    c.Capsule(x - len, y, x + len, y, 0.9f, WithAlpha(glint, (0.2f + 0.4f * rnd.Unit()) * (1 - dusk * 0.5f)));
  }
  // The hill, the railing and the bench.
  std::vector<Vec2> hill = {{0, 440}};
  // Traces the ridge from left to right: about row 461 at the left edge, 460 in the middle and 503
  // at the right. The two bottom corners added next close the polygon, so the order of the points
  // matters.
  for (int x = 0; x <= 800; x += 20) hill.push_back({float(x), 470 + 40 * std::sin(x / 800.0f * kPi + 0.4f) * -0.6f + x * 0.03f});
  hill.push_back({800, 600});
  hill.push_back({0, 600});
  c.Polygon(hill, Hex(0x2f3a2a));
  for (int i = 0; i < 9; ++i) c.FillRect(40 + i * 95.0f, 420, 46 + i * 95.0f, 470, Hex(0x1e2418));
  c.FillRect(30, 424, 800, 430, Hex(0x1e2418));
  c.FillRect(580, 470, 720, 480, Hex(0x3a2a22));
  c.FillRect(590, 480, 598, 510, Hex(0x3a2a22));
  c.FillRect(702, 480, 710, 510, Hex(0x3a2a22));
  // The silhouettes stand in front of the railing, and the grass drawn later covers their lower
  // ends. They use no random numbers, so the rest of the picture is the same with or without them.
  if (figures) {
    const Rgba s = Hex(0x141018);
    c.Circle(330, 430, 26, s);
    c.Ellipse(330, 455, 30, 14, s);
    c.RoundRect(296, 455, 364, 600, 24, s);
    c.Circle(470, 420, 28, s);
    c.RoundRect(432, 448, 508, 600, 26, s);
    // Joins the two bodies, whose facing edges are at 364 and 432.
    c.Capsule(360, 500, 436, 500, 7, s);
  }
  // Long grass at the front.
  Random g(17);
  // Some blades start below the bottom edge at 600, so that the grass has no visible lower end.
  for (int i = 0; i < 260; ++i) {
    float x = g.Range(0, 800), y = g.Range(540, 610), hgt = g.Range(20, 60);
    c.Capsule(x, y, x + g.Range(-10, 10), y - hgt, 1.2f, Hex(0x1a2214, 0.9f));
  }
  return c;
}

// Only queues the work. The lambdas run after this function has returned, so they hold copies of
// the folder and the name and no reference to out. A false result from a job makes the whole build
// fail.
void AddBackgroundJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  const std::string d = out.pict;
  jobs.push_back({"bg_room.bmp", [d] { return WriteBmp(JoinPath(d, "bg_room.bmp"), RoomDay(), BmpForm::Opaque24); }});
  jobs.push_back({"bg_street.bmp", [d] { return WriteBmp(JoinPath(d, "bg_street.bmp"), StreetDusk(), BmpForm::Opaque24); }});
  jobs.push_back({"bg_sea_night.bmp", [d] { return WriteBmp(JoinPath(d, "bg_sea_night.bmp"), SeaNight(), BmpForm::Opaque24); }});
  jobs.push_back({"bg_sea_wide.bmp", [d] { return WriteBmp(JoinPath(d, "bg_sea_wide.bmp"), SeaPanorama(), BmpForm::Opaque24); }});
  jobs.push_back({"bg_station.bmp", [d] { return WriteBmp(JoinPath(d, "bg_station.bmp"), Station(), BmpForm::Opaque24); }});
  jobs.push_back({"bg_hill.bmp", [d] { return WriteBmp(JoinPath(d, "bg_hill.bmp"), Hill(220, false, false), BmpForm::Opaque24); }});
  // The sunset sequence: the sun sinks into the sea, and the last frame is the green ray.
  for (int i = 0; i < 6; ++i) {
    std::string name = "ic_sun" + std::to_string(i) + ".bmp";
    jobs.push_back({name, [d, name, i] {
                      // The sun stands at 260, 278, 296, 314 and 332. With a radius of 38 it first
                      // touches the sea in the third picture and is about half sunk in the fifth.
                      Canvas c = i < 5 ? Hill(260 + i * 18.0f, false, false) : Hill(360, true, false);
                      return WriteBmp(JoinPath(d, name), c, BmpForm::Opaque24);
                    }});
  }
  // The same call as the last sunset picture except for the figures, so the two match everywhere
  // else.
  jobs.push_back({"ev_flash.bmp", [d] { return WriteBmp(JoinPath(d, "ev_flash.bmp"), Hill(360, true, true), BmpForm::Opaque24); }});
}
