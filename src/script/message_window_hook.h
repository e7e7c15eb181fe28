// The interpreter's message-window hook carried out by a CMessageWindow: text and window
// commands on the engine's state, numeric arguments read through the engine's variables.
#pragma once
#include <functional>

#include "script/script_hooks.h"

class CMessageWindow;
struct ScriptState;

// Reads a numeric argument of a window command.
using WindowCommandEvaluator = std::function<int(const char*)>;

// One text or window command (WinNumber, WinRubi, CR, KW, TW, WinClear, WinImage, and the
// commands that only change the state the window shows) on the current window; numbers are
// read through evaluate, or as plain numbers when it is null.
void RunWindowCommand(CMessageWindow& window, ScriptState& state, ScriptCommandId id, const ParsedCommand& command,
                      const WindowCommandEvaluator& evaluate);

class CMessageWindowHook : public IMessageWindowHook {
 public:
  explicit CMessageWindowHook(CMessageWindow& window) : window_(window) {}
  void AppendText(ScriptEngine& engine, const char* text) override;
  void OnSpeaker(ScriptEngine& engine) override;
  void OnWindowCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand& command) override;

 private:
  CMessageWindow& window_;
};
