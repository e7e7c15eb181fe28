/*
 * Runs a timer as a task: Start registers it for frames and messages, Frame compares the clock,
 * and End signals the waiter and asks for the task's removal. WndProc only notes a skip, which the
 * next Frame carries out.
 */
#include "screens/timed_wait.h"

#include "platform/clock.h"
#include "platform/messages.h"

CTimedWait::CTimedWait() : CMsgReceiver("CTimedWait") {
  CTask::name = "CTimedWait::EventProc";
  SetProc<&CTimedWait::Frame>(0);
}

CTimedWait::~CTimedWait() {
  if (tasks_ && tasks_->Contains(this)) tasks_->Remove(this);
  if (receivers_) receivers_->Forget(this);
}

void CTimedWait::Start(uint32_t ms) {
  startTime = TimeGetTime();
  duration = ms;
  skipAllowed = 0;
  skipRequested = 0;
  skipped = 0;
  running_ = true;
  killRequested = 0;
  removePending = 0;
  if (receivers_) receivers_->AddReceiver(this, 0);
  if (tasks_) tasks_->Add(this, kPriorityNormal);
}

void CTimedWait::LinkWaiter(CWaitLink& waiter) {
  // Linking comes first so that the signal for an idle wait reaches this waiter.
  waiter.WaitFor(completionLink);
  if (!running_) completionLink.Signal();
}

int CTimedWait::Frame() {
  if (!running_) return 0;
  if (skipRequested) {
    skipRequested = 0;
    skipped = 1;
    End();
    return 0;
  }
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it is 32 ms.
  if (TimeGetTime() - startTime >= duration) End();
  return 0;
}

void CTimedWait::End() {
  running_ = false;
  completionLink.Signal();
  killRequested = 1;
  removePending = 1;
}

int CTimedWait::WndProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (!running_ || !skipAllowed) return 0;
  if (message == WM_LBUTTONUP || (message == WM_KEYUP && wParam == VK_RETURN)) skipRequested = 1;
  return 0;
}
