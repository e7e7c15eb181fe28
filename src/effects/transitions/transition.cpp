/*
 * Drives one run of a transition from start to end. Begin resets the run state and enters the
 * object in the receiver and task lists; after that each Frame call draws one step, until DrawStep
 * reports the last one or a skip request left by WndProc is found. Both ways out lead through End,
 * which draws the final picture, releases the waiter and marks the object idle and due for
 * removal.
 */
#include "effects/transitions/transition.h"

#include "graphics/surface.h"
#include "platform/clock.h"
#include "platform/host.h"

void TransitionEnv::ShowError(const char* text) const {
  if (showError) {
    showError(text);
    return;
  }
  if (IHost* host = GetHost()) host->MessageBox(text, "ERROR", MB_OK);
}

bool TransitionEnv::LoadMask(const char* name, CGrayMap& into) const {
  if (loadMask) return loadMask(name, into);
  return into.LoadPicture(name, pictures) == 0;
}

bool TransitionEnv::LoadPicture(const char* name, int format, CDirectDrawSurface& into) const {
  if (loadPicture) return loadPicture(name, format, into);
  return into.LoadInFormat(name, pictures, format) == 0;
}

CTransition::CTransition(const char* className, const TransitionEnv* env)
    : CMsgReceiver(className), env_(env) {
  CTask::name = std::string(className) + "::EventProc";
  SetProc<&CTransition::Frame>(0);
}

CTransition::~CTransition() {
  // The application destroys its transitions at shut-down; one that is still listed must not
  // leave dangling pointers behind.
  if (env_ && env_->tasks && env_->tasks->Contains(this)) env_->tasks->Remove(this);
  if (env_ && env_->receivers) env_->receivers->Forget(this);
}

void CTransition::Begin(CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
                        CDirectDrawSurface* after, uint32_t durationMs) {
  screen = screenSurface;
  oldPicture = before;
  newPicture = after;
  duration = durationMs == 0 ? 1 : durationMs;
  startTime = TimeGetTime();
  idle = 0;
  wake = 0;
  skipRequested = 0;
  skipped = 0;
  rightSkipped = 0;
  rightSkipEnabled = 0;
  // A restart in the frame in which the previous run ended must not be swept away.
  killRequested = 0;
  removePending = 0;
  if (env_ && env_->receivers) env_->receivers->AddReceiver(this, 0);
  if (env_ && env_->tasks) env_->tasks->Add(this, kPriorityNormal);
}

void CTransition::LinkWaiter(CWaitLink& waiter) {
  waiter.WaitFor(completionLink);
  if (idle) completionLink.Signal();
}

// Only records the skip; the next Frame call consumes the request and ends the run, so DrawEnd is
// not called from here. skipAllowed must be exactly 1, and the right button also needs both its
// flags.
int CTransition::WndProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (idle != 0 || skipAllowed != 1) return 0;
  bool skip = message == WM_LBUTTONUP || (message == WM_KEYUP && wParam == VK_RETURN);
  if (!skip && acceptsRightSkip_ && message == WM_RBUTTONUP && rightSkipEnabled == 1) {
    skip = true;
    rightSkipped = 1;
  }
  if (skip) {
    skipRequested = 1;
    OnSkipAccepted();
  }
  return 0;
}

int CTransition::Frame() {
  if (wake) {
    idle = 0;
    wake = 0;
  }
  if (idle) return 0;
  if (skipRequested) {
    skipRequested = 0;
    skipped = 1;
    End();
    return 0;
  }
  if (DrawStep(TimeGetTime())) End();
  return 0;
}

// The order matters: the final picture is drawn before the waiter is released, and onEnd comes
// last, with idle already set. A callback that asks IsRunning gets false, and one that restarts
// this object does not have its fresh flags overwritten.
void CTransition::End() {
  DrawEnd();
  if (notify == 1) completionLink.Signal();
  killRequested = 1;
  removePending = 1;
  idle = 1;
  if (env_ && env_->onEnd) env_->onEnd();
}
