// The headless host's dialog: every control of the template kept in memory, changed by the
// dialog's logic (IDialogView) and by the input script acting as the player (IDialogInput).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog.h"

class ScriptedDialogView : public IDialogView, public IDialogInput {
 public:
  // messageBox and chooseColour answer in place of the player (the host's input script).
  using MessageBoxFn = std::function<int(const char* text, const char* caption, unsigned type)>;
  using ChooseColourFn = std::function<bool(COLORREF initial, COLORREF& chosen)>;
  ScriptedDialogView(const DialogTemplate& dialog, IDialogLogic& logic, MessageBoxFn messageBox,
                     ChooseColourFn chooseColour);

  // Calls the logic's OnInit.
  void Open();
  int Result() const { return result_; }

  // IDialogView
  void SetCaption(const char* text) override { caption_ = text ? text : ""; }
  void SetText(int id, const char* text) override;
  std::string Text(int id) const override;
  void SetEnabled(int id, bool enabled) override;
  void SetVisible(int id, bool visible) override;
  void SetReadOnly(int id, bool readOnly) override;
  void SetChecked(int id, bool checked) override;
  bool Checked(int id) const override;
  void SetTooltip(int id, const char* text) override;
  void SetFocus(int id) override { focus_ = id; }
  void SetSliderRange(int id, int minimum, int maximum) override;
  void SetSliderPosition(int id, int position) override;
  int SliderPosition(int id) const override;
  void ShowTab(int page) override;
  int CurrentTab() const override { return tab_; }
  void SetListColumns(int id, const std::vector<DialogListColumn>& columns) override;
  void SetListRows(int id, const std::vector<DialogListRow>& rows) override;
  void SetListRow(int id, int row, const DialogListRow& content) override;
  void SelectListRows(int id, const std::vector<int>& rows) override;
  std::vector<int> SelectedListRows(int id) const override;
  void SetPicture(int id, const uint8_t* bgr, int width, int height) override;
  bool ChooseColour(COLORREF initial, const COLORREF customColours[16], COLORREF& chosen) override;
  int MessageBox(const char* text, const char* caption, unsigned type) override;
  void GetFrameSize(int& width, int& height) const override { width = width_, height = height_; }
  void SetPosition(int x, int y) override { x_ = x, y_ = y; }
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

  // For tests.
  int X() const { return x_; }
  int Focus() const { return focus_; }
  int Y() const { return y_; }
  std::string Tooltip(int id) const;
  const std::vector<DialogListColumn>* ListColumns(int id) const;

 private:
  struct Control {
    DialogControlSpec spec;
    std::string text;
    bool enabled = true, visible = true, readOnly = false, checked = false;
    int minimum = 0, maximum = 100, position = 0;
    std::vector<DialogListColumn> columns;
    std::vector<DialogListRow> rows;
    std::vector<bool> selected;
    std::string picture;  // DescribePicture of the shown pixels
  };
  Control* Find(int id);
  const Control* Find(int id) const;
  // A control the player can reach now: known, enabled, visible, on the shown tab page.
  Control* Reachable(int id, DialogControlKind kind);

  IDialogLogic& logic_;
  MessageBoxFn messageBox_;
  ChooseColourFn chooseColour_;
  std::string caption_;
  std::vector<Control> controls_;
  std::multimap<int, size_t> index_;
  int tab_ = 1;
  // A dialog of the template's size without a frame, at the desktop's corner until placed.
  int width_ = 0, height_ = 0, x_ = 0, y_ = 0;
  int focus_ = 0;
  bool ended_ = false;
  int result_ = 0;
};
