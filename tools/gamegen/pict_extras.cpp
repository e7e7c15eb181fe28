// The extras screens: the menu with its three big buttons, the gallery and recollection pages
// with their thumbnails, the music room with its track list, and the sheets of lit and pressed
// cells those screens cut out at fixed places.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bmp_writer.h"
#include "canvas.h"
#include "jobs.h"
#include "pictures.h"
#include "platform/paths.h"
#include "resources/key_value_file.h"
#include "text_painter.h"

namespace {

const Rgba kNavy = Hex(0x1c2a4a), kSun = Hex(0xf6c03a), kCream = Hex(0xfff8e8), kOrange = Hex(0xe8942a);

// Box-filtered reduction of a picture, for thumbnails.
Canvas Shrink(const Canvas& src, int sx, int sy, int sw, int sh, int w, int h) {
  Canvas out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int x0 = sx + x * sw / w, x1 = sx + (x + 1) * sw / w, y0 = sy + y * sh / h, y1 = sy + (y + 1) * sh / h;
      Rgba sum{0, 0, 0, 0};
      int n = 0;
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) {
          const Rgba& p = src.At(xx, yy);
          sum.r += p.r;
          sum.g += p.g;
          sum.b += p.b;
          sum.a += p.a;
          ++n;
        }
      out.Set(x, y, {sum.r / n, sum.g / n, sum.b / n, sum.a / n});
    }
  return out;
}

Canvas Backdrop() {
  Canvas c(800, 600);
  c.VerticalGradient(0, 600, {Hex(0x22305a), Hex(0x3a3a6a), Hex(0x6a4a6a)});
  for (int i = 0; i < 14; ++i) c.Glow(60.0f + i * 55, 40.0f + (i * 37) % 80, 30, Hex(0xffe0b0, 0.08f));
  return c;
}

void Plate(Canvas& c, TextPainter& text, float x, float y, float w, float h, const std::u32string& label, int px,
           int look) {
  Rgba face = look == 0 ? WithAlpha(kNavy, 0.85f) : look == 1 ? WithAlpha(kSun, 0.95f) : WithAlpha(kOrange, 0.95f);
  c.RoundRect(x + 2, y + 2, x + w - 2, y + h - 2, std::min(h / 2 - 2, 18.0f), face);
  c.RoundRect(x + 5, y + 5, x + w - 5, y + h / 2, std::min(h / 4, 12.0f), Hex(0xffffff, 0.15f));
  text.DrawCentred(c, label, px, x + w / 2, y + h / 2, look == 0 ? kCream : kNavy);
}

struct Big {
  std::u32string label;
  int x, y, w, h;         // on the menu
  int litY, pressedY;     // rows of app_parts.bmp (both at x 0)
};
const Big kMenu[] = {{U"CGギャラリー", 190, 165, 450, 90, 285, 0},
                     {U"シーン回想", 120, 285, 570, 100, 375, 90},
                     {U"音楽鑑賞", 175, 405, 450, 95, 475, 190}};

Canvas ExtrasMenu() {
  Canvas c = Backdrop();
  TextPainter text;
  text.DrawCentred(c, U"おまけ", 40, 400, 90, kCream);
  for (const Big& b : kMenu) Plate(c, text, float(b.x), float(b.y), float(b.w), float(b.h), b.label, 30, 0);
  Plate(c, text, 65, 560, 105, 35, U"もどる", 16, 0);
  // The special story of spring.
  Plate(c, text, 630, 560, 105, 35, U"特別編", 16, 0);
  return c;
}

Canvas ExtrasMenuParts() {
  Canvas c(570, 570);
  TextPainter text;
  for (const Big& b : kMenu) {
    Plate(c, text, 0, float(b.litY), float(b.w), float(b.h), b.label, 30, 1);
    Plate(c, text, 0, float(b.pressedY), float(b.w), float(b.h), b.label, 30, 2);
  }
  Plate(c, text, 450, 0, 105, 35, U"もどる", 16, 1);
  Plate(c, text, 450, 35, 105, 35, U"特別編", 16, 1);
  Plate(c, text, 450, 70, 105, 35, U"特別編", 16, 2);
  return c;
}

const int kColumns[] = {60, 198, 336, 474, 612}, kRows[] = {100, 206, 312, 418};

// A page of thumbnails; empty places show a quiet frame.
Canvas Page(const std::u32string& heading, const std::vector<Canvas>& thumbs) {
  Canvas c = Backdrop();
  TextPainter text;
  text.DrawCentred(c, heading, 30, 400, 50, kCream);
  for (int i = 0; i < 20; ++i) {
    float x = float(kColumns[i % 5]), y = float(kRows[i / 5]);
    c.RoundRect(x - 3, y - 3, x + 131, y + 99, 4, Hex(0xffffff, 0.12f));
    if (i < int(thumbs.size())) c.Draw(thumbs[i], int(x), int(y));
  }
  Plate(c, text, 65, 560, 105, 35, U"もどる", 16, 0);
  Plate(c, text, 400, 560, 179, 40, U"まえのページ", 16, 0);
  Plate(c, text, 630, 560, 138, 40, U"つぎのページ", 16, 0);
  return c;
}

// A picture of the story by the name the tables give it, as the background jobs draw it.
bool StoryPicture(const std::string& name, Canvas& out) {
  if (name == "ev_flash") out = Hill(360, true, true);
  else if (name == "ic_sun1") out = Hill(278, false, false);
  else if (name == "bg_sea_wide") out = SeaPanorama();
  else if (name == "bg_street") out = StreetDusk();
  else if (name == "bg_sea_night") out = SeaNight();
  else if (name == "bg_room") out = RoomDay();
  else if (name == "bg_hill") out = Hill(220, false, false);
  else if (name == "bg_station") out = Station();
  else if (name == "ev_rain_window") out = RainWindow();
  else if (name == "bg_hill_snow") out = SnowyHill(240, false, false);
  else if (name == "ev_snow_flash") out = SnowyHill(360, true, true);
  else return false;
  return true;
}

Canvas Thumbnail(const Canvas& picture) {
  // A picture wider than the screen shows whole, squeezed, so that its pan is recognisable.
  return Shrink(picture, 0, 0, picture.Width(), picture.Height(), 128, 96);
}

// The recollection's own thumbnails, by the scene script that an entry plays.
bool ScenePicture(const std::string& script, Canvas& out) {
  if (script == "scene01") {
    // The memory is sepia, as it is in the story.
    out = Hill(220, false, false);
    for (Rgba& p : out.px) {
      float g = 0.3f * p.r + 0.59f * p.g + 0.11f * p.b;
      p = Mix(p, {g * 1.05f, g * 0.9f, g * 0.7f, 1}, 0.6f);
    }
  } else if (script == "scene02") {
    out = StreetDusk();
  } else if (script == "scene03") {
    // The letter scene: the room with the letter's paper in front.
    out = RoomDay();
    out.RoundRect(200, 120, 600, 480, 10, Hex(0xf4ecd8));
    for (int i = 0; i < 5; ++i) out.RoundRect(240, 170.0f + i * 60, 560, 176.0f + i * 60, 2, Hex(0x3c3c6e, 0.7f));
  } else if (script == "scene04") {
    out = RainWindow();
  } else if (script == "scene05") {
    out = SnowyHill(360, true, true);
  } else {
    return false;
  }
  return true;
}

// The first field of every entry ("prefix" + i) of one of the extras' tables, as copied into the
// generated scripts' folder (with the line ends the engine reads, before any job runs).
bool EntryNames(const std::string& scripts, const char* table, const char* prefix, std::vector<std::string>& names) {
  std::string text;
  CKeyValueFile file;
  const std::string path = JoinPath(scripts, table);
  if (!ReadWholeFile(path, text) || !file.Parse(text.data(), text.size())) {
    std::fprintf(stderr, "gamegen: cannot read %s\n", path.c_str());
    return false;
  }
  const int count = std::atoi(file.Get("count").c_str());
  for (int i = 0; i < count; ++i) {
    std::string value = file.Get(prefix + std::to_string(i));
    names.push_back(value.substr(0, value.find(',')));
  }
  return true;
}

// A page of the gallery or the recollection whose thumbnails follow the entries of its table, so
// that a new entry gets its thumbnail without a second list to keep in step.
bool WriteThumbnailPage(const std::string& scripts, const std::string& path, const std::u32string& heading,
                        const char* table, const char* prefix, bool (*picture)(const std::string&, Canvas&)) {
  std::vector<std::string> names;
  if (!EntryNames(scripts, table, prefix, names)) return false;
  if (names.size() > 20) {
    std::fprintf(stderr, "gamegen: %s has more entries than one page shows\n", table);
    return false;
  }
  std::vector<Canvas> thumbs;
  for (const std::string& name : names) {
    Canvas c(1, 1);
    if (!picture(name, c)) {
      std::fprintf(stderr, "gamegen: %s: no thumbnail is drawn for %s\n", table, name.c_str());
      return false;
    }
    thumbs.push_back(Thumbnail(c));
  }
  return WriteBmp(path, Page(heading, thumbs), BmpForm::Opaque24);
}

Canvas GalleryParts() {
  Canvas c(448, 96);
  TextPainter text;
  Plate(c, text, 0, 0, 180, 40, U"まえのページ", 16, 1);
  Plate(c, text, 180, 0, 140, 40, U"つぎのページ", 16, 1);
  Plate(c, text, 0, 40, 105, 35, U"もどる", 16, 1);
  // The cover of an entry not yet unlocked: opaque over the whole cell, so that it hides the
  // thumbnail under it wherever it is copied.
  c.FillRect(320, 0, 448, 96, Hex(0x2a2a3a));
  c.RoundRect(324, 4, 444, 92, 4, Hex(0x3a3a4e));
  text.DrawCentred(c, U"？", 40, 384, 48, Hex(0x8a8aa0));
  return c;
}

struct Track {
  int hitX, cellY, w, h, x, y;  // cell row and size in bgm_parts.bmp, place on bgm.bmp
};
// The first six track buttons of the music room, for the six entries of extra_bgm.csv.
const Track kTracks[] = {{60, 0, 365, 45, 60, 95},    {60, 45, 270, 50, 60, 155},   {60, 95, 200, 50, 60, 215},
                         {60, 145, 251, 45, 60, 275}, {60, 190, 285, 50, 60, 335},  {420, 240, 255, 45, 420, 215}};
const char32_t* kTrackNames[] = {U"朝のひかり", U"夕暮れの商店街", U"夜の海", U"ミラソル", U"タイトル", U"はじまりの海"};
constexpr int kTrackCount = 6;

Canvas MusicRoom() {
  Canvas c = Backdrop();
  TextPainter text;
  text.DrawCentred(c, U"音楽鑑賞", 30, 400, 50, kCream);
  for (int i = 0; i < kTrackCount; ++i)
    Plate(c, text, float(kTracks[i].x), float(kTracks[i].y), float(kTracks[i].w), float(kTracks[i].h), kTrackNames[i], 18, 0);
  Plate(c, text, 65, 560, 105, 35, U"もどる", 16, 0);
  return c;
}

Canvas MusicParts() {
  Canvas c(872, 520);
  TextPainter text;
  for (int i = 0; i < kTrackCount; ++i) {
    const Track& t = kTracks[i];
    Plate(c, text, 0, float(t.cellY), float(t.w), float(t.h), kTrackNames[i], 18, 2);
    Plate(c, text, 436, float(t.cellY), float(t.w), float(t.h), kTrackNames[i], 18, 1);
  }
  Plate(c, text, 270, 45, 105, 35, U"もどる", 16, 1);
  return c;
}

void Add(std::vector<Job>& jobs, const std::string& dir, const std::string& name, std::function<Canvas()> make,
         BmpForm form = BmpForm::Opaque24) {
  jobs.push_back({name, [dir, name, make, form] { return WriteBmp(JoinPath(dir, name), make(), form); }});
}

}  // namespace

void AddExtrasPictureJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  const std::string d = out.pict;
  Add(jobs, d, "app.bmp", ExtrasMenu);
  Add(jobs, d, "app_parts.bmp", ExtrasMenuParts, BmpForm::Alpha32);
  const std::string scripts = out.script;
  jobs.push_back({"cgview1.bmp", [scripts, d] {
                    return WriteThumbnailPage(scripts, JoinPath(d, "cgview1.bmp"), U"CGギャラリー", "extra_cg.csv", "cg",
                                              StoryPicture);
                  }});
  jobs.push_back({"scene1.bmp", [scripts, d] {
                    return WriteThumbnailPage(scripts, JoinPath(d, "scene1.bmp"), U"シーン回想", "extra_mem.csv", "mem",
                                              ScenePicture);
                  }});
  Add(jobs, d, "cg_scene_parts.bmp", GalleryParts, BmpForm::Alpha32);
  Add(jobs, d, "bgm.bmp", MusicRoom);
  Add(jobs, d, "bgm_parts.bmp", MusicParts, BmpForm::Alpha32);
}
