// The debug window (dialog 104): a tab control with the variable list (105: every variable with
// its value, an edit box and 更新, which sets the selected variable) and the script viewer (106:
// the scripts, the statement the story stands at, ﾘﾛｰﾄﾞ, and 選択中スクリプトコピー, which copies
// the selected script out of the archive into the folder of loose scripts to edit it there).
// It stays open beside the game while the game plays; Refresh shows what has changed since.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/host.h"

class ScriptEngine;
class VariableTable;

class CDebugWindow : public IDialogLogic {
 public:
  enum ControlId {
    kTabs = 1000,
    kVariableList = 1001,
    kValueEdit = 1002,
    kUpdate = 1003,
    kNoteSystem = 1010,
    kNoteGame = 1011,
    kScriptList = 1020,
    kStatement = 1021,
    kReload = 1022,
    kCopyScript = 1023,
    kClose = 2,
  };
  static constexpr int kVariablePage = 1;
  static constexpr int kScriptPage = 2;

  struct Services {
    std::vector<std::string> scripts;                    // cp932 names
    std::function<bool()> reload;                        // ﾘﾛｰﾄﾞ: true when the script was read again
    std::function<std::string(const std::string&)> copy;  // 選択中スクリプトコピー: the message to show
    // Where the window opens: beside this frame (the main window's) inside the desktop; an
    // empty frame leaves the place to the host.
    HostRect beside;
    int desktopWidth = 0, desktopHeight = 0;
  };

  CDebugWindow(VariableTable& variables, ScriptEngine& engine, Services services, int firstPage)
      : variables_(variables), engine_(engine), services_(std::move(services)), firstPage_(firstPage) {}

  static DialogTemplate Template();

  void OnInit(IDialogView& view) override;
  void OnCommand(int id) override;
  void OnListSelection(int id) override;
  void OnClose() override;

  // Shows a page (kVariablePage, kScriptPage) of the open window.
  void ShowPage(int page);
  // The variables whose values changed and the statement the story stands at now. Rows that did
  // not change are left alone, so that the selection and a value being typed stay.
  void Refresh();

 private:
  void FillVariables();
  void ShowStatement();
  DialogListRow VariableRow(int slot) const;
  // The row of the script the story is in (-1: none of the list), and a row of the script list.
  int CurrentScriptRow() const;
  DialogListRow ScriptRow(int row) const;

  VariableTable& variables_;
  ScriptEngine& engine_;
  Services services_;
  int firstPage_;
  IDialogView* view_ = nullptr;
  std::vector<int> rowSlots_;      // list row -> variable slot
  std::vector<int32_t> rowValues_;  // list row -> the value it shows
  std::string shownStatement_;      // the text of kStatement
  int markedScript_ = -1;           // the script list's row marked as the story's
};
