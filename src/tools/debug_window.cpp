/*
 * Runs a two-page tool window that shows and edits script variables and follows the script the
 * engine is in. Template lays out the controls, and OnInit stores the view, fills both pages and
 * places the window; it has to run before the command and selection handlers, which use the view
 * unchecked. Refresh then compares the engine and the variable table with what was last shown and
 * updates just the differences. The link between the two sides is rowSlots_ and rowValues_, which
 * run parallel to the rows of the variable list.
 */
#include "tools/debug_window.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/no_case.h"
#include "platform/messages.h"
#include "script/script_engine.h"
#include "script/variable_table.h"
#include "tools/dialog_placement.h"

DialogTemplate CDebugWindow::Template() {
  DialogTemplate t;
  t.id = 104;
  t.caption = "ﾃﾞﾊﾞｯｸﾞｳｨﾝﾄﾞｳ";
  t.width = 560;
  t.height = 440;
  t.tabPages = {"変数", "スクリプト"};
  // Adds one control and returns a pointer into t.controls. The next push_back may move the
  // vector, so the pointer has to be used at once, as the readOnly assignment below does.
  auto add = [&](int id, DialogControlKind kind, const char* text, int x, int y, int w, int h, int page) {
    t.controls.push_back(kind == DialogControlKind::kList ? MakePlainList(id, x, y, w, h)
                                                          : MakeDialogControl(id, kind, text, x, y, w, h));
    t.controls.back().page = page;
    return &t.controls.back();
  };
  add(kTabs, DialogControlKind::kTabs, "", 8, 8, 544, 384, 0);
  add(kNoteSystem, DialogControlKind::kLabel, "*変数の先頭が「g_」のものはシステム共通変数として扱う、", 20, 40, 520, 18, kVariablePage);
  add(kNoteGame, DialogControlKind::kLabel, "それ以外のものはゲーム変数（１ゲーム枚にリセットされる変数）。", 20, 58, 520, 18, kVariablePage);
  add(kVariableList, DialogControlKind::kList, "", 20, 80, 520, 260, kVariablePage);
  add(kValueEdit, DialogControlKind::kEdit, "", 20, 350, 200, 24, kVariablePage);
  add(kUpdate, DialogControlKind::kButton, "更新", 230, 350, 80, 24, kVariablePage);
  add(kScriptList, DialogControlKind::kList, "", 20, 40, 200, 300, kScriptPage);
  add(kStatement, DialogControlKind::kEdit, "", 230, 40, 310, 300, kScriptPage)->readOnly = true;
  t.controls.back().multiLine = true;
  add(kReload, DialogControlKind::kButton, "ﾘﾛｰﾄﾞ", 20, 350, 100, 24, kScriptPage);
  add(kCopyScript, DialogControlKind::kButton, "選択中スクリプトコピー", 130, 350, 200, 24, kScriptPage);
  add(kClose, DialogControlKind::kButton, "閉じる", 472, 400, 80, 28, 0);
  return t;
}

void CDebugWindow::OnInit(IDialogView& view) {
  view_ = &view;
  view.SetListColumns(kVariableList, {{"変数", 180}, {"値", 90}, {"初期値", 80}, {"最小", 80}, {"最大", 80}});
  view.SetListColumns(kScriptList, {{"スクリプト", 190}});
  FillVariables();
  // Has to be set before the rows are built, because ScriptRow reads it to decide which row gets
  // the marked background.
  markedScript_ = CurrentScriptRow();
  std::vector<DialogListRow> scripts;
  for (size_t i = 0; i < services_.scripts.size(); ++i) scripts.push_back(ScriptRow(static_cast<int>(i)));
  view.SetListRows(kScriptList, scripts);
  if (markedScript_ >= 0) view.SelectListRows(kScriptList, {markedScript_});
  // An empty function object turns its button off, so a host may leave out a service.
  view.SetEnabled(kReload, static_cast<bool>(services_.reload));
  view.SetEnabled(kCopyScript, static_cast<bool>(services_.copy));
  ShowStatement();
  view.ShowTab(firstPage_);
  if (!services_.beside.Empty()) {
    int width = 0, height = 0, x = 0, y = 0;
    view.GetFrameSize(width, height);
    PlaceBeside(services_.beside, width, height, services_.desktopWidth, services_.desktopHeight, x, y);
    view.SetPosition(x, y);
  }
}

// The index is also the row in the script list, since the rows are built in the order of
// services_.scripts.
int CDebugWindow::CurrentScriptRow() const {
  for (size_t i = 0; i < services_.scripts.size(); ++i)
    if (EqualsNoCase(services_.scripts[i].c_str(), engine_.state.fileName)) return static_cast<int>(i);
  return -1;
}

DialogListRow CDebugWindow::ScriptRow(int row) const {
  DialogListRow content;
  content.cells = {services_.scripts[static_cast<size_t>(row)]};
  if (row == markedScript_) content.background = MakeColorRef(255, 255, 200);
  return content;
}

void CDebugWindow::ShowPage(int page) {
  if (view_) view_->ShowTab(page);
}

void CDebugWindow::Refresh() {
  if (!view_) return;
  // Unnamed slots get no row, so the number of named slots should equal the number of rows. When
  // it differs, the mapping from rows to slots is out of date and the whole list is rebuilt.
  int named = 0;
  for (int slot = 0; slot < variables_.Count(); ++slot) named += variables_.At(slot).name[0] != 0;
  if (named != static_cast<int>(rowSlots_.size())) {
    FillVariables();
  } else {
    for (size_t row = 0; row < rowSlots_.size(); ++row) {
      const int32_t value = variables_.At(rowSlots_[row]).value;
      if (value == rowValues_[row]) continue;
      // The remembered value is updated along with the row, or the row would be sent again at the
      // next Refresh.
      rowValues_[row] = value;
      view_->SetListRow(kVariableList, static_cast<int>(row), VariableRow(rowSlots_[row]));
    }
  }
  // The story moved to another script: the mark moves with it, the selection stays.
  const int current = CurrentScriptRow();
  if (current != markedScript_) {
    const int old = markedScript_;
    // The new mark must be stored before the loop: ScriptRow compares with it, so the old row is
    // rebuilt plain and the new one coloured. Either may be -1, which has no row to redraw.
    markedScript_ = current;
    for (int row : {old, current})
      if (row >= 0) view_->SetListRow(kScriptList, row, ScriptRow(row));
  }
  ShowStatement();
}

DialogListRow CDebugWindow::VariableRow(int slot) const {
  const VariableSlot& v = variables_.At(slot);
  DialogListRow row;
  row.cells = {v.name, std::to_string(v.value), std::to_string(v.initial), std::to_string(v.minimum),
               std::to_string(v.maximum)};
  // System variables (kept across games) stand out.
  if (VariableTable::IsSystemName(v.name)) row.background = MakeColorRef(225, 235, 255);
  return row;
}

void CDebugWindow::FillVariables() {
  // The two vectors and the rows are filled in step. With slots 0 and 2 named and slot 1 unnamed,
  // row 1 stands for slot 2.
  rowSlots_.clear();
  rowValues_.clear();
  std::vector<DialogListRow> rows;
  for (int slot = 0; slot < variables_.Count(); ++slot) {
    if (!variables_.At(slot).name[0]) continue;
    rowSlots_.push_back(slot);
    rowValues_.push_back(variables_.At(slot).value);
    rows.push_back(VariableRow(slot));
  }
  view_->SetListRows(kVariableList, rows);
}

void CDebugWindow::ShowStatement() {
  const ScriptState& s = engine_.state;
  std::string text = std::string(s.fileName) + "\r\n";
  // The story stands after the statement it stopped at; show that one and the next.
  auto describe = [&](const char* label, int index) {
    // Before the first statement or past the last one the lookup can give null, and that line is
    // then left out.
    const ScriptStatement* st = engine_.program.Statement(index);
    if (!st) return;
    text += std::string(label) + std::to_string(st->line) + "行 (" + std::to_string(index) + "): " + st->text + "\r\n";
  };
  describe("現在 ", s.counter - 1);
  describe("次 ", s.counter);
  // Unchanged text is not sent again, so repeated Refresh calls leave the control alone.
  if (text == shownStatement_) return;
  shownStatement_ = text;
  view_->SetText(kStatement, text.c_str());
}

void CDebugWindow::OnListSelection(int id) {
  if (id != kVariableList) return;
  const std::vector<int> rows = view_->SelectedListRows(kVariableList);
  // The row is checked against rowSlots_ before it is used as an index into it.
  if (rows.empty() || rows[0] >= static_cast<int>(rowSlots_.size())) return;
  view_->SetText(kValueEdit, std::to_string(variables_.At(rowSlots_[rows[0]]).value).c_str());
}

void CDebugWindow::OnCommand(int id) {
  switch (id) {
    case kUpdate: {
      const std::vector<int> rows = view_->SelectedListRows(kVariableList);
      if (rows.empty() || rows[0] >= static_cast<int>(rowSlots_.size())) {
        view_->MessageBox("変数を選んでください", "ﾃﾞﾊﾞｯｸﾞｳｨﾝﾄﾞｳ", MB_OK);
        return;
      }
      const std::string text = view_->Text(kValueEdit);
      char* end = nullptr;
      // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
      // reject a good number.
      errno = 0;
      const long value = std::strtol(text.c_str(), &end, 10);
      // A character left at end rejects input such as "12a". The comparison with the 32-bit limits
      // matters where long has 64 bits: 3000000000 then parses without ERANGE but would not
      // survive the cast.
      if (text.empty() || *end || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        view_->MessageBox("値は整数で入力してください", "ﾃﾞﾊﾞｯｸﾞｳｨﾝﾄﾞｳ", MB_OK);
        return;
      }
      const int slot = rowSlots_[rows[0]];
      variables_.SetValueAt(slot, static_cast<int32_t>(value));  // clamped to the variable's range
      // The value is read back from the table rather than taken from the input, because clamping
      // may have changed it. Row, edit box and remembered value then agree, and the next Refresh
      // finds nothing to do here.
      rowValues_[static_cast<size_t>(rows[0])] = variables_.At(slot).value;
      view_->SetListRow(kVariableList, rows[0], VariableRow(slot));
      view_->SetText(kValueEdit, std::to_string(variables_.At(slot).value).c_str());
      break;
    }
    case kReload:
      if (services_.reload && !services_.reload())
        view_->MessageBox("スクリプトを読み込めませんでした", "ﾃﾞﾊﾞｯｸﾞｳｨﾝﾄﾞｳ", MB_OK);
      // Runs after a failed reload too, so the text matches whatever the engine now holds.
      ShowStatement();
      break;
    case kCopyScript: {
      const std::vector<int> rows = view_->SelectedListRows(kScriptList);
      if (!services_.copy || rows.empty()) return;
      const std::string message = services_.copy(services_.scripts[static_cast<size_t>(rows[0])]);
      view_->MessageBox(message.c_str(), "ﾃﾞﾊﾞｯｸﾞｳｨﾝﾄﾞｳ", MB_OK);
      break;
    }
    case kClose:
      view_->EndDialog(IDCANCEL);
      break;
    default:
      break;
  }
}

void CDebugWindow::OnClose() { view_->EndDialog(IDCANCEL); }
