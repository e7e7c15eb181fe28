// The script's sound commands carried out by the game's sound channels, with the channel
// records mirrored into the saved state after every command.
#pragma once
#include <cstdint>

#include "script/script_hooks.h"

class CGameSound;
struct ScriptState;

class CSoundScriptHook : public ISoundHook {
 public:
  explicit CSoundScriptHook(CGameSound& sound) : sound_(sound) {}

  void OnSoundCommand(ScriptEngine& engine, ScriptCommandId id, int channel, const ParsedCommand& command) override;
  // The channels complete their own commands (class volume, fade target).
  void CompleteSoundCommand(ScriptEngine&, ScriptCommandId, int, const ParsedCommand&) override {}

  // The milliseconds of the last "FADES" wait, once (0 when none): the game screen's timed wait.
  uint32_t TakeWait();
  // After a saved game was loaded: the channels take the state's records and play them again.
  void RestoreChannels(const ScriptState& state);

  // The game screen's message skipping (voices recorded, not played).
  int messageSkipping = 0;

 private:
  CGameSound& sound_;
  uint32_t waitMs_ = 0;
};
