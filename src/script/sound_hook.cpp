/*
 * Passes parsed sound commands to the game's sound object and brings the results back.
 * OnSoundCommand builds a context, calls the method that matches the command, then keeps the
 * context's wait time and copies the channel records into the script state. RestoreChannels copies
 * the records the other way, and must do so before it asks the sound object to restore its
 * channels.
 */
#include "script/sound_hook.h"

#include "audio/game_sound.h"
#include "script/script_engine.h"
#include "state/script_variables.h"

namespace {

int EvaluateWith(const char* text, void* user) {
  // The user pointer must be the engine that OnSoundCommand put into the context.
  auto* engine = static_cast<ScriptEngine*>(user);
  IScriptVariables* variables = engine->Variables();
  return variables ? variables->Evaluate(text) : 0;
}

}  // namespace

void CSoundScriptHook::OnSoundCommand(ScriptEngine& engine, ScriptCommandId id, int, const ParsedCommand& command) {
  const char* args[ParsedCommand::kMaxArguments];
  for (int i = 0; i < ParsedCommand::kMaxArguments; ++i) args[i] = command.arguments[i];
  SoundCommandContext context;
  context.messageSkipping = messageSkipping;
  context.pageVoices = engine.state.windows.CurrentPage().voices;
  if (engine.Variables()) {
    context.evaluateNumber = &EvaluateWith;
    context.user = &engine;
  }
  switch (id) {
    case ScriptCommandId::kSndLoad: sound_.SndLoad(args, command.argumentCount, &context); break;
    case ScriptCommandId::kSndPlay: sound_.SndPlay(args, command.argumentCount, &context); break;
    case ScriptCommandId::kSndStop: sound_.SndStop(args, command.argumentCount, &context); break;
    // Other commands leave the pending wait and the mirrored records untouched.
    default: return;
  }
  waitMs_ = context.waitMs;
  for (int i = 0; i < CGameSound::kScriptChannels && i < ScriptState::kChannels; ++i)
    engine.state.channels[i] = sound_.records[i];
}

uint32_t CSoundScriptHook::TakeWait() {
  const uint32_t ms = waitMs_;
  waitMs_ = 0;
  return ms;
}

void CSoundScriptHook::RestoreChannels(const ScriptState& state) {
  for (int i = 0; i < CGameSound::kScriptChannels && i < ScriptState::kChannels; ++i)
    sound_.records[i] = state.channels[i];
  sound_.RestoreChannels();
}
