/*
 * Holds the fixed table of flow chart pages and hands out one page by index. A page's position in
 * the table is its page number, and since the chart picks the last page whose route variable is 1,
 * reordering rows changes which page opens. The route 1 and route 2 pages build their markers with
 * small helpers that fill in size and source cell, while the prologue and infection pages spell
 * out each cell.
 */
#include "screens/flow_chart_pages.h"

namespace {

// Cells of the route 1 and route 2 marker pictures, one per marker size: a lit marker is a
// translucent frame, so markers of one size share it and the page's label shows through.
constexpr int kStartX = 0, kStartY = 120;     // 70 × 70
// The four cells stand in one row with gaps of 10 pixels: 0–69, 80–119, 130–209 and 220–349. The
// back button highlights of these pages lie above it, the lowest ending at 70 + 35 = 105.
constexpr int kSceneX = 80, kSceneY = 120;    // 40 × 40
constexpr int kBranchX = 130, kBranchY = 120; // 80 × 50
constexpr int kEndX = 220, kEndY = 120;       // 130 × 70

// Start(365, 40, "g_02000") gives {365, 40, 70, 70, 0, 120, "g_02000"}. Its centre, 365 + 35 =
// 400, is also that of a scene at x 380.
constexpr FlowMarker Start(int x, int y, const char* v) { return {x, y, 70, 70, kStartX, kStartY, v}; }
// Scenes sit in columns at x 300, 380 and 460 and in rows 60 pixels apart from y 130, which leaves
// 20 free pixels between rows.
constexpr FlowMarker Scene(int x, int y, const char* v) { return {x, y, 40, 40, kSceneX, kSceneY, v}; }
constexpr FlowMarker Branch(int x, int y, const char* v) { return {x, y, 80, 50, kBranchX, kBranchY, v}; }
constexpr FlowMarker End(int x, int y, const char* v) { return {x, y, 130, 70, kEndX, kEndY, v}; }

// The number before each marker list is markerCount and must match the list: entries past it are
// zero-filled and have a null variable, and a marker added without raising it is not drawn. One
// variable may light markers on two pages: g_02161 is the branch that ends yuu_route1 and the
// start of yuu_route2, and g_02000 links the prologue to yuu_route1 in the same way.
const FlowPage kPages[kFlowPageCount] = {
    {"prologue_route", "pro.bmp", "pro_parts.bmp", 320, 70, 12,
     {{367, 41, 70, 70, 390, 0, "g_0001"},
      {381, 132, 40, 40, 460, 0, "g_0016"},
      {381, 187, 40, 40, 460, 40, "g_0024"},
      {382, 286, 40, 40, 425, 80, "g_0027"},
      {381, 378, 40, 40, 465, 80, "g_0031"},
      {465, 179, 80, 50, 0, 70, "g_0100"},
      {463, 278, 80, 50, 80, 70, "g_0102"},
      {455, 377, 80, 50, 160, 70, "g_0104"},
      {563, 375, 80, 50, 240, 70, "g_0109"},
      {636, 120, 130, 70, 0, 0, "g_08000"},
      {243, 473, 130, 70, 130, 0, "g_02000"},
      {435, 477, 130, 70, 130, 0, "g_05000"}}},
    {"yuu_route1", "yuu1.bmp", "yuu1_parts.bmp", 560, 0, 12,
     {Start(365, 40, "g_02000"), Scene(380, 130, "g_02030"), Scene(380, 190, "g_02075"), Scene(300, 250, "g_02087"),
      Scene(460, 250, "g_02088"), Scene(300, 310, "g_02091"), Scene(460, 310, "g_02093"), Scene(380, 370, "g_02129"),
      Scene(380, 430, "g_02134"), Scene(300, 490, "g_02149"), Scene(460, 490, "g_02153"), Branch(600, 480, "g_02161")}},
    {"yuu_route2", "yuu2.bmp", "yuu2_parts.bmp", 0, 70, 9,
     {Start(365, 40, "g_02161"), Scene(380, 130, "g_02162"), Scene(300, 190, "g_02163"), Scene(460, 190, "g_02166"),
      Scene(380, 250, "g_02169"), Scene(380, 310, "g_03010"), Scene(380, 370, "g_03020"), Scene(380, 430, "g_03029"),
      Branch(600, 420, "g_04000")}},
    {"yuu_route3", "yuu3.bmp", "yuu3_parts.bmp", 0, 70, 10,
     {Start(365, 40, "g_04000"), Scene(380, 130, "g_04003"), Scene(300, 190, "g_04005"), Scene(460, 190, "g_04011"),
      Scene(300, 250, "g_04014"), Scene(460, 250, "g_04016"), Scene(380, 310, "g_04017"), Scene(380, 370, "g_04022"),
      Scene(380, 430, "g_04024"), Branch(600, 420, "g_04027")}},
    {"yuu_route4", "yuu4.bmp", "yuu4_parts.bmp", 370, 0, 6,
     {Start(365, 40, "g_04027"), Scene(380, 130, "g_04029"), Scene(380, 190, "g_04031"), Scene(380, 250, "g_04034"),
      Scene(380, 310, "g_04039"), End(335, 400, "g_04043")}},
    {"hitomi_route1", "hit1.bmp", "hit1_parts.bmp", 260, 50, 11,
     {Start(365, 40, "g_05000"), Scene(380, 130, "g_05090"), Scene(300, 190, "g_05180"), Scene(460, 190, "g_05220"),
      Scene(300, 250, "g_05230"), Scene(460, 250, "g_05240"), Scene(380, 310, "g_05300"), Scene(380, 370, "g_05400"),
      Scene(300, 430, "g_05410"), Scene(460, 430, "g_05420"), Branch(600, 480, "g_05460")}},
    {"hitomi_route2", "hit2.bmp", "hit2_parts.bmp", 0, 70, 9,
     {Start(365, 40, "g_05510"), Scene(380, 130, "g_05620"), Scene(300, 190, "g_05630"), Scene(460, 190, "g_05660"),
      Scene(380, 250, "g_05780"), Scene(380, 310, "g_05790"), Scene(380, 370, "g_05910"), Scene(380, 430, "g_06010"),
      Branch(600, 420, "g_06090")}},
    {"hitomi_route3", "hit3.bmp", "hit3_parts.bmp", 280, 0, 5,
     {Start(365, 40, "g_06110"), Scene(380, 130, "g_06150"), Scene(380, 190, "g_06180"), Scene(380, 250, "g_07000"),
      Branch(600, 240, "g_07050")}},
    {"hitomi_route4", "hit4.bmp", "hit4_parts.bmp", 300, 40, 11,
     {Start(365, 40, "g_07110"), Scene(380, 130, "g_07180"), Scene(300, 190, "g_07210"), Scene(460, 190, "g_07220"),
      Scene(380, 250, "g_07290"), Scene(380, 310, "g_07300"), Scene(300, 370, "g_07320"), Scene(460, 370, "g_07330"),
      Scene(380, 430, "g_07350"), Scene(380, 490, "g_07370"), End(560, 480, "g_07380")}},
    {"infection_route", "infe.bmp", "infe_parts.bmp", 115, 40, 8,
     {{466, 39, 70, 70, 355, 0, "g_08000"},
      {481, 136, 40, 40, 115, 0, "g_08170"},
      {566, 223, 40, 40, 155, 0, "g_08240"},
      {479, 317, 40, 40, 195, 0, "g_08260"},
      {563, 407, 40, 40, 235, 0, "g_08300"},
      {391, 222, 40, 40, 275, 0, "g_08180"},
      {394, 406, 40, 40, 315, 0, "g_08270"},
      {432, 488, 115, 70, 0, 0, "g_08310"}}},
};

}  // namespace

// An index outside 0–9, such as -1 or 10, yields the prologue, so callers always get a valid page.
// The reference points into static data and needs no release.
const FlowPage& FlowChartPage(int index) {
  return kPages[index >= 0 && index < kFlowPageCount ? index : 0];
}
