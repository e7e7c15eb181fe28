/*
 * Turns a parsed UpDate or Effect command into a request for the transition set. Request fills the
 * part both commands share, the two entry points add the pictures and a wait record, and the set's
 * answer is kept in last_.
 */
#include "effects/transitions/transition_hook.h"

#include <cstdlib>

#include "script/script_engine.h"
#include "script/script_variables.h"

SceneTransitionRequest CTransitionHook::Request(ScriptEngine& engine, const ParsedCommand& command) {
  SceneTransitionRequest r = SceneTransitionRequest::FromCommand(command);
  IScriptVariables* variables = engine.Variables();
  // Without script variables the text is read by atoi, so "12" gives 12 and text without a leading
  // number gives 0.
  r.number = [variables](const char* text) {
    return variables ? variables->Evaluate(text) : std::atoi(text);
  };
  r.screen = wiring_.screen ? wiring_.screen() : nullptr;
  r.cleanScene = wiring_.scenePicture ? wiring_.scenePicture() : nullptr;
  return r;
}

bool CTransitionHook::StartTransition(ScriptEngine& engine, const ParsedCommand& command,
                                      CDirectDrawSurface* oldPicture,
                                      CDirectDrawSurface* newPicture) {
  SceneTransitionRequest r = Request(engine, command);
  r.oldPicture = oldPicture;
  r.newPicture = newPicture;
  const TransitionKind kind = FindTransitionKind(r.kind.c_str());
  // Runs once the pictures are in the request, so the callback can read or replace them before the
  // start.
  if ((kind == TransitionKind::kScroll || kind == TransitionKind::kScroll2) && wiring_.prepareScroll)
    wiring_.prepareScroll(command, r);
  CWaitLink* waiter = wiring_.waiter ? wiring_.waiter() : nullptr;
  last_ = set_.StartScene(r, waiter ? *waiter : fallbackWaiter_);
  return last_ == SceneTransitionResult::kStarted;
}

// With no scene picture wired, newPicture stays null and the set starts nothing.
void CTransitionHook::StartEffect(ScriptEngine& engine, const ParsedCommand& command) {
  SceneTransitionRequest r = Request(engine, command);
  // The effect plays on the scene as the last UpDate left it.
  r.newPicture = r.cleanScene;
  r.cleanScene = nullptr;
  CWaitLink* waiter = wiring_.waiter ? wiring_.waiter() : nullptr;
  last_ = set_.StartEffect(r, waiter ? *waiter : fallbackWaiter_);
}
