// The Qt host's dialogs: real widgets built from the dialog template (buttons, radio buttons,
// check boxes, edits, a table with check boxes for list views, sliders, a tab bar, pictures,
// tooltips, the colour chooser). The widgets report the player's actions to the dialog's logic;
// the input script's dlg- commands act on the same widgets.
#pragma once
#include <QDialog>
#include <functional>
#include <map>

#include "platform/dialog.h"

class QTableWidget;
class QTabBar;
class QButtonGroup;

class QtDialogView : public QDialog, public IDialogView, public IDialogInput {
 public:
  using MessageBoxFn = std::function<int(const char* text, const char* caption, unsigned type)>;
  // chooseColour: a scripted answer, or nullptr for the real colour chooser.
  using ChooseColourFn = std::function<bool(COLORREF initial, COLORREF& chosen)>;
  QtDialogView(const DialogTemplate& dialog, IDialogLogic& logic, MessageBoxFn messageBox,
               ChooseColourFn chooseColour, QWidget* parent);

  // Calls the logic's OnInit.
  void Open();
  int Result() const { return result_; }

  // IDialogView
  void SetCaption(const char* text) override;
  void SetText(int id, const char* text) override;
  std::string Text(int id) const override;
  void SetEnabled(int id, bool enabled) override;
  void SetVisible(int id, bool visible) override;
  void SetReadOnly(int id, bool readOnly) override;
  void SetChecked(int id, bool checked) override;
  bool Checked(int id) const override;
  void SetTooltip(int id, const char* text) override;
  void SetFocus(int id) override;
  void SetSliderRange(int id, int minimum, int maximum) override;
  void SetSliderPosition(int id, int position) override;
  int SliderPosition(int id) const override;
  void ShowTab(int page) override;
  int CurrentTab() const override;
  void SetListColumns(int id, const std::vector<DialogListColumn>& columns) override;
  void SetListRows(int id, const std::vector<DialogListRow>& rows) override;
  void SetListRow(int id, int row, const DialogListRow& content) override;
  void SelectListRows(int id, const std::vector<int>& rows) override;
  std::vector<int> SelectedListRows(int id) const override;
  void SetPicture(int id, const uint8_t* bgr, int width, int height) override;
  bool ChooseColour(COLORREF initial, const COLORREF customColours[16], COLORREF& chosen) override;
  int MessageBox(const char* text, const char* caption, unsigned type) override;
  void GetFrameSize(int& width, int& height) const override;
  void SetPosition(int x, int y) override;
  void EndDialog(int result) override;

  // IDialogInput
  bool Click(int id) override;
  bool SelectRows(int id, const std::vector<int>& rows) override;
  bool TickRow(int id, int row, bool on) override;
  bool TypeText(int id, const std::string& utf8) override;
  bool MoveSlider(int id, int position) override;
  bool ShowTabPage(int page) override;
  bool ReleaseKey(int virtualKey) override;
  bool ActivateRow(int id, int row) override;
  DialogSnapshot Snapshot() const override;
  bool Ended() const override { return ended_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  struct Control {
    DialogControlSpec spec;
    QWidget* widget = nullptr;
    bool hidden = false;     // hidden by the logic (tab pages hide the others too)
    std::string picture;     // DescribePicture of the shown pixels
  };
  void Build(const DialogTemplate& dialog);
  void Connect(Control& c);
  void ShowPageControls();
  Control* Find(int id);
  const Control* Find(int id) const;
  QTableWidget* Table(int id) const;
  // A control the player can reach: known, of that kind, enabled and shown.
  Control* Reachable(int id, DialogControlKind kind);
  void FillRow(QTableWidget* table, int row, const DialogListRow& content);

  IDialogLogic& logic_;
  MessageBoxFn messageBox_;
  ChooseColourFn chooseColour_;
  std::string caption_;
  std::vector<Control> controls_;
  std::multimap<int, size_t> index_;
  std::map<int, QButtonGroup*> groups_;
  QTabBar* tabs_ = nullptr;
  int focus_ = 0;
  int updating_ = 0;  // > 0 while the logic changes widgets: their signals are not reported
  bool ended_ = false;
  int result_ = 0;
};
