// What a host offers the engine: the main window with its menu, presenting a frame, the event
// queue, message boxes, the cursor position and full screen. The real host is Qt (platform/qt);
// the test host is headless (platform/headless). The engine reaches the current host through
// GetHost(); exactly one is installed for the whole run.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/messages.h"

struct MenuResource;
class InputScriptDriver;

// A rectangle with exclusive right and bottom edges, in pixels.
struct HostRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

// One frame for the screen: the back buffer's pixels in its format code (0 = 24-bit BGR DIB,
// 555, 565, 888 = 24-bit BGR, 8888 = 32-bit BGRX), rows top-down, and the part that changed.
struct PresentFrame {
  const uint8_t* pixels = nullptr;
  int formatCode = 8888;
  int pitch = 0;
  int width = 0;
  int height = 0;
  HostRect dirty;
};

// A dialog open beside the main window while the frame loop runs: the game goes on and takes
// its input, and the host's event pump calls the dialog's logic. Destroying it closes the window;
// the logic must outlive it.
class IModelessDialog {
 public:
  virtual ~IModelessDialog() = default;
  // Its logic has called EndDialog (the player closed it).
  virtual bool Ended() const = 0;
  // Raises it and gives it the keyboard.
  virtual void BringToFront() = 0;
};

class IHost {
 public:
  virtual ~IHost() = default;

  // The main window: title is cp932. Returns false when no window can be made.
  virtual bool CreateMainWindow(const char* title, int clientWidth, int clientHeight) = 0;
  virtual void DestroyMainWindow() = 0;
  virtual void ShowMainWindow() = 0;
  virtual void BringToFront() = 0;
  // Installs the menu bar (nullptr removes it).
  virtual void SetMenu(const MenuResource* menu) = 0;
  virtual void SetMenuCheck(int commandId, bool checked) = 0;
  virtual void EnableMenuItem(int commandId, bool enabled) = 0;
  virtual bool IsMenuItemEnabled(int commandId) const = 0;
  // A new text (cp932) for a menu item.
  virtual void SetMenuItemText(int commandId, const char* text) = 0;
  virtual int MenuBarHeight() const = 0;

  // Shows the changed part of a frame.
  virtual void Present(const PresentFrame& frame) = 0;

  // Lets the native toolkit run briefly: native events become queued Messages.
  virtual void PumpEvents() = 0;
  // Takes the next queued message; false when none is waiting.
  virtual bool PeekMessage(Message& out, bool remove) = 0;
  virtual void PostMessage(const Message& message) = 0;

  // A modal message box; caption and text are cp932. Returns IDOK, IDCANCEL, IDYES or IDNO.
  virtual int MessageBox(const char* text, const char* caption, unsigned type) = 0;
  // The About box: title, version line (cp932).
  virtual void AboutBox(const char* title, const char* versionLine) = 0;
  // Builds the dialog's controls, lets the logic run it and returns the result given to
  // EndDialog. Modal: the frame loop waits until it returns. A host without dialogs returns
  // IDCANCEL at once.
  virtual int RunModalDialog(const DialogTemplate& dialog, IDialogLogic& logic);
  // Builds the dialog's controls, lets the logic initialise them and shows the dialog beside the
  // main window, which keeps the keyboard. nullptr from a host without such windows.
  virtual std::unique_ptr<IModelessDialog> OpenModelessDialog(const DialogTemplate& dialog, IDialogLogic& logic);
  // The modeless dialog opened last while it is open, as the player's side of its controls (the
  // input script's dlg- commands between the game's input act on it); else nullptr.
  IDialogInput* ModelessInput() const { return modelessInput_; }

  // The main window's outer rectangle in desktop pixels (the headless host: the client area
  // at the desktop's corner).
  virtual HostRect MainWindowFrame() const { return HostRect{0, 0, 800, 600}; }

  // The pointer in client coordinates of the 800 x 600 picture.
  virtual void GetCursorPos(int& x, int& y) const = 0;
  virtual void SetCursorPos(int x, int y) = 0;

  // Borderless full screen with the picture scaled; the display mode is never changed.
  virtual void SetFullScreen(bool on) = 0;
  virtual bool IsFullScreen() const = 0;
  // Full screen only: show or hide the menu bar above the picture.
  virtual void ShowFullScreenMenuBar(bool shown) = 0;
  // The desktop's size in pixels.
  virtual void GetDesktopSize(int& width, int& height) const = 0;

  // True in the headless host (no window, virtual clock).
  virtual bool IsHeadless() const = 0;

  // The picture on the screen now, as 0xFFRRGGBB pixels.
  virtual void CaptureScreen(std::vector<uint32_t>& pixels, int& width, int& height) const = 0;
  // An input script that drives this host: it runs once per PumpEvents and answers the message
  // boxes instead of the player. Not owned; nullptr detaches.
  void SetInputDriver(InputScriptDriver* driver) { inputDriver_ = driver; }
  InputScriptDriver* InputDriver() const { return inputDriver_; }

 protected:
  // For the hosts' modeless dialogs: the one that opens becomes the latest; when the latest
  // closes, there is none.
  void ModelessOpened(IDialogInput* input) { modelessInput_ = input; }
  void ModelessClosed(IDialogInput* input) {
    if (modelessInput_ == input) modelessInput_ = nullptr;
  }

 private:
  InputScriptDriver* inputDriver_ = nullptr;
  IDialogInput* modelessInput_ = nullptr;
};

IHost* GetHost();
void SetHost(IHost* host);
