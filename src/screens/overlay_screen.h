// What the screens shown over a waiting game screen share (the date card, the schedule
// screen): a task at normal priority with a receiver that takes the input from the game screen
// while it shows, the fade it waits for, and the link that wakes the game screen at its end.
#pragma once
#include <string>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "screens/screen_deps.h"

class COverlayScreen : public CTask, public CMsgReceiver {
 public:
  // className names the receiver and the task ("<className>::EventProc").
  explicit COverlayScreen(const std::string& className);
  ~COverlayScreen() override;
  void SetDeps(const ScreenDeps& deps) { deps_ = deps; }

  bool Running() const { return running_; }
  bool WaitingForFade() const { return fadeWait_.waiting != 0; }
  CWaitLink& Completion() { return completion_; }

 protected:
  // Lists the task and the receiver, takes the input from the game screen and links the waiter
  // to the end.
  void TakeOver(CWaitLink& waiter);
  // Leaves the task list after this frame, gives the input back and wakes the waiter.
  void GiveBack();

  ScreenDeps deps_;
  bool running_ = false;
  CWaitLink fadeWait_;
  CWaitLink completion_;
};
