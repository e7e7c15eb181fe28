// The dialog seam: the dlg- input commands, the headless host's scripted view and its dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>
#include <unistd.h>

#include "platform/dialog.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/scripted_dialog_view.h"
#include "platform/headless/input_script.h"
#include "platform/input_driver.h"
#include "platform/messages.h"

namespace {

DialogTemplate SmallDialog() {
  DialogTemplate t;
  t.id = 900;
  t.caption = "caption";
  t.width = 300;
  t.height = 200;
  t.tabPages = {"one", "two"};
  t.controls = {
      {1, DialogControlKind::kButton, "OK", 0, 0, 50, 20, "tip", 0, 0},
      {2, DialogControlKind::kRadio, "a", 0, 0, 50, 20, "", 7, 0},
      {3, DialogControlKind::kRadio, "b", 0, 0, 50, 20, "", 7, 0},
      {4, DialogControlKind::kCheck, "c", 0, 0, 50, 20, "", 0, 0},
      {5, DialogControlKind::kEdit, "", 0, 0, 50, 20, "", 0, 0, true, false},
      {6, DialogControlKind::kList, "", 0, 0, 50, 20, "", 0, 0},
      {7, DialogControlKind::kSlider, "", 0, 0, 50, 20, "", 0, 2},
      {8, DialogControlKind::kTabs, "", 0, 0, 50, 20, "", 0, 0},
  };
  return t;
}

// Records every call as one line and closes on button 1 or Escape.
class RecordingLogic : public IDialogLogic {
 public:
  void OnInit(IDialogView& view) override {
    view_ = &view;
    view.SetListColumns(6, {{"NO", 50}});
    view.SetListRows(6, {{{"1"}, false, 0xFFFFFF, 0}, {{"2"}, true, 0x0000FF, 0xFFFF00}});
    view.SetSliderRange(7, 0, 10);
    view.SetChecked(2, true);
    log << "init\n";
  }
  void OnCommand(int id) override {
    log << "command " << id << "\n";
    if (id == 1) view_->EndDialog(IDOK);
  }
  void OnListSelection(int id) override {
    log << "selection " << id;
    for (int r : view_->SelectedListRows(id)) log << " " << r;
    log << "\n";
  }
  void OnListCheck(int id, int row, bool on) override { log << "check " << id << " " << row << " " << on << "\n"; }
  void OnListActivate(int id, int row) override { log << "activate " << id << " " << row << "\n"; }
  void OnTextChanged(int id) override { log << "text " << id << " " << view_->Text(id) << "\n"; }
  void OnSlider(int id, int position) override { log << "slider " << id << " " << position << "\n"; }
  void OnTab(int page) override { log << "tab " << page << "\n"; }
  void OnKey(int vk) override {
    log << "key " << vk << "\n";
    if (vk == VK_ESCAPE) view_->EndDialog(IDCANCEL);
    if (vk == VK_RETURN) {
      COLORREF custom[16] = {};
      COLORREF chosen = 0;
      bool ok = view_->ChooseColour(0xFFFFFF, custom, chosen);
      log << "colour " << ok << " " << std::hex << chosen << std::dec << "\n";
    }
  }
  void OnClose() override {
    log << "close\n";
    view_->EndDialog(IDCANCEL);
  }
  IDialogView* view_ = nullptr;
  std::ostringstream log;
};

std::vector<InputCommand> Parse(const std::string& text) {
  std::vector<InputCommand> commands;
  std::string error;
  EXPECT_TRUE(ParseInputScript(text, commands, error)) << error;
  return commands;
}

}  // namespace

TEST(DialogInputScript, ParsesEveryDialogCommandAndRejectsBadOnes) {
  auto c = Parse(
      "dlg-click 1067\ndlg-rows 1065 0 3\ndlg-rows 1065\ndlg-tick 1065 2 on\ndlg-text 1059  two words \n"
      "dlg-slider 7 5\ndlg-tab 2\ndlg-key Delete\ndlg-activate 1065 4\ndlg-colour 1 2 3\ndlg-colour cancel\n"
      "dlg-dump d.txt\n");
  ASSERT_EQ(c.size(), 12u);
  EXPECT_EQ(c[0].kind, InputCommand::kDlgClick);
  EXPECT_EQ(c[0].a, 1067);
  EXPECT_EQ(c[1].rows, (std::vector<int>{0, 3}));
  EXPECT_TRUE(c[2].rows.empty());
  EXPECT_EQ(c[3].rows, std::vector<int>{2});
  EXPECT_EQ(c[3].b, 1);
  EXPECT_EQ(c[4].name, "two words");
  EXPECT_EQ(c[5].b, 5);
  EXPECT_EQ(c[6].a, 2);
  EXPECT_EQ(c[7].a, VK_DELETE);
  EXPECT_EQ(c[8].rows, std::vector<int>{4});
  EXPECT_EQ(c[9].a, 0x030201);
  EXPECT_EQ(c[10].a, -1);
  EXPECT_FALSE(c[9].ActsOnDialog());
  EXPECT_TRUE(c[11].ActsOnDialog());

  const char* bad[] = {"dlg-click", "dlg-rows x", "dlg-rows 1 -1", "dlg-tick 1 2 maybe", "dlg-tab 0",
                       "dlg-key Nope", "dlg-colour 1 2", "dlg-colour 1 2 256", "dlg-dump ../x.txt", "dlg-nope 1"};
  for (const char* line : bad) {
    std::vector<InputCommand> commands;
    std::string error;
    EXPECT_FALSE(ParseInputScript(line, commands, error)) << line;
  }
}

// The script drives the scripted view as a player would: every action reaches the logic after
// the control changed, impossible actions are refused, and the dump shows every control.
TEST(DialogSeam, ScriptDrivesTheHeadlessDialogAndDumpsIt) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("dlgseam" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  FILE* out = std::tmpfile();
  InputScriptDriver driver(Parse("dlg-rows 6 1\ndlg-tick 6 0 on\ndlg-text 5 abc\ndlg-click 3\ndlg-click 4\n"
                                 "dlg-slider 7 4\ndlg-tab 2\ndlg-slider 7 40\ndlg-activate 6 0\n"
                                 "dlg-colour 10 20 30\ndlg-key Return\ndlg-key Return\ndlg-dump d.txt\n"
                                 "dlg-click 1\n"),
                           dir.string(), -1, false, out);
  HeadlessHost host;
  host.SetInputDriver(&driver);
  RecordingLogic logic;
  EXPECT_EQ(host.RunModalDialog(SmallDialog(), logic), IDOK);
  EXPECT_EQ(logic.log.str(),
            "init\nselection 6 1\ncheck 6 0 1\ntext 5 abc\ncommand 3\ncommand 4\n"
            "tab 2\nslider 7 10\nselection 6 0\nactivate 6 0\n"
            "key 13\ncolour 1 1e140a\nkey 13\ncolour 1 ffffff\ncommand 1\n");
  // The slider lives on page 2: the first move came before that page was shown.
  EXPECT_TRUE(driver.Failed());

  std::ifstream dump(dir / "d.txt");
  std::stringstream text;
  text << dump.rdbuf();
  EXPECT_EQ(text.str(),
            "0\tdialog\t1\t1\tcaption\n"
            "1\tbutton\t1\t1\tOK\n"
            "2\tradio\t1\t1\t0\n"
            "3\tradio\t1\t1\t1\n"
            "4\tcheck\t1\t1\t1\n"
            "5\tedit\t1\t1\tabc\n"
            "6\tlist\t1\t1\t2\n"
            "6\trow\t0\t1\t1\t#FFFFFF\t1\n"
            "6\trow\t1\t1\t0\t#FF0000\t2\n"
            "7\tslider\t1\t1\t10\n"
            "8\ttabs\t1\t1\t2\n");
  std::rewind(out);
  char line[64] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, out));
  EXPECT_STREQ(line, "COLOUR 10 20 30\n");
  std::fclose(out);
  std::filesystem::remove_all(dir);
}

TEST(DialogSeam, GameInputAfterTheDialogCommandsClosesItAsTheCloseBoxDoes) {
  InputScriptDriver driver(Parse("dlg-click 4\nwait 3\nkey Escape\n"), "", -1, false, stdout);
  HeadlessHost host;
  host.SetInputDriver(&driver);
  RecordingLogic logic;
  EXPECT_EQ(host.RunModalDialog(SmallDialog(), logic), IDCANCEL);
  EXPECT_EQ(logic.log.str(), "init\ncommand 4\nclose\n");
  // The game input is left for the game.
  host.PumpEvents();
  Message m;
  ASSERT_TRUE(host.PeekMessage(m, true));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
}

TEST(DialogSeam, DisabledHiddenAndReadOnlyControlsRefuseThePlayer) {
  RecordingLogic logic;
  DialogTemplate t = SmallDialog();
  t.controls[4].readOnly = true;
  ScriptedDialogView view(t, logic, nullptr, nullptr);
  view.Open();
  view.SetEnabled(1, false);
  view.SetVisible(4, false);
  EXPECT_FALSE(view.Click(1));
  EXPECT_FALSE(view.Click(4));
  EXPECT_FALSE(view.TypeText(5, "x"));
  EXPECT_FALSE(view.Click(99));
  EXPECT_FALSE(view.SelectRows(6, {2}));
  EXPECT_FALSE(view.TickRow(6, 5, true));
  view.SetReadOnly(5, false);
  EXPECT_TRUE(view.TypeText(5, "\xE3\x81\x82"));  // UTF-8 in, cp932 for the logic
  EXPECT_EQ(view.Text(5), "\x82\xA0");
  EXPECT_EQ(logic.log.str(), "init\ntext 5 \x82\xA0\n");
  // Without a script the host closes a dialog at once, as by its close box.
  HeadlessHost host;
  RecordingLogic other;
  EXPECT_EQ(host.RunModalDialog(t, other), IDCANCEL);
  EXPECT_EQ(other.log.str(), "init\nclose\n");
}

TEST(DialogSeam, ADialogCommandWithoutADialogFailsTheRunInsteadOfHoldingIt) {
  InputScriptDriver driver(Parse("dlg-click 1\nkey A\n"), "", -1, false, stdout);
  HeadlessHost host;
  int frames = 0;
  Message m;
  while (!host.PeekMessage(m, false) && frames < 1000) {
    driver.OnFrame(host);
    ++frames;
  }
  EXPECT_TRUE(driver.Failed());
  EXPECT_GT(frames, 250);
  ASSERT_TRUE(host.PeekMessage(m, true));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
}

// Two tab pages use the same control id for different controls: an id addresses the control
// of the shown page, for the logic and for the player, and a dump lists only that page.
TEST(DialogSeam, PagesMayReuseAnIdAndTheShownPageOwnsIt) {
  DialogTemplate t;
  t.id = 901;
  t.caption = "tabs";
  t.tabPages = {"one", "two"};
  t.controls = {
      {20, DialogControlKind::kTabs, "", 0, 0, 50, 20, "", 0, 0},
      {21, DialogControlKind::kCheck, "box", 0, 0, 50, 20, "", 0, 1},
      {21, DialogControlKind::kSlider, "", 0, 0, 50, 20, "", 0, 2},
  };
  RecordingLogic logic;
  ScriptedDialogView view(t, logic, nullptr, nullptr);
  view.Open();
  EXPECT_TRUE(view.Click(21));
  EXPECT_FALSE(view.MoveSlider(21, 3));
  EXPECT_TRUE(view.Checked(21));
  ASSERT_TRUE(view.ShowTabPage(2));
  view.SetSliderRange(21, 0, 10);
  EXPECT_TRUE(view.MoveSlider(21, 3));
  EXPECT_FALSE(view.Click(21));
  EXPECT_FALSE(view.Checked(21));  // the slider now answers for 21
  EXPECT_EQ(view.SliderPosition(21), 3);
  EXPECT_EQ(FormatDialogSnapshot(view.Snapshot()),
            "0\tdialog\t1\t1\ttabs\n20\ttabs\t1\t1\t2\n21\tslider\t1\t1\t3\n");
  view.ShowTab(1);
  EXPECT_TRUE(view.Checked(21));
  EXPECT_EQ(logic.log.str(), "init\ncommand 21\ntab 2\nslider 21 3\n");
}

// Lists without check boxes refuse ticks and lists of one selection refuse several rows; a
// focused button is pressed by Return; the dialog is placed where the logic puts it.
TEST(DialogSeam, PlainListsFocusAndPlace) {
  DialogTemplate t;
  t.id = 902;
  t.caption = "plain";
  t.width = 200;
  t.height = 120;
  DialogControlSpec list{30, DialogControlKind::kList, "", 0, 0, 50, 20, ""};
  list.checkable = false;
  list.multiSelect = false;
  t.controls = {list, {31, DialogControlKind::kButton, "close", 0, 0, 50, 20, ""}};
  RecordingLogic logic;
  ScriptedDialogView view(t, logic, nullptr, nullptr);
  view.Open();
  view.SetListRows(30, {{{"a"}, false, 0xFFFFFF, 0}, {{"b"}, false, 0xFFFFFF, 0}});
  EXPECT_FALSE(view.TickRow(30, 0, true));
  EXPECT_FALSE(view.SelectRows(30, {0, 1}));
  EXPECT_TRUE(view.SelectRows(30, {1}));
  int w = 0, h = 0;
  view.GetFrameSize(w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 120);
  view.SetPosition(300, 240);
  EXPECT_EQ(view.X(), 300);
  EXPECT_EQ(view.Y(), 240);
  view.SetFocus(31);
  EXPECT_TRUE(view.ReleaseKey(VK_RETURN));
  view.SetFocus(0);
  EXPECT_TRUE(view.ReleaseKey(VK_RETURN));
  EXPECT_EQ(logic.log.str(), "init\nselection 30 1\ncommand 31\nkey 13\ncolour 1 ffffff\n");
}

// A dialog open beside the game: the frame loop goes on, the script's game input reaches the
// game while the dialog stays open, its dlg- commands reach the dialog one a frame, a refused one
// fails the run, and a modal dialog opened meanwhile takes the dlg- commands meant for it.
TEST(DialogSeam, ADialogBesideTheGameTakesTheCommandsBetweenTheGamesInput) {
  InputScriptDriver driver(Parse("dlg-click 4\nkey A\ndlg-click 99\nmenu 40001\ndlg-click 1\ndlg-click 3\n"
                                 "dlg-key Escape\nkey B\n"),
                           "", -1, false, stdout);
  HeadlessHost host;
  host.SetInputDriver(&driver);
  RecordingLogic beside;
  std::unique_ptr<IModelessDialog> window = host.OpenModelessDialog(SmallDialog(), beside);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(host.ModelessInput(), nullptr);
  // Each frame: the host's events, then at most one message for the game, as the frame loop does.
  std::vector<UINT> game;
  RecordingLogic modal;
  for (int frame = 0; frame < 20; ++frame) {
    host.PumpEvents();
    Message m;
    if (!host.PeekMessage(m, true)) continue;
    game.push_back(m.message);
    if (m.message == WM_COMMAND) {
      EXPECT_EQ(host.RunModalDialog(SmallDialog(), modal), IDOK);
    }
  }
  EXPECT_EQ(beside.log.str(), "init\ncommand 4\ncommand 3\nkey 27\n");
  EXPECT_EQ(modal.log.str(), "init\ncommand 1\n");
  EXPECT_EQ(game, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_COMMAND, WM_KEYDOWN, WM_KEYUP}));
  EXPECT_TRUE(driver.Failed());  // dlg-click 99: no such control
  EXPECT_TRUE(window->Ended());
  window.reset();
  EXPECT_EQ(host.ModelessInput(), nullptr);
}
