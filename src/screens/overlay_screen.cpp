/*
 * Hands control from the game screen to an overlay and back. Each TakeOver needs a later GiveBack,
 * or the game screen's receiver stays disabled and the waiter is not woken.
 */
#include "screens/overlay_screen.h"

COverlayScreen::COverlayScreen(const std::string& className) : CMsgReceiver(className) {
  CTask::name = className + "::EventProc";
}

COverlayScreen::~COverlayScreen() {
  if (deps_.tasks && deps_.tasks->Contains(this)) deps_.tasks->Remove(this);
  if (deps_.receivers) deps_.receivers->Forget(this);
}

void COverlayScreen::TakeOver(CWaitLink& waiter) {
  running_ = true;
  // GiveBack left these flags set, and the same object can be shown again.
  killRequested = 0;
  removePending = 0;
  suspended = 0;
  if (deps_.gameReceiver) deps_.gameReceiver->disabled = 1;
  if (deps_.receivers) deps_.receivers->AddReceiver(this, 0);
  if (deps_.tasks) deps_.tasks->Add(this, kPriorityNormal);
  waiter.WaitFor(completion_);
}

void COverlayScreen::GiveBack() {
  running_ = false;
  killRequested = 1;
  removePending = 1;
  if (deps_.gameReceiver) deps_.gameReceiver->disabled = 0;
  completion_.Signal();
}
