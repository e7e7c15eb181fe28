/*
 * Keeps receivers in the order they were added and offers them each window message until one
 * answers non-zero. Removal through removePending is deferred: Dispatch skips such a receiver and
 * Purge unlists it afterwards, whereas Forget does so at once. The list holds plain pointers and
 * does not delete them, so a receiver must leave before it is destroyed.
 */
#include "base/msg_receiver.h"

#include <algorithm>

int CMsgReceiverList::AddReceiver(CMsgReceiver* receiver, int pinned) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (receivers_.size() >= kCapacity) return 0;
  if (std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end()) {
    // A receiver already listed keeps its place and its old pinned value.
    receiver->removePending = 0;
    return 1;
  }
  receiver->pinned = pinned;
  receivers_.push_back(receiver);
  return 1;
}

int CMsgReceiverList::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The lock is recursive, so a handler may call back into the list on the same thread.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  int result = 0;
  // Index walk: a receiver may add others while it handles the message.
  for (size_t i = 0; i < receivers_.size(); ++i) {
    CMsgReceiver* r = receivers_[i];
    if (r->removePending || r->disabled) continue;
    result = r->WndProc(window, message, wParam, lParam);
    if (result != 0) break;
  }
  // Reached after an early break too, so pending removals are not held up by a consumed message.
  Purge();
  return result;
}

// Both ends of the group range are included; pinned receivers keep their state.
void CMsgReceiverList::SetDisabledByGroup(unsigned low, unsigned high, int value) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (CMsgReceiver* r : receivers_)
    if (low <= r->group && r->group <= high && !r->pinned) r->disabled = value;
}

void CMsgReceiverList::Forget(CMsgReceiver* receiver) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), receiver), receivers_.end());
}

bool CMsgReceiverList::Contains(const CMsgReceiver* receiver) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end();
}

// Resets the flags on the way out, so the receiver can be added again later; a pinned one keeps
// its disabled value. Dispatch calls this with the lock held.
void CMsgReceiverList::Purge() {
  auto keep = std::remove_if(receivers_.begin(), receivers_.end(), [](CMsgReceiver* r) {
    if (!r->removePending) return false;
    r->removePending = 0;
    if (!r->pinned) r->disabled = 0;
    return true;
  });
  receivers_.erase(keep, receivers_.end());
}
