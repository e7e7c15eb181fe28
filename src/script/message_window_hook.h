// The interpreter's message-window hook carried out by a CMessageWindow: text and window
// commands on the engine's state, numeric arguments read through the engine's variables.
#pragma once
#include "script/script_hooks.h"

class CMessageWindow;

class CMessageWindowHook : public IMessageWindowHook {
 public:
  explicit CMessageWindowHook(CMessageWindow& window) : window_(window) {}
  void AppendText(ScriptEngine& engine, const char* text) override;
  void OnSpeaker(ScriptEngine& engine) override;
  void OnWindowCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand& command) override;

 private:
  CMessageWindow& window_;
};
