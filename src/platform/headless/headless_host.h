// The test host: no window and a picture kept in memory. The application drives it from an
// input script (platform/input_driver.h) and the virtual clock.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/presented_picture.h"

class HeadlessHost : public IHost {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  HeadlessHost();

  bool CreateMainWindow(const char* title, int clientWidth, int clientHeight) override;
  void DestroyMainWindow() override { windowExists_ = false; }
  void ShowMainWindow() override {}
  void BringToFront() override {}
  void SetMenu(const MenuResource* menu) override { menu_ = menu; }
  void SetMenuCheck(int commandId, bool checked) override { checks_[commandId] = checked; }
  void EnableMenuItem(int commandId, bool enabled) override { enabled_[commandId] = enabled; }
  bool IsMenuItemEnabled(int commandId) const override;
  void SetMenuItemText(int commandId, const char* text) override { texts_[commandId] = text ? text : ""; }
  // The text a menu item was given last (empty when it keeps its resource text).
  std::string MenuItemText(int commandId) const;
  int MenuBarHeight() const override { return 20; }

  void Present(const PresentFrame& frame) override;
  void PumpEvents() override;
  bool PeekMessage(Message& out, bool remove) override;
  void PostMessage(const Message& message) override { queue_.push_back(message); }

  int MessageBox(const char* text, const char* caption, unsigned type) override;
  void AboutBox(const char* title, const char* versionLine) override;
  // The scripted view (headless/scripted_dialog_view.h), driven by the input script's dlg-
  // commands; without a script, or when the script has nothing more for it, the dialog is
  // closed as by its close box.
  int RunModalDialog(const DialogTemplate& dialog, IDialogLogic& logic) override;
  // The scripted view, kept open while the frame loop runs; the input script's dlg- commands
  // between the game's input act on it.
  std::unique_ptr<IModelessDialog> OpenModelessDialog(const DialogTemplate& dialog, IDialogLogic& logic) override;
  // The number of dialogs opened so far (for tests).
  int DialogsOpened() const { return dialogsOpened_; }

  void GetCursorPos(int& x, int& y) const override { x = cursorX_, y = cursorY_; }
  void SetCursorPos(int x, int y) override { cursorX_ = x, cursorY_ = y; }
  void SetFullScreen(bool on) override { fullScreen_ = on; }
  bool IsFullScreen() const override { return fullScreen_; }
  void ShowFullScreenMenuBar(bool shown) override { menuBarShown_ = shown; }
  void GetDesktopSize(int& width, int& height) const override { width = 1920, height = 1080; }
  bool IsHeadless() const override { return true; }
  void CaptureScreen(std::vector<uint32_t>& pixels, int& width, int& height) const override;

  // For tests.
  bool MenuChecked(int commandId) const;
  const MenuResource* Menu() const { return menu_; }
  bool MenuBarShown() const { return menuBarShown_; }
  bool WindowExists() const { return windowExists_; }
  size_t QueuedMessages() const { return queue_.size(); }

 private:
  class ModelessDialog;
  // The scripted answers to the dialogs' message boxes and colour choosers.
  bool AnswerColour(COLORREF initial, COLORREF& chosen);

  std::deque<Message> queue_;
  PresentedPicture picture_;  // converted only when a screenshot asks for it
  bool windowExists_ = false;
  bool fullScreen_ = false;
  bool menuBarShown_ = false;
  int cursorX_ = 0, cursorY_ = 0;
  const MenuResource* menu_ = nullptr;
  std::map<int, bool> checks_, enabled_;
  std::map<int, std::string> texts_;
  int dialogsOpened_ = 0;
};
