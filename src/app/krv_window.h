// The main window: the host's window plus the receiver list through which every window message
// reaches the objects that take input.
#pragma once
#include "base/msg_receiver.h"
#include "base/receiver_window.h"

struct MenuResource;

class CKRVWindow : public CMsgReceiver, public IReceiverWindow {
 public:
  CKRVWindow() : CMsgReceiver("CKRVWindow") {}

  // 1 when the host made the window, else 0.
  int Create(const char* title);
  void Destroy();
  void Show(int code);
  void SetClientSize(int width, int height);
  void Centre();
  // Installs a menu and returns the previous one.
  const MenuResource* SetMenu(const MenuResource* menu);
  const MenuResource* Menu() const { return menu_; }
  void SetSwallowedMessage(UINT message) { swallowedMessage_ = message; }
  void SetAnswerZero(bool on) { answerZero_ = on; }

  // The window handle is the window object itself while the window exists.
  HWND Handle() override { return created_ ? static_cast<HWND>(this) : nullptr; }
  bool Exists() const { return created_; }
  CMsgReceiverList& Receivers() override { return receivers_; }

  // The window procedure: one message through the receiver list.
  int WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  CMsgReceiverList receivers_;
  const MenuResource* menu_ = nullptr;
  UINT swallowedMessage_ = 0;
  bool answerZero_ = false;
  bool created_ = false;
  int clientWidth_ = 0, clientHeight_ = 0;
};
