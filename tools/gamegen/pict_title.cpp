// The logo and title sequence: our own project logo, the engine's logo, a card for each of the
// two characters, the title picture in four steps, and the title buttons (normal, lit, pressed).
// The file names are the ones the title sequence asks for; every picture shows this game.
#include <cmath>
#include <functional>
#include <string>

#include "bmp_writer.h"
#include "canvas.h"
#include "jobs.h"
#include "pictures.h"
#include "platform/paths.h"
#include "text_painter.h"

namespace {

constexpr float kPi = 3.14159265f;
const Rgba kNavy = Hex(0x1c2a4a), kSun = Hex(0xf6c03a), kCream = Hex(0xfff8e8);

void SunMark(Canvas& c, float cx, float cy, float r, const Rgba& col) {
  for (int i = 0; i < 12; ++i) {
    float a = i * kPi / 6;
    c.Capsule(cx + std::cos(a) * r * 1.3f, cy + std::sin(a) * r * 1.3f, cx + std::cos(a) * r * 1.7f,
              cy + std::sin(a) * r * 1.7f, r * 0.09f, col);
  }
  c.Circle(cx, cy, r, col);
}

Canvas ProjectLogo(bool subtitle) {
  Canvas c(800, 600, Hex(0xfffdf6));
  TextPainter text;
  SunMark(c, 400, 250, 46, kSun);
  c.Circle(400, 250, 30, Hex(0xfffdf6));
  c.Circle(400, 250, 22, Hex(0xe8942a));
  text.DrawCentred(c, U"MIRASOL PROJECT", 34, 400, 360, kNavy);
  if (subtitle) text.DrawCentred(c, U"presents", 18, 400, 405, Hex(0x6a7a9a));
  return c;
}

Canvas EngineLogo() {
  Canvas c(800, 600);
  c.VerticalGradient(0, 600, {Hex(0x10182e), Hex(0x1e2e52)});
  TextPainter text;
  c.RoundRect(300, 220, 500, 340, 20, Hex(0xffffff, 0.08f));
  text.DrawCentred(c, U"KRV", 72, 400, 278, kCream);
  text.DrawCentred(c, U"adventure engine", 18, 400, 370, Hex(0x9ab0d8));
  return c;
}

// A character card: scenery, then the figure, then the name, then one line of theirs.
Canvas Card(bool hinata, int step) {
  Canvas c = hinata ? Hill(250, false, false) : SeaNight();
  // The scenery is dimmed so that the figure stands out.
  c.FillRect(0, 0, 800, 600, hinata ? Hex(0x3a1a2a, 0.35f) : Hex(0x000010, 0.3f));
  if (step >= 2) {
    Canvas fig = DrawFigure(hinata);
    c.Draw(fig, hinata ? 60 : 340, 0);
  }
  TextPainter text;
  const float tx = hinata ? 560 : 240;
  if (step >= 3) {
    text.DrawCentred(c, hinata ? U"ヒナタ" : U"ミナト", 44, tx, 230, kCream, WithAlpha(Hex(0), 0.6f), 2);
    text.DrawCentred(c, hinata ? U"海べりの町の、ひまわり商店の孫娘" : U"七年ぶりに町へ帰ってきた幼なじみ", 16, tx, 285,
                     kCream, WithAlpha(Hex(0), 0.6f));
  }
  if (step >= 4)
    text.DrawCentred(c, hinata ? U"「今日はね、特別な日なんだから」" : U"「明日の朝の電車で帰る」", 20, tx, 360, kSun,
                     WithAlpha(Hex(0), 0.6f));
  return c;
}

// The title: the sea at sunset, the title, its reading, then the menu.
Canvas Title(int step) {
  Canvas c = Hill(step >= 2 ? 270 : 230, false, false);
  TextPainter text;
  if (step >= 3) {
    c.Glow(400, 170, 260, Hex(0xfff0c0, 0.25f));
    text.DrawCentred(c, U"ミラソル", 84, 400, 170, kCream, WithAlpha(Hex(0x6a2a3a), 0.7f), 3);
  }
  if (step >= 4) text.DrawCentred(c, U"mi · la · sol", 22, 400, 245, Hex(0xffe8c0), WithAlpha(Hex(0), 0.4f));
  return c;
}

struct Button {
  const char32_t* label;
  int x, y;  // where the normal look stands on the title picture
};
const Button kButtons[] = {{U"はじめから", 135, 479}, {U"つづきから", 280, 477}, {U"おまけ", 475, 439}, {U"おわる", 571, 476}};

// The title screen draws the lit cell up to 3 pixels left of and 1 above the normal look, and
// the pressed cell up to 1 below it; so the normal look keeps a margin inside its cell and the
// other two fill theirs, and either covers the normal look wherever it is drawn.
void DrawButton(Canvas& c, TextPainter& text, float x, float y, const char32_t* label, int look) {
  Rgba face = look == 0 ? WithAlpha(kNavy, 0.75f) : look == 1 ? WithAlpha(kSun, 0.95f) : WithAlpha(Hex(0xe8942a), 0.95f);
  const float left = look == 0 ? 4 : 0, right = look == 0 ? 114 : 119;
  const float top = look == 0 ? 4 : 1, bottom = look == 0 ? 36 : 39;
  c.RoundRect(x + left, y + top, x + right, y + bottom, 14, face);
  c.RoundRect(x + left + 2, y + top + 2, x + right - 2, y + top + 14, 10, Hex(0xffffff, look == 2 ? 0.1f : 0.2f));
  const float centre = x + (look == 1 ? 62 : 59);
  text.DrawCentred(c, label, 17, centre, y + 20 + (look == 2 ? 1 : 0), look == 0 ? kCream : kNavy);
}

Canvas TitleMenu() {
  Canvas c = Title(4);
  TextPainter text;
  // The extras button is drawn by the title screen only once it is unlocked.
  for (int i : {0, 1, 3}) DrawButton(c, text, float(kButtons[i].x), float(kButtons[i].y), kButtons[i].label, 0);
  text.DrawCentred(c, U"体験版", 16, 740, 580, kCream, WithAlpha(Hex(0), 0.5f));
  return c;
}

Canvas TitleButtons() {
  Canvas c(360, 160);
  TextPainter text;
  for (int row = 0; row < 4; ++row)
    for (int look = 0; look < 3; ++look) DrawButton(c, text, look * 120.0f, row * 40.0f, kButtons[row].label, look);
  return c;
}

void Add(std::vector<Job>& jobs, const std::string& dir, const std::string& name, std::function<Canvas()> make,
         BmpForm form = BmpForm::Opaque24) {
  jobs.push_back({name, [dir, name, make, form] { return WriteBmp(JoinPath(dir, name), make(), form); }});
}

}  // namespace

void AddTitlePictureJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  const std::string d = out.pict;
  Add(jobs, d, "black.bmp", [] { return Canvas(800, 600, Hex(0x000000)); });
  Add(jobs, d, "ktwk_logo01.bmp", [] { return ProjectLogo(false); });
  Add(jobs, d, "ktwk_logo02.bmp", [] { return ProjectLogo(true); });
  Add(jobs, d, "krv_logo.bmp", [] { return EngineLogo(); });
  for (int step = 1; step <= 4; ++step) {
    Add(jobs, d, "marina_0" + std::to_string(step) + ".bmp", [step] { return Card(true, step); });
    Add(jobs, d, "reina_0" + std::to_string(step) + ".bmp", [step] { return Card(false, step); });
    Add(jobs, d, "title_0" + std::to_string(step) + ".bmp", [step] { return Title(step); });
  }
  Add(jobs, d, "title_05trial.bmp", [] { return TitleMenu(); });
  Add(jobs, d, "title_button.bmp", [] { return TitleButtons(); }, BmpForm::Alpha32);
}
