// The screens' timed wait: a task that ends a given number of milliseconds after its start and
// wakes whoever waits for it. Like a transition, a left-button release or Enter ends it early
// when the starter allows it, and it reports that it was ended that way.
#pragma once
#include <cstdint>

#include "base/msg_receiver.h"
#include "base/task.h"

class CTimedWait : public CTask, public CMsgReceiver {
 public:
  CTimedWait();
  ~CTimedWait() override;
  void Bind(CTaskManager* tasks, CMsgReceiverList* receivers) { tasks_ = tasks, receivers_ = receivers; }

  // Starts (or restarts) the wait; the skip is not allowed until SetSkippable(1).
  void Start(uint32_t ms);
  void SetSkippable(int flag) { skipAllowed = flag; }
  // The waiter's record is linked; a wait that is not running releases it at once.
  void LinkWaiter(CWaitLink& waiter);
  bool IsRunning() const { return running_; }

  int Frame();
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  CWaitLink completionLink;
  uint32_t startTime = 0;
  uint32_t duration = 0;
  int skipAllowed = 0;
  int skipRequested = 0;
  // 1 when the last run was ended by the player (cleared by the next start).
  int skipped = 0;

 private:
  void End();

  CTaskManager* tasks_ = nullptr;
  CMsgReceiverList* receivers_ = nullptr;
  bool running_ = false;
};
