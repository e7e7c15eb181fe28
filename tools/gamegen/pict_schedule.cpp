// The pictures of the schedule screen, laid out for its fixed places: the labels of the
// parameters (パラメータ), the frame of the date (日付), the label of the extra value (凛馬体力),
// the command list in its normal, lit and unavailable looks (コマンドA, B, C) and the end
// button (調教終了A, B). In this story the screen is Hinata's plan for her days of September.
#include <string>

#include "bmp_writer.h"
#include "canvas.h"
#include "jobs.h"
#include "platform/paths.h"
#include "text_painter.h"
#include "utf8.h"

namespace {

const Rgba kNavy = Hex(0x1c2a4a), kSun = Hex(0xf6c03a), kCream = Hex(0xfff8e8), kSea = Hex(0x3a8fb7);

// The command bands of the screen (exclusive bounds), relative to the list's top at y 161.
constexpr int kListTop = 161;
constexpr int kBands[10][2] = {{161, 175}, {176, 192}, {210, 224}, {224, 240}, {240, 256},
                               {258, 272}, {272, 288}, {288, 304}, {306, 320}, {320, 336}};
const char32_t* const kCommands[10] = {U"海で泳ぐ", U"図書館",   U"店の手伝い", U"写真をとる", U"手紙を書く",
                                       U"昼寝",     U"買い物",   U"釣り",       U"料理",       U"星を見る"};

// The six parameters of the value column (rows from y 154, 32 apart) as this story names them.
const char32_t* const kParameters[6] = {U"体力", U"元気", U"なかよし", U"好奇心", U"まじめさ", U"写真の腕"};

Canvas Parameters() {
  Canvas c(800, 600);
  TextPainter text;
  // Heading.
  c.RoundRect(230, 18, 570, 62, 20, WithAlpha(kNavy, 0.85f));
  c.RoundRect(234, 22, 566, 40, 14, Hex(0xffffff, 0.12f));
  text.DrawCentred(c, U"ヒナタの九月", 24, 400, 40, kCream);
  // Labels beside the values, and a rim around the value panel.
  for (int i = 0; i < 6; ++i) {
    float y = 154.0f + i * 32;
    c.RoundRect(20, y - 1, 134, y + 25, 8, WithAlpha(kNavy, 0.8f));
    text.DrawCentred(c, kParameters[i], 15, 77, y + 12, kCream);
  }
  for (float t = 0; t < 2; t += 1) {
    c.FillRect(136 + t, 150, 137 + t, 352, WithAlpha(kSun, 0.8f));
    c.FillRect(195 + t, 150, 196 + t, 352, WithAlpha(kSun, 0.8f));
  }
  c.FillRect(136, 150, 197, 151.5f, WithAlpha(kSun, 0.8f));
  c.FillRect(136, 350.5f, 197, 352, WithAlpha(kSun, 0.8f));
  // A backing behind the command list, so that the scene does not show between the buttons.
  c.RoundRect(469, 155, 569, 342, 8, WithAlpha(kNavy, 0.88f));
  return c;
}

Canvas DateFrame() {
  Canvas c(140, 68);
  c.RoundRect(4, 4, 136, 64, 12, WithAlpha(kSun, 0.95f));
  // Cut the middle out so that the panel and the date show through.
  for (int y = 10; y < 58; ++y)
    for (int x = 10; x < 130; ++x) c.Set(x, y, {0, 0, 0, 0});
  c.Circle(126, 12, 8, kSun);
  return c;
}

Canvas ExtraLabel() {
  Canvas c(132, 34);
  TextPainter text;
  c.RoundRect(1, 2, 131, 32, 10, WithAlpha(kNavy, 0.85f));
  text.DrawCentred(c, U"ミナトへの手紙", 14, 66, 17, kCream);
  return c;
}

// look 0 normal, 1 lit, 2 not offered.
Canvas Commands(int look) {
  Canvas c(88, 176);
  TextPainter text;
  for (int i = 0; i < 10; ++i) {
    float top = float(kBands[i][0] - kListTop), bottom = float(kBands[i][1] - kListTop);
    Rgba face = look == 0 ? WithAlpha(kNavy, 0.85f) : look == 1 ? WithAlpha(kSun, 0.95f) : Hex(0x505058, 0.7f);
    Rgba ink = look == 0 ? kCream : look == 1 ? kNavy : Hex(0x9a9aa4);
    c.RoundRect(1, top + 0.5f, 87, bottom - 0.5f, 5, face);
    text.DrawCentred(c, kCommands[i], 11, 44, (top + bottom) / 2, ink);
  }
  return c;
}

Canvas EndButton(bool lit) {
  Canvas c(130, 36);
  TextPainter text;
  c.RoundRect(2, 2, 128, 34, 16, lit ? WithAlpha(kSun, 0.95f) : WithAlpha(kSea, 0.9f));
  c.RoundRect(6, 5, 124, 16, 10, Hex(0xffffff, 0.18f));
  text.DrawCentred(c, U"きょうはおしまい", 14, 65, 18, lit ? kNavy : kCream);
  return c;
}

void Add(std::vector<Job>& jobs, const std::string& dir, const char8_t* name, Canvas (*make)()) {
  std::string file = FromU8(name);
  jobs.push_back({file, [dir, file, make] { return WriteBmp(JoinPath(dir, file), make(), BmpForm::Alpha32); }});
}

}  // namespace

void AddSchedulePictureJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  const std::string& d = out.pict;
  Add(jobs, d, u8"パラメータ.BMP", Parameters);
  Add(jobs, d, u8"日付.BMP", DateFrame);
  Add(jobs, d, u8"凛馬体力.BMP", ExtraLabel);
  Add(jobs, d, u8"コマンドA.BMP", [] { return Commands(0); });
  Add(jobs, d, u8"コマンドB.BMP", [] { return Commands(1); });
  Add(jobs, d, u8"コマンドC.BMP", [] { return Commands(2); });
  Add(jobs, d, u8"調教終了A.BMP", [] { return EndButton(false); });
  Add(jobs, d, u8"調教終了B.BMP", [] { return EndButton(true); });
}
