// The script engine's transition hook: UpDate and Effect start the application's transition
// objects, with the game screen's wait record linked so that the story waits for the end.
#pragma once
#include <functional>

#include "effects/transitions/transition_set.h"
#include "script/script_hooks.h"

class CTransitionHook : public ITransitionHook {
 public:
  // What the hook reads from the application at each start (any may be left unset).
  struct Wiring {
    std::function<CDirectDrawSurface*()> screen;        // the back buffer
    std::function<CWaitLink*()> waiter;                 // the game screen's wait record
    std::function<CDirectDrawSurface*()> scenePicture;  // the clean scene picture
    // Scroll, Scroll2: the whole background unscrolled and the character slot's picture
    // (argument 6). Unset: the new picture is panned and no character is held.
    std::function<void(const ParsedCommand&, SceneTransitionRequest&)> prepareScroll;
  };

  CTransitionHook(CTransitionSet& set, Wiring wiring) : set_(set), wiring_(std::move(wiring)) {}

  bool StartTransition(ScriptEngine& engine, const ParsedCommand& command,
                       CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture) override;
  void StartEffect(ScriptEngine& engine, const ParsedCommand& command) override;

  // The result of the last start; kRefused means the InstantChange definition was wrong (the
  // executor's own result is then 0).
  SceneTransitionResult LastResult() const { return last_; }

 private:
  SceneTransitionRequest Request(ScriptEngine& engine, const ParsedCommand& command);

  CTransitionSet& set_;
  Wiring wiring_;
  CWaitLink fallbackWaiter_;
  SceneTransitionResult last_ = SceneTransitionResult::kShownAtOnce;
};
