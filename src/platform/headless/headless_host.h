// The test host: no window, the virtual clock, input from a script, frames dumped as PNG and
// message boxes answered from the script and printed on standard output.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/input_script.h"
#include "platform/host.h"

class HeadlessHost : public IHost {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  // frameLimit < 0: no limit. dumpDir: where shot/vars write. out: where message boxes are printed.
  HeadlessHost(std::vector<InputCommand> script, std::string dumpDir, long frameLimit, FILE* out = stdout);

  bool CreateMainWindow(const char* title, int clientWidth, int clientHeight) override;
  void DestroyMainWindow() override { windowExists_ = false; }
  void ShowMainWindow() override {}
  void BringToFront() override {}
  void SetMenu(const MenuResource* menu) override { menu_ = menu; }
  void SetMenuCheck(int commandId, bool checked) override { checks_[commandId] = checked; }
  void EnableMenuItem(int commandId, bool enabled) override { enabled_[commandId] = enabled; }
  bool IsMenuItemEnabled(int commandId) const override;
  int MenuBarHeight() const override { return 20; }

  void Present(const PresentFrame& frame) override;
  void PumpEvents() override;
  bool PeekMessage(Message& out, bool remove) override;
  void PostMessage(const Message& message) override { queue_.push_back(message); }

  int MessageBox(const char* text, const char* caption, unsigned type) override;
  void AboutBox(const char* title, const char* versionLine) override;

  void GetCursorPos(int& x, int& y) const override { x = cursorX_, y = cursorY_; }
  void SetCursorPos(int x, int y) override { cursorX_ = x, cursorY_ = y; }
  void SetFullScreen(bool on) override { fullScreen_ = on; }
  bool IsFullScreen() const override { return fullScreen_; }
  void ShowFullScreenMenuBar(bool shown) override { menuBarShown_ = shown; }
  void GetDesktopSize(int& width, int& height) const override { width = 1920, height = 1080; }
  bool IsHeadless() const override { return true; }

  // What "vars NAME.txt" writes: name=value lines (UTF-8), supplied by the application.
  void SetVariableDump(std::function<std::string()> dump) { variableDump_ = std::move(dump); }
  // Called with the elapsed virtual time of each frame (the sound mix follows it).
  void SetFrameListener(std::function<void()> listener) { frameListener_ = std::move(listener); }

  // For tests and the application's checks.
  bool MenuChecked(int commandId) const;
  const uint32_t* Screen() const { return screen_.data(); }
  long Frames() const { return frames_; }
  bool ScriptFailed() const { return scriptFailed_; }
  const MenuResource* Menu() const { return menu_; }
  bool MenuBarShown() const { return menuBarShown_; }

 private:
  void RunScript();
  void QueueMouse(UINT down, UINT up, int x, int y);
  void WriteShot(const std::string& name);
  void WriteVars(const std::string& name);

  std::vector<InputCommand> script_;
  size_t next_ = 0;
  std::string dumpDir_;
  long frameLimit_;
  FILE* out_;
  std::deque<Message> queue_;
  std::vector<uint32_t> screen_;
  long frames_ = 0;
  long waitFrames_ = 0;
  bool waitingMs_ = false;
  uint32_t waitUntil_ = 0;
  int pendingAnswer_ = -1;  // -1 none, 1 ok, 0 cancel
  bool implicitQuitPosted_ = false;
  long framesSinceImplicitQuit_ = 0;
  bool limitReached_ = false;
  bool windowExists_ = false;
  bool fullScreen_ = false;
  bool menuBarShown_ = false;
  bool scriptFailed_ = false;
  int cursorX_ = 0, cursorY_ = 0;
  const MenuResource* menu_ = nullptr;
  std::map<int, bool> checks_, enabled_;
  std::function<std::string()> variableDump_;
  std::function<void()> frameListener_;
};
