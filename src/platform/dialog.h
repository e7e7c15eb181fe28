// Modal dialogs. A dialog's logic lives in the engine (an IDialogLogic) and speaks to its
// controls only through an IDialogView, addressed by the control ids of the dialog resource.
// Each host builds the view from a DialogTemplate: the Qt host with real widgets, the headless
// host with a scripted view held in memory. The input script drives either through
// IDialogInput, the player's side of the same controls (the dlg- commands).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A colour as the engine stores it: 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF MakeColorRef(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

enum class DialogControlKind { kButton, kRadio, kCheck, kEdit, kList, kSlider, kTabs, kLabel, kPicture, kGroup };

// The kind's name in dumps: button radio check edit list slider tabs label picture group.
const char* DialogControlKindName(DialogControlKind kind);

struct DialogControlSpec {
  int id = 0;
  DialogControlKind kind = DialogControlKind::kButton;
  std::string text;     // cp932: caption of buttons, labels and groups, initial text of edits
  int x = 0, y = 0, width = 0, height = 0;  // pixels in the dialog's client area
  std::string tooltip;  // cp932, empty for none
  int group = 0;        // radio buttons with the same non-zero group exclude one another
  int page = 0;         // tab page (1 = first) the control lives on; 0 = outside the tabs
  bool multiLine = false;
  bool readOnly = false;
  // Lists: rows with a check box each; several rows selectable at once.
  bool checkable = true;
  bool multiSelect = true;
};

// A control with its id, kind, text (cp932) and rectangle; every other field keeps its default,
// to be set on the result.
DialogControlSpec MakeDialogControl(int id, DialogControlKind kind, const char* text, int x, int y, int w, int h);
// A list of plain rows: one row chosen at a time, nothing ticked.
DialogControlSpec MakePlainList(int id, int x, int y, int w, int h);

struct DialogTemplate {
  int id = 0;             // resource number
  std::string caption;    // cp932
  int width = 0, height = 0;
  std::vector<DialogControlSpec> controls;
  std::vector<std::string> tabPages;  // cp932 page names of the kTabs control, if any
};

struct DialogListColumn {
  std::string title;  // cp932
  int width = 0;
};

struct DialogListRow {
  std::vector<std::string> cells;  // cp932
  bool checked = false;
  COLORREF background = 0xFFFFFF;
  COLORREF textColour = 0x000000;
};

// What the logic may do with the controls. Texts are cp932; an unknown id is ignored.
class IDialogView {
 public:
  virtual ~IDialogView() = default;

  virtual void SetCaption(const char* text) = 0;
  virtual void SetText(int id, const char* text) = 0;
  virtual std::string Text(int id) const = 0;
  virtual void SetEnabled(int id, bool enabled) = 0;
  virtual void SetVisible(int id, bool visible) = 0;
  virtual void SetReadOnly(int id, bool readOnly) = 0;
  virtual void SetChecked(int id, bool checked) = 0;  // radio buttons and check boxes
  virtual bool Checked(int id) const = 0;
  virtual void SetTooltip(int id, const char* text) = 0;
  // The control that takes the keyboard (a focused button is pressed by Return).
  virtual void SetFocus(int id) = 0;

  virtual void SetSliderRange(int id, int minimum, int maximum) = 0;
  virtual void SetSliderPosition(int id, int position) = 0;
  virtual int SliderPosition(int id) const = 0;
  virtual void ShowTab(int page) = 0;  // 1 = first
  virtual int CurrentTab() const = 0;

  virtual void SetListColumns(int id, const std::vector<DialogListColumn>& columns) = 0;
  // Replaces all rows.
  virtual void SetListRows(int id, const std::vector<DialogListRow>& rows) = 0;
  virtual void SetListRow(int id, int row, const DialogListRow& content) = 0;
  virtual void SelectListRows(int id, const std::vector<int>& rows) = 0;
  virtual std::vector<int> SelectedListRows(int id) const = 0;  // ascending

  // A picture control shows these 24-bit pixels (blue, green, red; top row first, no padding);
  // nullptr clears it.
  virtual void SetPicture(int id, const uint8_t* bgr, int width, int height) = 0;

  // The colour chooser: true with the chosen colour, false when cancelled.
  virtual bool ChooseColour(COLORREF initial, const COLORREF customColours[16], COLORREF& chosen) = 0;
  // A message box in front of the dialog (MB_* type); returns IDOK, IDCANCEL, IDYES or IDNO.
  virtual int MessageBox(const char* text, const char* caption, unsigned type) = 0;
  // The dialog's size with its frame, and its place: the outer top-left corner in desktop
  // pixels.
  virtual void GetFrameSize(int& width, int& height) const = 0;
  virtual void SetPosition(int x, int y) = 0;
  // Closes the dialog; RunModalDialog returns result.
  virtual void EndDialog(int result) = 0;
};

// The logic of one dialog. The host calls OnInit once the controls exist, then one handler per
// player action, after the control has already changed (a ticked box is ticked, a typed text
// is in the edit).
class IDialogLogic {
 public:
  virtual ~IDialogLogic() = default;
  virtual void OnInit(IDialogView& view) = 0;
  virtual void OnCommand(int /*id*/) {}  // a button, radio button or check box was pressed
  virtual void OnListSelection(int /*id*/) {}
  virtual void OnListCheck(int /*id*/, int /*row*/, bool /*checked*/) {}
  virtual void OnListActivate(int /*id*/, int /*row*/) {}
  virtual void OnTextChanged(int /*id*/) {}
  virtual void OnSlider(int /*id*/, int /*position*/) {}
  virtual void OnTab(int /*page*/) {}
  virtual void OnKey(int /*virtualKey*/) {}  // a key released in the dialog
  virtual void OnClose() = 0;                // the close box
};

// The state of every control, for dumps.
struct DialogSnapshotControl {
  int id = 0;
  DialogControlKind kind = DialogControlKind::kButton;
  bool enabled = true, visible = true;
  std::string value;  // cp932: the text, or 0|1 for radio/check, the position, the tab, the row count
  struct Row {
    DialogListRow content;
    bool selected = false;
  };
  std::vector<Row> rows;
};

struct DialogSnapshot {
  std::string caption;  // cp932
  std::vector<DialogSnapshotControl> controls;
};

// The dump format, UTF-8, one control a line:
//   0 <TAB> dialog <TAB> 1 <TAB> 1 <TAB> caption
//   ID <TAB> kind <TAB> enabled 0|1 <TAB> visible 0|1 <TAB> text or value
// and for a list one line a row:
//   ID <TAB> row <TAB> N <TAB> checked 0|1 <TAB> selected 0|1 <TAB> #RRGGBB <TAB> cells...
// Line breaks inside a text are written as \n, tabs as spaces.
std::string FormatDialogSnapshot(const DialogSnapshot& snapshot);

// A short description of a picture for the dump: "WxH:hash" (FNV-1a of the bytes), or "none".
std::string DescribePicture(const uint8_t* bgr, int width, int height);

// The player's side of a dialog, used by the input script. Each call returns false when the
// action is impossible (unknown id, a disabled, hidden or read-only control, a row out of
// range), and then does nothing.
class IDialogInput {
 public:
  virtual ~IDialogInput() = default;
  virtual bool Click(int id) = 0;
  virtual bool SelectRows(int id, const std::vector<int>& rows) = 0;
  virtual bool TickRow(int id, int row, bool on) = 0;
  virtual bool TypeText(int id, const std::string& utf8) = 0;
  virtual bool MoveSlider(int id, int position) = 0;
  virtual bool ShowTabPage(int page) = 0;
  virtual bool ReleaseKey(int virtualKey) = 0;
  virtual bool ActivateRow(int id, int row) = 0;
  virtual DialogSnapshot Snapshot() const = 0;
  virtual bool Ended() const = 0;
};
