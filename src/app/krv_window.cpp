/*
 * Wraps the host's window and feeds its messages to the receiver list. Create registers the window
 * as a receiver of its own messages, and Destroy sends WM_DESTROY through the same list.
 */
#include "app/krv_window.h"

#include "platform/host.h"

int CKRVWindow::Create(const char* title) {
  IHost* host = GetHost();
  if (!host || !host->CreateMainWindow(title, 400, 400)) return 0;
  created_ = true;
  receivers_.AddReceiver(this, 1);
  return 1;
}

void CKRVWindow::Destroy() {
  if (!created_) return;
  // The receivers hear of the end while created_ is still set, because Handle() returns null
  // afterwards.
  WindowProc(WM_DESTROY, 0, 0);
  created_ = false;
  if (IHost* host = GetHost()) host->DestroyMainWindow();
}

void CKRVWindow::Show(int) {
  if (IHost* host = GetHost()) host->ShowMainWindow();
}

void CKRVWindow::SetClientSize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
}

// The host keeps its window centred on the desktop when it first shows it.
void CKRVWindow::Centre() {}

const MenuResource* CKRVWindow::SetMenu(const MenuResource* menu) {
  const MenuResource* previous = menu_;
  menu_ = menu;
  if (IHost* host = GetHost()) host->SetMenu(menu);
  SetClientSize(clientWidth_, clientHeight_);
  return previous;
}

int CKRVWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Zero stands for no swallowed message, so a message numbered 0 still reaches the receivers.
  if (swallowedMessage_ != 0 && message == swallowedMessage_) return 0;
  int result = receivers_.Dispatch(Handle(), message, wParam, lParam);
  return answerZero_ ? 0 : result;
}
