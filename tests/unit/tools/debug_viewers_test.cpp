// The task viewer and the surface view: the surface's pixels in every display format, reduced
// by a whole factor; the tasks with their states in running order; the viewer kept on the
// desktop when it opens at the cursor.
#include <gtest/gtest.h>

#include "base/task.h"
#include "graphics/surface.h"
#include "platform/headless/scripted_dialog_view.h"
#include "tools/surface_view.h"
#include "tools/task_viewer.h"

namespace {

// Writes pure red, green, blue, white and black, which every format holds exactly.
void PutPixel(CDirectDrawSurface& s, int x, int y, int r, int g, int b) {
  // The switch goes by the format the surface reports, not the one asked for at creation, which
  // can be 0.
  uint8_t* p = s.Row(y);
  switch (s.FormatCode()) {
    case 555: {
      // Five bits per colour: white is 31 in each field and gives 0x7FFF, pure red gives 0x7C00.
      // The low byte is stored first.
      const uint16_t v = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      p[2 * x] = static_cast<uint8_t>(v), p[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case 565: {
      // Green has six bits here, so it is shifted by 2 rather than 3: white gives 0xFFFF and pure
      // green 0x07E0.
      const uint16_t v = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
      p[2 * x] = static_cast<uint8_t>(v), p[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case 8888: p[4 * x] = static_cast<uint8_t>(b), p[4 * x + 1] = static_cast<uint8_t>(g), p[4 * x + 2] = static_cast<uint8_t>(r); break;
    default: p[3 * x] = static_cast<uint8_t>(b), p[3 * x + 1] = static_cast<uint8_t>(g), p[3 * x + 2] = static_cast<uint8_t>(r); break;
  }
}

TEST(SurfaceView, ReadsEveryFormatAndReducesByTakingEveryStepthPixel) {
  const int colours[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}};
  for (int format : {0, 555, 565, 888, 8888}) {
    SCOPED_TRACE(format);
    CDirectDrawSurface s;
    ASSERT_EQ(s.CreateInFormat(5, 3, CDirectDrawSurface::kCapsSystemMemory, format), 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        // The colour depends on x + y, so neighbours in a row or column differ and a read that is
        // off by one pixel shows up.
        const int* c = colours[(x + y) % 5];
        PutPixel(s, x, y, c[0], c[1], c[2]);
      }
    for (int step : {1, 2}) {
      int width = 0, height = 0;
      const std::vector<uint8_t> bgr = SurfaceToBgr(s, step, width, height);
      // Sizes round up: with step 2, columns 0, 2 and 4 of five and rows 0 and 2 of three are
      // taken, giving 3 × 2.
      EXPECT_EQ(width, step == 1 ? 5 : 3);
      EXPECT_EQ(height, step == 1 ? 3 : 2);
      ASSERT_EQ(bgr.size(), static_cast<size_t>(width * height * 3));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          // Output pixel (1, 1) at step 2 must be source pixel (2, 2), whose colour index is 4,
          // black.
          const int* c = colours[(x * step + y * step) % 5];
          const uint8_t* p = &bgr[static_cast<size_t>((y * width + x) * 3)];
          // The result holds blue first, so the bytes are read backwards to compare with red,
          // green, blue. Rows follow each other without padding.
          EXPECT_EQ((std::vector<int>{p[2], p[1], p[0]}), (std::vector<int>{c[0], c[1], c[2]})) << x << "," << y;
        }
    }
  }
  CDirectDrawSurface empty;
  // Starts at 1 so that the 0 expected below must have been written by the call.
  int width = 1, height = 1;
  EXPECT_TRUE(SurfaceToBgr(empty, 1, width, height).empty());
  EXPECT_EQ(width, 0);
}

TEST(SurfaceView, ShowsNothingWithoutASurface) {
  CSurfaceView logic(nullptr, "test");
  ScriptedDialogView view(CSurfaceView::Template(), logic, nullptr, nullptr);
  view.Open();
  EXPECT_EQ(view.Snapshot().controls.front().value, "none");
}

TEST(TaskViewer, ListsTheTasksInRunningOrderWithTheirStates) {
  CTaskManager tasks;
  CTask a, b, c;
  a.name = "A";
  b.name = "B";
  c.name = "C";
  // Added in the order A, B, C but with keys that sort as B, C, A; the list must follow the keys,
  // between the head and tail tasks that the manager has of its own.
  tasks.Add(&a, 0x90000000u);
  tasks.Add(&b, 0x70000000u);
  tasks.Add(&c, 0x80000000u);
  b.suspended = 1;
  c.killRequested = 1;
  CTaskViewer::Sources sources;
  sources.tasks = &tasks;
  CTaskViewer logic(sources);
  ScriptedDialogView view(CTaskViewer::Template(), logic, nullptr, nullptr);
  view.Open();
  std::vector<std::string> rows;
  for (const DialogSnapshotControl& control : view.Snapshot().controls)
    if (control.id == CTaskViewer::kTaskList)
      for (const auto& row : control.rows) rows.push_back(row.content.cells[0] + " " + row.content.cells[1] + " " + row.content.cells[2]);
  EXPECT_EQ(rows, (std::vector<std::string>{"HeadTask 0x00000000 実行中", "B 0x70000000 停止中", "C 0x80000000 終了要求",
                                            "A 0x90000000 実行中", "TailTask 0xFFFFFFFF 実行中"}));
  // Without a scene nothing can be redrawn or shown.
  EXPECT_FALSE(view.Click(CTaskViewer::kRedrawLayers));
  EXPECT_FALSE(view.Click(CTaskViewer::kShowSurface));
  // The tasks were declared after the manager and are destroyed before it, so they are taken out
  // while they still exist.
  tasks.Remove(&a);
  tasks.Remove(&b);
  tasks.Remove(&c);
}

TEST(TaskViewer, OpensAtTheCursorInsideTheDesktop) {
  const struct {
    int x, y;
    // For the second case 1500 + 712 = 2212 passes 1920 and 1000 + 520 = 1520 passes 1080, so the
    // corner moves back to (1208, 560). The first fits and stays at the cursor.
    int expectX, expectY;
  } cases[] = {
      {100, 80, 100, 80},
      {1500, 1000, 1920 - 712, 1080 - 520},  // pushed back onto the desktop
  };
  for (const auto& c : cases) {
    CTaskViewer::Sources sources;
    sources.x = c.x;
    sources.y = c.y;
    sources.desktopWidth = 1920;
    sources.desktopHeight = 1080;
    CTaskViewer logic(sources);
    ScriptedDialogView view(CTaskViewer::Template(), logic, nullptr, nullptr);
    view.Open();
    EXPECT_EQ(view.X(), c.expectX);
    EXPECT_EQ(view.Y(), c.expectY);
  }
}

}  // namespace
