// The debug window kept open beside the game: it follows the variables and the statement as the
// story changes them without disturbing what the author is doing in it, and it opens beside the
// main window, inside the desktop.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/headless/scripted_dialog_view.h"
#include "script/script_engine.h"
#include "script/variable_table.h"
#include "tools/debug_window.h"

namespace {

const DialogSnapshotControl* Control(const DialogSnapshot& s, int id) {
  for (const DialogSnapshotControl& c : s.controls)
    if (c.id == id) return &c;
  return nullptr;
}

TEST(DebugWindow, FollowsTheStoryAndKeepsTheSelectionAndTheTypedValue) {
  VariableTable variables;
  variables.LoadFromText("name,initial,min,max\r\na,0,0,100\r\nb,5,0,100\r\nc,1,0,9\r\n");
  ScriptEngine engine;
  std::snprintf(engine.state.fileName, sizeof engine.state.fileName, "%s", "main.txt");
  CDebugWindow::Services services;
  services.scripts = {"main.txt", "other.txt"};
  CDebugWindow window(variables, engine, services, CDebugWindow::kVariablePage);
  ScriptedDialogView view(CDebugWindow::Template(), window, nullptr, nullptr);
  view.Open();
  ASSERT_TRUE(view.SelectRows(CDebugWindow::kVariableList, {1}));
  ASSERT_TRUE(view.TypeText(CDebugWindow::kValueEdit, "42"));

  variables.SetValue("a", 9);
  variables.SetValue("c", 3);
  std::snprintf(engine.state.fileName, sizeof engine.state.fileName, "%s", "other.txt");
  window.Refresh();
  const DialogSnapshot s = view.Snapshot();
  const DialogSnapshotControl* list = Control(s, CDebugWindow::kVariableList);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->rows.size(), 3u);
  const char* values[] = {"9", "5", "3"};
  for (size_t row = 0; row < 3; ++row) {
    EXPECT_EQ(list->rows[row].content.cells.at(1), values[row]) << "row " << row;
    EXPECT_EQ(list->rows[row].selected, row == 1) << "row " << row;
  }
  EXPECT_EQ(view.Text(CDebugWindow::kValueEdit), "42");
  // The story went on in another script: the mark follows it, the script selected stays.
  ASSERT_TRUE(view.ShowTabPage(CDebugWindow::kScriptPage));
  const DialogSnapshot page = view.Snapshot();
  const DialogSnapshotControl* scripts = Control(page, CDebugWindow::kScriptList);
  ASSERT_NE(scripts, nullptr);
  ASSERT_EQ(scripts->rows.size(), 2u);
  EXPECT_EQ(scripts->rows[0].content.background, 0xFFFFFFu);
  EXPECT_NE(scripts->rows[1].content.background, 0xFFFFFFu);
  EXPECT_TRUE(scripts->rows[0].selected);
  EXPECT_FALSE(scripts->rows[1].selected);
  EXPECT_EQ(view.Text(CDebugWindow::kStatement).rfind("other.txt\r\n", 0), 0u);
  // 更新 still sets the row the author chose, with the value typed before the refresh.
  ASSERT_TRUE(view.ShowTabPage(CDebugWindow::kVariablePage));
  ASSERT_TRUE(view.Click(CDebugWindow::kUpdate));
  EXPECT_EQ(variables.GetValue("b"), 42);
}

TEST(DebugWindow, OpensBesideTheMainWindowInsideTheDesktop) {
  // The window is 560 × 440 with the scripted view's frame.
  const struct {
    HostRect owner;
    int desktopWidth, desktopHeight;
    int x, y;
  } cases[] = {
      {{100, 50, 900, 700}, 1920, 1080, 900, 50},    // to the right
      {{1000, 100, 1800, 750}, 1920, 1080, 440, 100},  // no room to the right: to the left
      {{200, 700, 1000, 1350}, 1280, 1024, 720, 584},  // no room on either side: kept inside
      {{}, 1920, 1080, 0, 0},                          // no main window: where the host puts it
  };
  for (const auto& c : cases) {
    VariableTable variables;
    ScriptEngine engine;
    CDebugWindow::Services services;
    services.beside = c.owner;
    services.desktopWidth = c.desktopWidth;
    services.desktopHeight = c.desktopHeight;
    CDebugWindow window(variables, engine, services, CDebugWindow::kScriptPage);
    ScriptedDialogView view(CDebugWindow::Template(), window, nullptr, nullptr);
    view.Open();
    EXPECT_EQ(view.X(), c.x) << c.owner.left;
    EXPECT_EQ(view.Y(), c.y) << c.owner.left;
    EXPECT_EQ(view.CurrentTab(), CDebugWindow::kScriptPage);
  }
}

}  // namespace
