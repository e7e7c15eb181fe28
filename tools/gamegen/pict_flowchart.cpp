// The flow chart's pictures, drawn from the engine's own page table so that every marker and
// the back button sit where the screen cuts them: the backdrop (flow.bmp) and its frame
// (flow_parts.bmp); per page the map with its scenes as quiet boxes joined by lines, and the
// marker sheet with a translucent lit frame at each marker's cell (the scene's name shows
// through) and the lit back button at the page's cell.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "bmp_writer.h"
#include "canvas.h"
#include "jobs.h"
#include "platform/paths.h"
#include "screens/flow_chart_pages.h"
#include "text_painter.h"

namespace {

const Rgba kNavy = Hex(0x1c2a4a), kSun = Hex(0xf6c03a), kCream = Hex(0xfff8e8), kDim = Hex(0x8a94b0);

// Page headings in page order, and the names of the scenes the demo story passes.
const char32_t* const kHeadings[kFlowPageCount] = {
    U"プロローグ　夏の終わりの一日", U"ヒナタの九月　一", U"ヒナタの九月　二", U"ヒナタの九月　三",
    U"ヒナタの九月　四",             U"ふたりの九月　一", U"ふたりの九月　二", U"ふたりの九月　三",
    U"ふたりの九月　四",             U"もうひとつの夏"};

const std::map<std::string, std::u32string>& SceneNames() {
  static const std::map<std::string, std::u32string> names = {
      {"g_0001", U"朝"},         {"g_0016", U"再会"},     {"g_0024", U"約束"},       {"g_0027", U"浜辺"},
      {"g_0031", U"夕日"},       {"g_0100", U"商店街"},   {"g_0102", U"部屋"},       {"g_0104", U"貝がら"},
      {"g_0109", U"写真"},       {"g_08000", U"もうひとつの夏"}, {"g_02000", U"つぎの約束"},
      {"g_05000", U"ふたりの朝"}, {"g_02030", U"1日"},   {"g_02075", U"2日"},       {"g_05090", U"1日"},
      {"g_05180", U"2日"}};
  return names;
}

// A marker without a name of its own is a day of its route, counted on from the route's
// earlier pages (each page begins where the one before it ended).
std::u32string NameOf(int p, int i) {
  const FlowPage& page = FlowChartPage(p);
  auto it = SceneNames().find(page.markers[i].variable);
  if (it != SceneNames().end()) return it->second;
  if (i == 0) return U"はじまり";
  if (i == page.markerCount - 1) return page.markers[i].width >= 130 ? U"エンディング" : U"つづく";
  int day = i;
  const int first = p >= 5 ? 5 : 1;  // route 2's pages are 5–8, route 1's 1–4
  for (int q = first; q < p; ++q) day += FlowChartPage(q).markerCount - 2;
  std::u32string n;
  for (char c : std::to_string(day)) n += char32_t(c);
  return n + U"日";
}

Canvas Backdrop() {
  Canvas c(800, 600);
  c.VerticalGradient(0, 600, {Hex(0x141c34), Hex(0x1e2c4c), Hex(0x2c3458)});
  for (int x = 0; x < 800; x += 40) c.FillRect(float(x), 0, float(x) + 1, 600, Hex(0xffffff, 0.04f));
  for (int y = 0; y < 600; y += 40) c.FillRect(0, float(y), 800, float(y) + 1, Hex(0xffffff, 0.04f));
  return c;
}

Canvas Frame() {
  Canvas c(800, 600);
  TextPainter text;
  c.RoundRect(14, 12, 230, 48, 16, WithAlpha(kNavy, 0.9f));
  text.DrawCentred(c, U"フローチャート", 18, 122, 30, kSun);
  for (float t = 0; t < 3; t += 1) {
    c.FillRect(4 + t, 4, 5 + t, 596, WithAlpha(kSun, 0.5f));
    c.FillRect(795 - t, 4, 796 - t, 596, WithAlpha(kSun, 0.5f));
    c.FillRect(4, 4 + t, 796, 5 + t, WithAlpha(kSun, 0.5f));
    c.FillRect(4, 595 - t, 796, 596 - t, WithAlpha(kSun, 0.5f));
  }
  return c;
}

void BackPlate(Canvas& c, TextPainter& text, float x, float y, bool lit) {
  c.RoundRect(x + 2, y + 2, x + 103, y + 33, 14, lit ? WithAlpha(kSun, 0.95f) : WithAlpha(kNavy, 0.9f));
  text.DrawCentred(c, U"もどる", 16, x + 52, y + 17, lit ? kNavy : kCream);
}

Canvas PagePicture(int p) {
  const FlowPage& page = FlowChartPage(p);
  Canvas c(800, 600);
  TextPainter text;
  text.DrawCentred(c, kHeadings[p], 20, 400, 24, kCream);
  // Each scene is joined to the scenes of the row above it that lie near it (the nearest one
  // when none does); scenes whose centres differ by less than 16 pixels share a row.
  auto centre = [&](int i) {
    const FlowMarker& m = page.markers[i];
    return Vec2{m.x + m.width / 2.0f, m.y + m.height / 2.0f};
  };
  for (int i = 0; i < page.markerCount; ++i) {
    const Vec2 b = centre(i);
    float rowAbove = -1;
    for (int j = 0; j < page.markerCount; ++j)
      if (centre(j).y < b.y - 16 && centre(j).y > rowAbove) rowAbove = centre(j).y;
    if (rowAbove < 0) continue;
    int nearest = -1;
    bool joined = false;
    for (int j = 0; j < page.markerCount; ++j) {
      const Vec2 a = centre(j);
      if (a.y < rowAbove - 16 || a.y > b.y - 16) continue;
      if (std::fabs(a.x - b.x) <= 120) {
        c.Capsule(a.x, a.y, b.x, b.y, 1.5f, WithAlpha(kDim, 0.7f));
        joined = true;
      }
      if (nearest < 0 || std::fabs(a.x - b.x) < std::fabs(centre(nearest).x - b.x)) nearest = j;
    }
    if (!joined && nearest >= 0) {
      const Vec2 a = centre(nearest);
      c.Capsule(a.x, a.y, b.x, b.y, 1.5f, WithAlpha(kDim, 0.7f));
    }
  }
  for (int i = 0; i < page.markerCount; ++i) {
    const FlowMarker& m = page.markers[i];
    c.RoundRect(float(m.x), float(m.y), float(m.x + m.width), float(m.y + m.height), 6, WithAlpha(kNavy, 0.95f));
    c.RoundRect(float(m.x) + 2, float(m.y) + 2, float(m.x + m.width) - 2, float(m.y + m.height) - 2, 5,
                Hex(0x2a3658));
    const std::u32string name = NameOf(p, i);
    const int px = std::min(m.width <= 40 ? 11 : 14, (m.width - 8) / int(name.size()));
    text.DrawCentred(c, name, px, m.x + m.width / 2.0f, m.y + m.height / 2.0f, kDim);
  }
  BackPlate(c, text, kFlowBackX, kFlowBackY, false);
  return c;
}

Canvas MarkerSheet(int p) {
  const FlowPage& page = FlowChartPage(p);
  Canvas c(700, 200);
  TextPainter text;
  for (int i = 0; i < page.markerCount; ++i) {
    const FlowMarker& m = page.markers[i];
    float x0 = float(m.sourceX), y0 = float(m.sourceY), x1 = x0 + m.width, y1 = y0 + m.height;
    c.RoundRect(x0, y0, x1, y1, 6, WithAlpha(kSun, 0.95f));
    // The inside stays see-through, warmed a little, so the scene's name shows.
    for (int y = int(y0) + 3; y < int(y1) - 3; ++y)
      for (int x = int(x0) + 3; x < int(x1) - 3; ++x) c.Set(x, y, Hex(0xffd070, 0.4f));
  }
  BackPlate(c, text, float(page.backSourceX), float(page.backSourceY), true);
  return c;
}

void Add(std::vector<Job>& jobs, const std::string& dir, const std::string& name, std::function<Canvas()> make,
         BmpForm form) {
  jobs.push_back({name, [dir, name, make, form] { return WriteBmp(JoinPath(dir, name), make(), form); }});
}

}  // namespace

void AddFlowChartPictureJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  const std::string& d = out.pict;
  Add(jobs, d, "flow.bmp", Backdrop, BmpForm::Opaque24);
  Add(jobs, d, "flow_parts.bmp", Frame, BmpForm::Alpha32);
  for (int p = 0; p < kFlowPageCount; ++p) {
    Add(jobs, d, FlowChartPage(p).picture, [p] { return PagePicture(p); }, BmpForm::Alpha32);
    Add(jobs, d, FlowChartPage(p).markerPicture, [p] { return MarkerSheet(p); }, BmpForm::Alpha32);
  }
}
