/*
 * Plays a dialog without drawing it. The template's controls become records in controls_, which
 * two sides change: the dialog's logic through the setters, and the input script through Click,
 * SelectRows, TypeText and the like. The script's methods check that the player could reach the
 * control, change the record and then notify the logic, which may call back into the setters. The
 * setters themselves notify nobody. Open has to run before input so that the logic can fill the
 * controls, and once EndDialog has been called the script's methods refuse.
 */
#include "platform/headless/scripted_dialog_view.h"

#include <algorithm>

#include "platform/dialog_controls.h"
#include "platform/encoding.h"
#include "platform/messages.h"

// index_ keeps positions and not pointers, because controls_ may move its elements while it grows
// here. The logic is not called until Open.
ScriptedDialogView::ScriptedDialogView(const DialogTemplate& dialog, IDialogLogic& logic, MessageBoxFn messageBox,
                                       ChooseColourFn chooseColour)
    : logic_(logic), messageBox_(std::move(messageBox)), chooseColour_(std::move(chooseColour)),
      caption_(dialog.caption), width_(dialog.width), height_(dialog.height) {
  for (const DialogControlSpec& spec : dialog.controls) {
    Control c;
    c.spec = spec;
    c.text = spec.text;
    c.readOnly = spec.readOnly;
    index_.emplace(spec.id, controls_.size());
    controls_.push_back(std::move(c));
  }
}

void ScriptedDialogView::Open() { logic_.OnInit(*this); }

ScriptedDialogView::Control* ScriptedDialogView::Find(int id) {
  return const_cast<Control*>(static_cast<const ScriptedDialogView*>(this)->Find(id));
}

const ScriptedDialogView::Control* ScriptedDialogView::Find(int id) const {
  // index_ is a multimap and can hold an id more than once, so the lookup gets the shown tab page
  // along with the id.
  return FindDialogControl(index_, controls_, id, tab_);
}

// Also null once the dialog has ended or when the control is of another kind. Page 0 marks a
// control that belongs to no tab page and can be reached on each of them.
ScriptedDialogView::Control* ScriptedDialogView::Reachable(int id, DialogControlKind kind) {
  Control* c = Find(id);
  if (!c || c->spec.kind != kind || !c->enabled || !c->visible || ended_) return nullptr;
  if (c->spec.page != 0 && c->spec.page != tab_) return nullptr;
  return c;
}

void ScriptedDialogView::SetText(int id, const char* text) {
  if (Control* c = Find(id)) c->text = text ? text : "";
}

std::string ScriptedDialogView::Text(int id) const {
  const Control* c = Find(id);
  return c ? c->text : std::string();
}

void ScriptedDialogView::SetEnabled(int id, bool enabled) {
  if (Control* c = Find(id)) c->enabled = enabled;
}

void ScriptedDialogView::SetVisible(int id, bool visible) {
  if (Control* c = Find(id)) c->visible = visible;
}

void ScriptedDialogView::SetReadOnly(int id, bool readOnly) {
  if (Control* c = Find(id)) c->readOnly = readOnly;
}

void ScriptedDialogView::SetChecked(int id, bool checked) {
  Control* c = Find(id);
  if (!c) return;
  // Turning a radio button on first clears its whole group, itself included, and the line after
  // the loop sets it again. Group 0 means no group, and turning a button off leaves the others
  // alone.
  if (checked && c->spec.kind == DialogControlKind::kRadio && c->spec.group != 0)
    for (Control& other : controls_)
      if (other.spec.kind == DialogControlKind::kRadio && other.spec.group == c->spec.group) other.checked = false;
  c->checked = checked;
}

bool ScriptedDialogView::Checked(int id) const {
  const Control* c = Find(id);
  return c && c->checked;
}

void ScriptedDialogView::SetTooltip(int id, const char* text) {
  if (Control* c = Find(id)) c->spec.tooltip = text ? text : "";
}

std::string ScriptedDialogView::Tooltip(int id) const {
  const Control* c = Find(id);
  return c ? c->spec.tooltip : std::string();
}

void ScriptedDialogView::SetSliderRange(int id, int minimum, int maximum) {
  Control* c = Find(id);
  if (!c) return;
  // The bounds may come in either order; std::clamp needs the lower one first. A slider at 50
  // given the range 10 to 0 ends at 10.
  c->minimum = std::min(minimum, maximum);
  c->maximum = std::max(minimum, maximum);
  c->position = std::clamp(c->position, c->minimum, c->maximum);
}

void ScriptedDialogView::SetSliderPosition(int id, int position) {
  if (Control* c = Find(id)) c->position = std::clamp(position, c->minimum, c->maximum);
}

int ScriptedDialogView::SliderPosition(int id) const {
  const Control* c = Find(id);
  return c ? c->position : 0;
}

void ScriptedDialogView::ShowTab(int page) { tab_ = page; }

void ScriptedDialogView::SetListColumns(int id, const std::vector<DialogListColumn>& columns) {
  if (Control* c = Find(id)) c->columns = columns;
}

const std::vector<DialogListColumn>* ScriptedDialogView::ListColumns(int id) const {
  const Control* c = Find(id);
  return c ? &c->columns : nullptr;
}

void ScriptedDialogView::SetListRows(int id, const std::vector<DialogListRow>& rows) {
  Control* c = Find(id);
  if (!c) return;
  c->rows = rows;
  // selected must stay as long as rows, since Snapshot reads both with the same index. New rows
  // therefore start unselected.
  c->selected.assign(rows.size(), false);
}

void ScriptedDialogView::SetListRow(int id, int row, const DialogListRow& content) {
  Control* c = Find(id);
  // Replaces the content, tick included, but keeps the row's selection. A row outside the list is
  // ignored.
  if (c && row >= 0 && static_cast<size_t>(row) < c->rows.size()) c->rows[row] = content;
}

// Replaces the old selection and skips rows outside the list. The logic is not told; SelectRows
// and ActivateRow do that after calling this.
void ScriptedDialogView::SelectListRows(int id, const std::vector<int>& rows) {
  Control* c = Find(id);
  if (!c) return;
  c->selected.assign(c->rows.size(), false);
  for (int r : rows)
    if (r >= 0 && static_cast<size_t>(r) < c->rows.size()) c->selected[r] = true;
}

std::vector<int> ScriptedDialogView::SelectedListRows(int id) const {
  std::vector<int> out;
  if (const Control* c = Find(id))
    for (size_t r = 0; r < c->selected.size(); ++r)
      if (c->selected[r]) out.push_back(static_cast<int>(r));
  return out;
}

void ScriptedDialogView::SetPicture(int id, const uint8_t* bgr, int width, int height) {
  if (Control* c = Find(id)) c->picture = DescribePicture(bgr, width, height);
}

bool ScriptedDialogView::ChooseColour(COLORREF initial, const COLORREF*, COLORREF& chosen) {
  // chosen is set first, so that without a callback the answer is "accepted" with the initial
  // colour unchanged.
  chosen = initial;
  return chooseColour_ ? chooseColour_(initial, chosen) : true;
}

int ScriptedDialogView::MessageBox(const char* text, const char* caption, unsigned type) {
  if (messageBox_) return messageBox_(text, caption, type);
  // The low four bits of type hold the button set. With no callback a Yes/No box is answered Yes,
  // and another kind OK.
  return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

// Only records the end; the view and its controls stay readable, and Result gives the value of the
// latest call.
void ScriptedDialogView::EndDialog(int result) {
  ended_ = true;
  result_ = result;
}

// Makes the same checks as Reachable, but for three kinds of control. The new state is set before
// OnCommand so that the logic reads it there; clicking a radio button that is already on still
// sends the command.
bool ScriptedDialogView::Click(int id) {
  Control* c = Find(id);
  if (!c || !c->enabled || !c->visible || ended_ || (c->spec.page != 0 && c->spec.page != tab_)) return false;
  switch (c->spec.kind) {
    case DialogControlKind::kButton: break;
    case DialogControlKind::kRadio: SetChecked(id, true); break;
    case DialogControlKind::kCheck: c->checked = !c->checked; break;
    default: return false;
  }
  logic_.OnCommand(id);
  return true;
}

bool ScriptedDialogView::SelectRows(int id, const std::vector<int>& rows) {
  Control* c = Reachable(id, DialogControlKind::kList);
  if (!c || (!c->spec.multiSelect && rows.size() > 1)) return false;
  // All rows are checked before the first change, so a refused command leaves the selection as it
  // was. An empty list passes and clears it.
  for (int r : rows)
    if (r < 0 || static_cast<size_t>(r) >= c->rows.size()) return false;
  SelectListRows(id, rows);
  logic_.OnListSelection(id);
  return true;
}

bool ScriptedDialogView::TickRow(int id, int row, bool on) {
  Control* c = Reachable(id, DialogControlKind::kList);
  if (!c || !c->spec.checkable || row < 0 || static_cast<size_t>(row) >= c->rows.size()) return false;
  // Already as asked: this counts as success, but the logic hears nothing because nothing changed.
  if (c->rows[row].checked == on) return true;
  c->rows[row].checked = on;
  logic_.OnListCheck(id, row, on);
  return true;
}

bool ScriptedDialogView::TypeText(int id, const std::string& utf8) {
  Control* c = Reachable(id, DialogControlKind::kEdit);
  if (!c || c->readOnly) return false;
  // The script is UTF-8, while the control holds its text in code page 932, which is what Text
  // hands to the logic.
  c->text = Utf8ToCp932(utf8);
  logic_.OnTextChanged(id);
  return true;
}

bool ScriptedDialogView::MoveSlider(int id, int position) {
  Control* c = Reachable(id, DialogControlKind::kSlider);
  if (!c) return false;
  // A position out of range is moved to the nearest end and not refused: 150 on the default range
  // 0 to 100 becomes 100, and the logic gets 100.
  c->position = std::clamp(position, c->minimum, c->maximum);
  logic_.OnSlider(id, c->position);
  return true;
}

bool ScriptedDialogView::ShowTabPage(int page) {
  bool hasTabs = std::any_of(controls_.begin(), controls_.end(),
                             [](const Control& c) { return c.spec.kind == DialogControlKind::kTabs; });
  if (!hasTabs || page < 1 || ended_) return false;
  // Set before OnTab, so that lookups made by the logic in that call already use the new page.
  tab_ = page;
  logic_.OnTab(page);
  return true;
}

bool ScriptedDialogView::ReleaseKey(int virtualKey) {
  if (ended_) return false;
  // Return presses the focused button, as it does in a dialog on the desktop.
  if (virtualKey == VK_RETURN) {
    // With the focus on something other than an enabled, visible button, Return goes to OnKey like
    // other keys. Click checks the tab page as well, so a focused button on a hidden page makes
    // this return false.
    const Control* c = Find(focus_);
    if (c && c->spec.kind == DialogControlKind::kButton && c->enabled && c->visible) return Click(focus_);
  }
  logic_.OnKey(virtualKey);
  return true;
}

bool ScriptedDialogView::ActivateRow(int id, int row) {
  Control* c = Reachable(id, DialogControlKind::kList);
  if (!c || row < 0 || static_cast<size_t>(row) >= c->rows.size()) return false;
  // Follows a double click: the row is selected first, then the logic hears of the selection and
  // after that of the activation. The second call comes even if the first one ended the dialog.
  SelectListRows(id, {row});
  logic_.OnListSelection(id);
  logic_.OnListActivate(id, row);
  return true;
}

// Lists the controls in template order. Each has one value as text, its meaning depending on the
// kind: a list gives its row count, a check box 1 or 0. Disabled and hidden controls are included
// with their flags.
DialogSnapshot ScriptedDialogView::Snapshot() const {
  DialogSnapshot s;
  s.caption = caption_;
  for (const Control& c : controls_) {
    // The other pages of a tab control do not exist while this one is shown.
    if (c.spec.page != 0 && c.spec.page != tab_) continue;
    DialogSnapshotControl out;
    out.id = c.spec.id;
    out.kind = c.spec.kind;
    out.enabled = c.enabled;
    out.visible = c.visible;
    switch (c.spec.kind) {
      case DialogControlKind::kRadio:
      case DialogControlKind::kCheck: out.value = c.checked ? "1" : "0"; break;
      case DialogControlKind::kSlider: out.value = std::to_string(c.position); break;
      case DialogControlKind::kTabs: out.value = std::to_string(tab_); break;
      case DialogControlKind::kList: out.value = std::to_string(c.rows.size()); break;
      case DialogControlKind::kPicture: out.value = c.picture.empty() ? "none" : c.picture; break;
      default: out.value = c.text; break;
    }
    for (size_t r = 0; r < c.rows.size(); ++r) out.rows.push_back({c.rows[r], c.selected[r]});
    s.controls.push_back(std::move(out));
  }
  return s;
}
