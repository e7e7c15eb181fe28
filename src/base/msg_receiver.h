// Objects that take window messages. The main window passes each message to the receivers of its
// list in order until one answers non-zero.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "platform/messages.h"

class CMsgReceiver {
 public:
  CMsgReceiver() = default;
  explicit CMsgReceiver(std::string receiverName) : name(std::move(receiverName)) {}
  virtual ~CMsgReceiver() = default;
  // 0 = not consumed; any other value ends the dispatch and is its result.
  virtual int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)window, (void)message, (void)wParam, (void)lParam;
    return 0;
  }

  std::string name = "Default Name";
  int removePending = 0;
  int disabled = 0;
  int pinned = 0;
  unsigned group = 0x80000000u;
};

class CMsgReceiverList {
 public:
  static constexpr size_t kCapacity = 256;

  // 0 when the list is full; 1 otherwise. A listed receiver only has its removal cancelled.
  int AddReceiver(CMsgReceiver* receiver, int pinned);
  // The first non-zero WndProc result, or 0 when nobody consumed the message.
  int Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void SetDisabledByGroup(unsigned low, unsigned high, int value);
  // Removes a receiver at once (used when an object is destroyed while listed).
  void Forget(CMsgReceiver* receiver);

  bool Contains(const CMsgReceiver* receiver) const;
  size_t Count() const { return receivers_.size(); }

 private:
  void Purge();

  std::vector<CMsgReceiver*> receivers_;
  mutable std::recursive_mutex lock_;
};
