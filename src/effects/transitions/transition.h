// The common machinery of every scene transition: a task that draws one intermediate picture
// per frame into the screen surface, a message receiver that lets a click or Enter jump to the
// end, and the wait record through which the starter learns that it has ended.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "effects/transitions/step_timing.h"

class CArchive;
class CDirectDrawSurface;
class CGrayMap;

// What the sequence transition changes in the scene besides the screen.
class ITransitionScene {
 public:
  virtual ~ITransitionScene() = default;
  // The picture is shown as a background: record it for the gallery.
  virtual void MarkPictureSeen(const char* name) = 0;
  // The background layer of the pending and the shown layer set becomes this picture.
  virtual void SetBackgroundPicture(const char* name) = 0;
};

// Everything a transition needs from the application, shared by all objects of one set.
struct TransitionEnv {
  CTaskManager* tasks = nullptr;
  CMsgReceiverList* receivers = nullptr;  // the main window's list; may be null
  CArchive* pictures = nullptr;           // pattern and sequence pictures (null: from disk)
  ITransitionScene* scene = nullptr;
  // Called whenever a started transition has ended (the application lowers its scene-update
  // flag here).
  std::function<void()> onEnd;
  // Error boxes (caption "ERROR"); unset: the host's message box.
  std::function<void(const char* text)> showError;
  // Picture loading with the alpha plane, in the given format; unset: from `pictures`.
  std::function<bool(const char* name, int format, CDirectDrawSurface& into)> loadPicture;

  // Grey mask pictures (only the blue channel counts); unset: from `pictures`.
  std::function<bool(const char* name, CGrayMap& into)> loadMask;

  void ShowError(const char* text) const;
  bool LoadMask(const char* name, CGrayMap& into) const;
  bool LoadPicture(const char* name, int format, CDirectDrawSurface& into) const;
};

class CTransition : public CTask, public CMsgReceiver {
 public:
  // className names the task ("<class>::EventProc") and the receiver.
  CTransition(const char* className, const TransitionEnv* env);
  ~CTransition() override;

  void SetSkippable(int flag) { skipAllowed = flag; }
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Links the starter's wait record to this transition (the starter waits until it ends).
  // When nothing is running the record is released at once, so a start that changed nothing
  // never holds its caller.
  void LinkWaiter(CWaitLink& waiter);

  bool IsRunning() const { return idle == 0; }
  // Ends a running transition now, as a skip would in the next frame.
  void Finish() { if (!idle) End(); }

  CDirectDrawSurface* screen = nullptr;
  CDirectDrawSurface* oldPicture = nullptr;
  CDirectDrawSurface* newPicture = nullptr;
  uint32_t startTime = 0;
  uint32_t duration = 1;
  int stepTime = 1;
  int stepIncrement = 1;
  int notify = 1;
  CWaitLink completionLink;
  uint8_t idle = 1;
  uint8_t wake = 0;
  int skipRequested = 0;
  int skipAllowed = 0;
  // 1 when the last run was ended by a skip (cleared by the next start); screens that react to
  // the player's skip read it.
  int skipped = 0;
  // Only for the kinds whose owners allow a right-button skip (cross-fade and the scrolls).
  int rightSkipEnabled = 0;
  int rightSkipped = 0;

 protected:
  // The common part of every start: fields, receiver list, task list.
  void Begin(CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
             CDirectDrawSurface* after, uint32_t durationMs);
  void SetTiming(const StepTiming& timing) {
    stepTime = timing.stepTime;
    stepIncrement = timing.stepIncrement;
  }
  StepTiming Timing() const { return StepTiming{stepTime, stepIncrement}; }
  int64_t StepsAt(uint32_t now) const { return Timing().Steps(startTime, now); }

  // One frame of the running transition; true when its last step has been drawn.
  virtual bool DrawStep(uint32_t now) = 0;
  // Draws the final picture and releases the work buffers.
  virtual void DrawEnd() = 0;
  // A skip was accepted by WndProc (some kinds draw their end picture at once).
  virtual void OnSkipAccepted() {}

  // Whether a right-button release may skip this kind at all.
  bool acceptsRightSkip_ = false;
  const TransitionEnv* env_;

 private:
  int Frame();
  void End();
};
