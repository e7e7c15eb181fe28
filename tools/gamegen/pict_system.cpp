// Pictures the engine cuts up at fixed places: the window parts sheet (system buttons, wait
// mark, backlog marks and scroll bar), the name plates, the choice highlight, the picture-choice
// masks with their boards, the text icons, the letter window and the snow flake.
#include <cmath>
#include <string>

#include "bmp_writer.h"
#include "canvas.h"
#include "jobs.h"
#include "platform/paths.h"
#include "text_painter.h"

namespace {

constexpr float kPi = 3.14159265f;
const Rgba kNavy = Hex(0x1c2a4a), kSun = Hex(0xf6c03a), kCream = Hex(0xfff8e8);

void Arrow(Canvas& c, float cx, float cy, bool up, const Rgba& col) {
  float s = up ? -1 : 1;
  c.Polygon({{cx - 5, cy - 2.5f * s}, {cx + 5, cy - 2.5f * s}, {cx, cy + 3.5f * s}}, col);
}

void Sun(Canvas& c, float cx, float cy, float r, float turn, const Rgba& col) {
  for (int i = 0; i < 8; ++i) {
    float a = turn + i * kPi / 4;
    c.Capsule(cx + std::cos(a) * r * 1.25f, cy + std::sin(a) * r * 1.25f, cx + std::cos(a) * r * 1.75f,
              cy + std::sin(a) * r * 1.75f, r * 0.16f, col);
  }
  c.Circle(cx, cy, r, col);
}

void Speaker(Canvas& c, float x, float y, const Rgba& col, bool sounding) {
  c.FillRect(x + 3, y + 7, x + 7, y + 13, col);
  c.Polygon({{x + 7, y + 7}, {x + 12, y + 3}, {x + 12, y + 17}, {x + 7, y + 13}}, col);
  if (sounding) {
    c.Ring(x + 12, y + 10, 4, 1.4f, col);
    c.Ring(x + 12, y + 10, 7, 1.4f, WithAlpha(col, 0.7f));
  }
}

bool WinParts(const std::string& path) {
  Canvas c(512, 320);
  TextPainter text;
  // System buttons: normal row at y 200, lit row at y 216, 80 × 16 each.
  const char32_t* labels[] = {U"セーブ", U"ロード", U"オート", U"スキップ", U"ログ"};
  for (int i = 0; i < 5; ++i)
    for (int lit = 0; lit < 2; ++lit) {
      float x = i * 80.0f, y = 200.0f + lit * 16;
      c.RoundRect(x + 1, y + 1, x + 79, y + 15, 7, lit ? WithAlpha(kSun, 0.95f) : WithAlpha(kNavy, 0.78f));
      c.RoundRect(x + 1, y + 1, x + 79, y + 8, 7, Hex(0xffffff, lit ? 0.25f : 0.08f));
      text.DrawCentred(c, labels[i], 11, x + 40, y + 8, lit ? kNavy : kCream);
    }
  // Wait mark: a small sun turning, three frames at (400, 200), (424, 200), (448, 200).
  for (int f = 0; f < 3; ++f) {
    float x = 400.0f + f * 24;
    c.Glow(x + 12, 212, 12, WithAlpha(kSun, 0.35f + f * 0.1f));
    Sun(c, x + 12, 212, 4.2f + f * 0.4f, f * kPi / 12, kSun);
  }
  // Backlog scroll bar, 20 wide: normal at x 0, pressed at x 20.
  for (int pressed = 0; pressed < 2; ++pressed) {
    float x = pressed * 20.0f;
    Rgba face = pressed ? WithAlpha(kSun, 0.95f) : WithAlpha(kNavy, 0.85f);
    Rgba mark = pressed ? kNavy : kCream;
    for (int b = 0; b < 4; ++b) {
      float y = 232.0f + b * 20;
      c.RoundRect(x + 1, y + 1, x + 19, y + 19, 4, face);
    }
    // 232: five entries up, 252: one up, 272: one down, 292: five down.
    Arrow(c, x + 10, 239, true, mark);
    Arrow(c, x + 10, 245, true, mark);
    Arrow(c, x + 10, 262, true, mark);
    Arrow(c, x + 10, 282, false, mark);
    Arrow(c, x + 10, 299, false, mark);
    Arrow(c, x + 10, 305, false, mark);
    // Thumb: top cap 312–313, body row 314 (stretched), bottom cap 315–316.
    Rgba thumb = pressed ? kSun : Hex(0xd8e0f0);
    c.FillRect(x + 3, 313, x + 17, 314, thumb);
    c.FillRect(x + 4, 312, x + 16, 313, thumb);
    c.FillRect(x + 2, 314, x + 18, 315, thumb);
    c.FillRect(x + 3, 315, x + 17, 316, thumb);
    c.FillRect(x + 4, 316, x + 16, 317, thumb);
  }
  // Backlog voice marks: playing at (40, 232), waiting at (40, 252).
  c.RoundRect(41, 233, 59, 251, 9, WithAlpha(kSun, 0.95f));
  Speaker(c, 40, 232, kNavy, true);
  c.RoundRect(41, 253, 59, 271, 9, WithAlpha(kNavy, 0.85f));
  Speaker(c, 40, 252, kCream, false);
  return WriteBmp(path, c, BmpForm::Alpha32);
}

struct Plate {
  const char32_t* name;
  uint32_t colour;
};
const Plate kPlates[] = {{U"ヒナタ", 0xe8942a}, {U"ミナト", 0x3a78b8}, {U"？？？", 0x6a6a7a}};

bool NameChip(const std::string& path) {
  Canvas c(168, 32);
  TextPainter text;
  for (int i = 0; i < 3; ++i) {
    float x = i * 56.0f;
    c.RoundRect(x + 1, 3, x + 55, 29, 8, WithAlpha(Hex(kPlates[i].colour), 0.95f));
    c.RoundRect(x + 3, 5, x + 53, 14, 6, Hex(0xffffff, 0.22f));
    text.DrawCentred(c, kPlates[i].name, 14, x + 28, 16, Hex(0xffffff), WithAlpha(Mix(Hex(kPlates[i].colour), Hex(0), 0.5f), 0.8f));
  }
  return WriteBmp(path, c, BmpForm::Alpha32);
}

bool HitStrip(const std::string& path) {
  Canvas c(800, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 800; ++x) {
      float vy = 1 - std::fabs(y - 19.5f) / 20, vx = SmoothStep(0, 160, float(x)) * SmoothStep(800, 640, float(x));
      c.Set(x, y, WithAlpha(Hex(0xfff0b0), 0.55f * vy * vx));
    }
  c.FillRect(120, 1, 680, 2, Hex(0xfff8d8, 0.8f));
  c.FillRect(120, 38, 680, 39, Hex(0xfff8d8, 0.8f));
  // The one picture kept as 24-bit colour with a separate alpha plane.
  return WriteBmp(path, c, BmpForm::AlphaPlane24);
}

// Bands of the picture choices: the rows the hover feedback restores for each mask.
struct Band {
  int y0, y1;
};
const Band kTwo[] = {{221, 260}, {272, 311}};
const Band kThree[] = {{194, 233}, {246, 285}, {295, 334}};
const uint32_t kKeyColours[] = {0xff0000, 0x0000ff, 0xffff00};

bool Mask(const std::string& path, const Band* bands, int n) {
  Canvas c(800, 600, Hex(0x000000));
  for (int i = 0; i < n; ++i)
    for (int y = bands[i].y0; y <= bands[i].y1; ++y)
      for (int x = 150; x < 650; ++x) c.Set(x, y, Hex(kKeyColours[i]));
  return WriteBmp(path, c, BmpForm::Opaque24);
}

bool Board(const std::string& path, const Band* bands, int n, const std::u32string* labels) {
  Canvas c(800, 600);
  TextPainter text;
  for (int i = 0; i < n; ++i) {
    float y0 = float(bands[i].y0), y1 = float(bands[i].y1) + 1;
    c.RoundRect(150, y0, 650, y1, 12, WithAlpha(kNavy, 0.82f));
    c.RoundRect(154, y0 + 3, 646, y1 - 3, 10, Hex(0xffffff, 0.06f));
    Sun(c, 182, (y0 + y1) / 2, 5, 0, kSun);
    text.DrawCentred(c, labels[i], 20, 400, (y0 + y1) / 2, kCream, WithAlpha(Hex(0x000000), 0.5f));
  }
  return WriteBmp(path, c, BmpForm::Alpha32);
}

bool Icon(const std::string& path, int kind) {
  Canvas c(25, 25);
  switch (kind) {
    case 0:  // heart
      c.Circle(8.5f, 9, 5.5f, Hex(0xf0506a));
      c.Circle(16.5f, 9, 5.5f, Hex(0xf0506a));
      c.Polygon({{3.3f, 11}, {21.7f, 11}, {12.5f, 21.5f}}, Hex(0xf0506a));
      c.Circle(7, 7.5f, 1.6f, Hex(0xffffff, 0.8f));
      break;
    case 1: {  // star
      std::vector<Vec2> p;
      for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 4.6f : 11;
        p.push_back({12.5f + std::cos(a) * r, 13 + std::sin(a) * r});
      }
      c.Polygon(p, Hex(0xf8d040));
      break;
    }
    case 2:  // note
      c.Ellipse(8, 18, 5, 3.8f, Hex(0x4a7ad0));
      c.Capsule(12.2f, 18, 12.2f, 4, 1.3f, Hex(0x4a7ad0));
      c.Capsule(12.2f, 4, 19, 8, 1.6f, Hex(0x4a7ad0));
      break;
    case 3:  // sun
      Sun(c, 12.5f, 12.5f, 5.2f, 0, Hex(0xf6a02a));
      break;
    default:  // shell
      c.Polygon({{12.5f, 21}, {3, 11}, {6, 5}, {12.5f, 3}, {19, 5}, {22, 11}}, Hex(0xf4c8b0));
      for (int i = 0; i < 5; ++i) c.Capsule(12.5f, 20, 5.5f + i * 3.5f, 6 - (i == 2 ? 2 : 0), 0.7f, Hex(0xc08a7a));
      c.RoundRect(9, 19, 16, 23, 2, Hex(0xe0a890));
      break;
  }
  return WriteBmp(path, c, BmpForm::Alpha32);
}

// The frame of the letter window: a sheet of dark blue writing paper with a stamp. Window text
// is drawn in white (or the speaker's colour), so the paper is dark enough to read it on.
bool Letter(const std::string& path) {
  Canvas c(720, 200);
  c.RoundRect(4, 4, 716, 196, 10, Hex(0x000000, 0.35f));
  c.RoundRect(0, 0, 712, 190, 10, Hex(0x2a3562, 0.96f));
  c.RoundRect(6, 6, 706, 184, 7, Hex(0x3a4a7a, 0.5f));
  for (int i = 0; i < 5; ++i) c.FillRect(30, 62 + i * 30.0f, 620, 63 + i * 30.0f, Hex(0x8aa0d0, 0.55f));
  c.RoundRect(640, 12, 696, 72, 3, Hex(0xe07a5a));
  c.RoundRect(644, 16, 692, 68, 2, Hex(0xfff0d8));
  Sun(c, 668, 42, 9, 0, Hex(0xf0a02a));
  return WriteBmp(path, c, BmpForm::Alpha32);
}

// The frame of the place caption in the top right corner: a ribbon with a small sun. Window
// text starts 32 pixels below a frame's top (and 9 more for ruby), so the ribbon sits low.
bool Caption(const std::string& path) {
  Canvas c(300, 72);
  c.RoundRect(2, 32, 298, 72, 20, Hex(0x000000, 0.25f));
  c.RoundRect(0, 30, 296, 70, 20, WithAlpha(kNavy, 0.85f));
  c.RoundRect(4, 33, 292, 48, 14, Hex(0xffffff, 0.08f));
  Sun(c, 24, 50, 6, 0, kSun);
  return WriteBmp(path, c, BmpForm::Alpha32);
}

bool Snow(const std::string& path) {
  Canvas c(16, 16);
  c.Glow(8, 8, 8, Hex(0xffffff, 0.9f));
  c.Circle(8, 8, 2.5f, Hex(0xffffff));
  return WriteBmp(path, c, BmpForm::Alpha32);
}

}  // namespace

void AddSystemPictureJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  const std::string d = out.pict;
  jobs.push_back({"WIN_PARTS.BMP", [d] { return WinParts(JoinPath(d, "WIN_PARTS.BMP")); }});
  jobs.push_back({"NAMECHIP.BMP", [d] { return NameChip(JoinPath(d, "NAMECHIP.BMP")); }});
  jobs.push_back({"hit.BMP", [d] { return HitStrip(JoinPath(d, "hit.BMP")); }});
  jobs.push_back({"sel2_mask.bmp", [d] { return Mask(JoinPath(d, "sel2_mask.bmp"), kTwo, 2); }});
  jobs.push_back({"sel3_mask.bmp", [d] { return Mask(JoinPath(d, "sel3_mask.bmp"), kThree, 3); }});
  jobs.push_back({"sel2_board.bmp", [d] {
                    const std::u32string l[] = {U"写真を撮る", U"ただ見ている"};
                    return Board(JoinPath(d, "sel2_board.bmp"), kTwo, 2, l);
                  }});
  jobs.push_back({"sel3_board.bmp", [d] {
                    const std::u32string l[] = {U"灯台のほう", U"桟橋のほう", U"岩場のほう"};
                    return Board(JoinPath(d, "sel3_board.bmp"), kThree, 3, l);
                  }});
  const char* icons[] = {"icon_heart.bmp", "icon_star.bmp", "icon_note.bmp", "icon_sun.bmp", "icon_shell.bmp"};
  for (int i = 0; i < 5; ++i) {
    std::string name = icons[i];
    jobs.push_back({name, [d, name, i] { return Icon(JoinPath(d, name), i); }});
  }
  jobs.push_back({"win_letter.bmp", [d] { return Letter(JoinPath(d, "win_letter.bmp")); }});
  jobs.push_back({"win_caption.bmp", [d] { return Caption(JoinPath(d, "win_caption.bmp")); }});
  jobs.push_back({"yuki.bmp", [d] { return Snow(JoinPath(d, "yuki.bmp")); }});
}
