// A window as the objects that take input see it: its handle, and the receiver list through
// which every message to the window reaches them.
#pragma once
#include "base/msg_receiver.h"

class IReceiverWindow {
 public:
  virtual ~IReceiverWindow() = default;
  // Null while the window does not exist.
  virtual HWND Handle() = 0;
  virtual CMsgReceiverList& Receivers() = 0;
};
