// A host that records what the display asks of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

namespace display_test {

// The arguments of one Present call. The pixels are not copied: the pointer is only good while the
// presented picture exists.
struct PresentRecord {
  HostRect dirty;
  int formatCode = 0;
  int pitch = 0;
  int width = 0, height = 0;
  const uint8_t* pixels = nullptr;
};

// Stands in for a real window system. Calls the tests ask about are recorded, and the others do
// nothing or give a fixed answer.
class FakeHost : public IHost {
 public:
  bool CreateMainWindow(const char*, int, int) override { return true; }
  void DestroyMainWindow() override {}
  void ShowMainWindow() override {}
  void BringToFront() override {}
  void SetMenu(const MenuResource*) override {}
  void SetMenuCheck(int, bool) override {}
  void EnableMenuItem(int, bool) override {}
  bool IsMenuItemEnabled(int) const override { return true; }
  void SetMenuItemText(int, const char*) override {}
  int MenuBarHeight() const override { return menuBarHeight; }
  void Present(const PresentFrame& frame) override {
    presents.push_back(PresentRecord{frame.dirty, frame.formatCode, frame.pitch, frame.width,
                                     frame.height, frame.pixels});
  }
  void PumpEvents() override {}
  // The queue is always empty, and the message argument is left untouched.
  bool PeekMessage(Message&, bool) override { return false; }
  void PostMessage(const Message&) override {}
  int MessageBox(const char* text, const char*, unsigned) override {
    boxes.push_back(text);
    // Answers at once, so a test never blocks on a box; the text is kept in boxes.
    return IDOK;
  }
  void AboutBox(const char*, const char*) override {}
  void GetCursorPos(int& x, int& y) const override { x = y = 0; }
  void SetCursorPos(int, int) override {}
  void SetFullScreen(bool on) override {
    fullScreen = on;
    // The history shows a switch there and back, such as true, false, true, which the final state
    // alone would hide.
    fullScreenCalls.push_back(on);
  }
  bool IsFullScreen() const override { return fullScreen; }
  void ShowFullScreenMenuBar(bool shown) override { menuBarCalls.push_back(shown); }
  void GetDesktopSize(int& w, int& h) const override {
    w = desktopWidth;
    h = desktopHeight;
  }
  bool IsHeadless() const override { return true; }
  void CaptureScreen(std::vector<uint32_t>& pixels, int& w, int& h) const override {
    pixels.clear();
    w = h = 0;
  }

  // The sizes are read at each call, so a test can change them after the display has started.
  int menuBarHeight = 20;
  int desktopWidth = 1920, desktopHeight = 1080;
  bool fullScreen = false;
  std::vector<PresentRecord> presents;
  std::vector<bool> fullScreenCalls;
  std::vector<bool> menuBarCalls;
  std::vector<std::string> boxes;
};

// Installs a fake host for the lifetime of the object.
class ScopedHost {
 public:
  // Members are built before this body runs, so the host is complete and the old one already saved
  // when the new one is installed.
  ScopedHost() : previous_(GetHost()) { SetHost(&host); }
  // Runs before the host member is destroyed, so the installed pointer does not outlive it.
  ~ScopedHost() { SetHost(previous_); }
  FakeHost host;

 private:
  IHost* previous_;
};

}  // namespace display_test
