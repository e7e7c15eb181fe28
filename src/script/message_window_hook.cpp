/*
 * Turns the interpreter's text and window commands into calls on one message window, passing the
 * engine's state along. The hook wraps the engine's variables in an evaluator and hands it to
 * RunWindowCommand, which picks the window call by command id.
 */
#include "script/message_window_hook.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "script/script_engine.h"
#include "state/script_state.h"
#include "state/script_variables.h"
#include "text/message_window.h"

namespace {

// Reads leading decimal digits only: "12ab" gives 12, and text without a number gives 0.
int PlainNumber(const char* text) { return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0; }

}  // namespace

void RunWindowCommand(CMessageWindow& window, ScriptState& state, ScriptCommandId id, const ParsedCommand& c,
                      const WindowCommandEvaluator& evaluate) {
  using Id = ScriptCommandId;
  auto number = [&](const char* t) { return evaluate ? evaluate(t) : PlainNumber(t); };
  switch (id) {
    case Id::kWinNumber:
      window.AppendNumber(state, static_cast<uint32_t>(number(c.Arg(0))), EqualsNoCase(c.Arg(1), "Full"),
                          EqualsNoCase(c.Arg(2), "Comma"));
      break;
    case Id::kWinRubi:
      window.AppendRuby(state, c.Arg(0), c.Arg(1));
      break;
    case Id::kCR:
      window.NewLine(state);
      break;
    case Id::kKW:
      window.ClickWait(state);
      break;
    case Id::kTW:
      // An empty argument gives -1, which stays distinct from a wait of 0: "500" gives 500, while
      // "-5" is raised to 0.
      window.textWaitMs = c.Arg(0)[0] ? std::max(0, number(c.Arg(0))) : -1;
      break;
    case Id::kWinClear:
      window.Clear(state);
      break;
    case Id::kWinImage:
      window.ShowImage(state, c.Arg(0));
      break;
    case Id::kWinFrame:
    case Id::kWinPos:
    case Id::kWinSetPry:
    case Id::kWinCurrent:
      // Nothing is applied to the window here; it is only marked to be drawn again.
      window.redraw = 1;
      break;
    default:
      break;  // colours, sizes and the display flag live in the state already
  }
}

void CMessageWindowHook::AppendText(ScriptEngine& engine, const char* text) { window_.Append(engine.state, text); }

void CMessageWindowHook::OnSpeaker(ScriptEngine& engine) {
  (void)engine;
  window_.redraw = 1;
}

void CMessageWindowHook::OnWindowCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand& command) {
  IScriptVariables* variables = engine.Variables();
  WindowCommandEvaluator evaluate;
  // Without variables the evaluator stays empty, and RunWindowCommand falls back to PlainNumber.
  if (variables) evaluate = [variables](const char* t) { return variables->Evaluate(t); };
  RunWindowCommand(window_, engine.state, id, command, evaluate);
}
