#include "script/message_window_hook.h"

#include "script/script_engine.h"
#include "state/script_variables.h"
#include "text/message_window.h"

void CMessageWindowHook::AppendText(ScriptEngine& engine, const char* text) { window_.Append(engine.state, text); }

void CMessageWindowHook::OnSpeaker(ScriptEngine& engine) {
  (void)engine;
  window_.redraw = 1;
}

void CMessageWindowHook::OnWindowCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand& command) {
  IScriptVariables* variables = engine.Variables();
  CMessageWindow::Evaluator evaluate;
  if (variables) evaluate = [variables](const char* t) { return variables->Evaluate(t); };
  window_.Command(engine.state, id, command, evaluate);
}
