// The flow chart: availability and the page chosen by the route variables, markers drawn only
// for variables at 1, the back button's highlight cell on every page, the menu items greyed
// while it shows, and the screen given back pixel for pixel.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "screens/flow_chart.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

// The world shared by the flow chart tests. The constructor gathers the route and marker variables
// from the chart's own page tables, so the variables the pages name exist before the chart reads
// them, and it writes the page and marker pictures the chart will load.
class FlowChartTest : public ScreensWorld {
 protected:
  FlowChartTest() {
    std::string rows;
    // A set, so a variable named by several pages or markers gets a single row.
    std::set<std::string> names;
    for (int p = 0; p < kFlowPageCount; ++p) {
      const FlowPage& page = FlowChartPage(p);
      names.insert(page.routeVariable);
      for (int m = 0; m < page.markerCount; ++m) names.insert(page.markers[m].variable);
    }
    for (const std::string& n : names) rows += n + ",0,0,2\r\n";
    Variables(rows);
    // Pages plain blue over a black frame; the marker pictures coded, so that a drawn cell
    // tells where it came from.
    for (int p = 0; p < kFlowPageCount; ++p) {
      WriteFlatBmp(FlowChartPage(p).picture, 800, 600, {0, 0, 200});
      WriteCodedBmp(FlowChartPage(p).markerPicture, 700, 200);
    }
    flow.SetDeps(deps);
    // The back buffer gets its pattern first and is then copied to before. The copy is what the
    // closing test compares with, so nothing may draw on the back buffer between these steps.
    PaintCodedBackBuffer();
    before.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
    before.Blt(0, 0, 800, 600, &back, 0, 0, 0);
  }
  // Clears every page's route first, because variables keep their values between calls in one
  // test. Marker variables are left as they are.
  void OnlyRoutes(std::initializer_list<const char*> routes) {
    for (int p = 0; p < kFlowPageCount; ++p) Set(FlowChartPage(p).routeVariable, 0);
    for (const char* r : routes) Set(r, 1);
  }
  // Opens the chart and steps 33 ms frames until the opening fade is over. The 40 frame limit,
  // 1320 ms, makes a fade that never ends fail instead of hang.
  void OpenAndSettle() {
    ASSERT_EQ(flow.OpenFromGame(waiter), 1);
    for (int i = 0; i < 40 && flow.WaitingForFade(); ++i) FrameAt(Now() + 33);
    ASSERT_FALSE(flow.WaitingForFade());
  }

  CFlowChart flow;
  CWaitLink waiter;
  CDirectDrawSurface before;
};

struct PageCase {
  std::initializer_list<const char*> routes;
  int available;
  int page;
};

// The routes are set in both orders for page 5, which shows that the order of setting has no
// influence. With no route at 1 the chosen page is still 0, so only IsAvailable tells that case
// from the prologue.
TEST_F(FlowChartTest, TheLastRouteAtOneChoosesThePage) {
  const PageCase cases[] = {
      {{}, 0, 0},
      {{"prologue_route"}, 1, 0},
      {{"yuu_route2", "hitomi_route1"}, 1, 5},
      {{"hitomi_route1", "yuu_route2"}, 1, 5},
      {{"yuu_route4"}, 1, 4},
      {{"prologue_route", "infection_route", "yuu_route1"}, 1, 9},
      {{"hitomi_route4", "hitomi_route3"}, 1, 8},
  };
  for (const PageCase& c : cases) {
    OnlyRoutes(c.routes);
    EXPECT_EQ(flow.IsAvailable(), c.available);
    EXPECT_EQ(flow.ChoosePage(), c.page);
  }
  // A route variable at 2 does not count.
  OnlyRoutes({});
  Set("yuu_route1", 2);
  EXPECT_EQ(flow.IsAvailable(), 0);
  // A refused opening must leave no trace: the waiter is not kept waiting and the chart does not
  // join the task list.
  EXPECT_EQ(flow.OpenFromGame(waiter), 0);
  EXPECT_FALSE(waiter.Poll());
  EXPECT_FALSE(tasks.Contains(&flow));
  EXPECT_TRUE(commands.empty()) << "nothing greyed";

  // Opening shows the chosen page: route 2's first page over the prologue.
  OnlyRoutes({"yuu_route2", "hitomi_route1"});
  OpenAndSettle();
  EXPECT_EQ(flow.Page(), 5);
  EXPECT_EQ(PixelAt(back, 20, 300), (Rgb{0, 0, 200}));
}

TEST_F(FlowChartTest, OnlyMarkersWhoseVariableIsOneAreDrawn) {
  OnlyRoutes({"prologue_route"});
  Set("g_0001", 1);  // (367, 41) from (390, 0)
  Set("g_0016", 2);  // (381, 132)
  Set("g_0100", 1);  // (465, 179) from (0, 70)
  OpenAndSettle();
  EXPECT_TRUE(flow.MarkerVisible(0));
  EXPECT_FALSE(flow.MarkerVisible(1));
  EXPECT_TRUE(flow.MarkerVisible(5));
  EXPECT_EQ(PixelAt(back, 367, 41), Coded(390, 0));
  // Coded pixels prove the source offset as well as the place: 69 pixels into the marker on both
  // axes, screen (436, 110), must carry the code of (459, 69).
  EXPECT_EQ(PixelAt(back, 367 + 69, 41 + 69), Coded(390 + 69, 69));
  EXPECT_EQ(PixelAt(back, 465 + 10, 179 + 20), Coded(10, 70 + 20));
  EXPECT_EQ(PixelAt(back, 381 + 5, 132 + 5), (Rgb{0, 0, 200})) << "a marker at 2 is not drawn";
  EXPECT_EQ(PixelAt(back, 381 + 5, 187 + 5), (Rgb{0, 0, 200})) << "nor one at 0";
}

TEST_F(FlowChartTest, BackButtonLightsFromEachPagesCell) {
  // Indexed by page: where the lit back button lies in that page's marker picture.
  const int cells[kFlowPageCount][2] = {{320, 70}, {560, 0}, {0, 70}, {0, 70}, {370, 0},
                                        {260, 50}, {0, 70}, {280, 0}, {300, 40}, {115, 40}};
  for (int p = 0; p < kFlowPageCount; ++p) {
    SCOPED_TRACE(p);
    OnlyRoutes({FlowChartPage(p).routeVariable});
    OpenAndSettle();
    ASSERT_EQ(flow.Page(), p);
    EXPECT_EQ(PixelAt(back, 65, 560), (Rgb{0, 0, 200})) << "not hovered, the page shows";
    Send(WM_MOUSEMOVE, 0, MakeLParam(100, 570));
    EXPECT_TRUE(flow.BackHovered());
    EXPECT_EQ(PixelAt(back, 65, 560), Coded(cells[p][0], cells[p][1]));
    // The lit cell reaches at least to (169, 594), 104 right and 34 down from its corner at (65,
    // 560). Column 64 must stay page blue.
    EXPECT_EQ(PixelAt(back, 65 + 104, 560 + 34), Coded(cells[p][0] + 104, cells[p][1] + 34));
    EXPECT_EQ(PixelAt(back, 64, 560), (Rgb{0, 0, 200}));
    Send(WM_MOUSEMOVE, 0, MakeLParam(170, 570));  // the right edge is outside
    EXPECT_FALSE(flow.BackHovered());
    EXPECT_EQ(PixelAt(back, 65, 560), (Rgb{0, 0, 200}));
    Click(100, 570);
    EXPECT_FALSE(flow.IsOpen());
  }
}

// Runs once outside and once inside the recollection, because the last two menu items are enabled
// again only outside it.
TEST_F(FlowChartTest, ClosingGivesTheScreenBackAndTheMenuItems) {
  for (bool inRecollection : {false, true}) {
    SCOPED_TRACE(inRecollection);
    recollection = inRecollection;
    commands.clear();
    OnlyRoutes({"yuu_route1"});
    Set("g_02000", 1);
    ASSERT_EQ(flow.OpenFromGame(waiter), 1);
    EXPECT_EQ(commands, (std::vector<std::pair<int, bool>>{{40088, false}, {40102, false}, {40103, false},
                                                          {40087, false}}));
    EXPECT_TRUE(gameReceiver.disabled);
    // Clicks during the opening fade are not taken.
    Click(100, 570);
    EXPECT_TRUE(flow.IsOpen());
    // The chart is already open here, so the fade is stepped by hand instead of through
    // OpenAndSettle.
    for (int i = 0; i < 40 && flow.WaitingForFade(); ++i) FrameAt(Now() + 33);
    EXPECT_FALSE(SamePixels(back, before));
    EXPECT_TRUE(waiter.Poll());
    Click(300, 300);
    EXPECT_TRUE(flow.IsOpen()) << "only the back button closes";
    Send(WM_MOUSEMOVE, 0, MakeLParam(100, 570));
    // Forgets the commands of the opening, so that the list below holds only what closing sends,
    // in its order.
    commands.clear();
    Click(100, 570);
    EXPECT_FALSE(flow.IsOpen());
    EXPECT_TRUE(SamePixels(back, before));
    EXPECT_FALSE(waiter.Poll());
    EXPECT_FALSE(gameReceiver.disabled);
    const bool saveLoad = !inRecollection;
    EXPECT_EQ(commands, (std::vector<std::pair<int, bool>>{{40088, true}, {40087, true}, {40102, saveLoad},
                                                          {40103, saveLoad}}));
    // One more frame must take the chart off the task list without painting over the restored
    // screen.
    FrameAt(Now() + 33);
    EXPECT_FALSE(tasks.Contains(&flow));
    EXPECT_TRUE(SamePixels(back, before));
  }
}

}  // namespace
}  // namespace screens_test
