// The seams between the interpreter and the subsystems that carry out its commands: sound,
// transitions and screen effects, weather, and the image slots the message windows use.
#pragma once
#include "effects/transitions/transition.h"
#include "script/script_hooks.h"
#include "text/message_window.h"

class CGameApp;

class CScriptBindings : public ISoundHook,
                        public ITransitionHook,
                        public IWeatherHook,
                        public IImageSlots,
                        public ITransitionScene,
                        public IDateHook,
                        public IScheduleHook {
 public:
  explicit CScriptBindings(CGameApp& app) : app_(app) {}

  // ISoundHook
  void OnSoundCommand(ScriptEngine& engine, ScriptCommandId id, int channel, const ParsedCommand& command) override;
  void CompleteSoundCommand(ScriptEngine& engine, ScriptCommandId id, int channel,
                            const ParsedCommand& command) override;
  // ITransitionHook
  bool StartTransition(ScriptEngine& engine, const ParsedCommand& command, CDirectDrawSurface* oldPicture,
                       CDirectDrawSurface* newPicture) override;
  void StartEffect(ScriptEngine& engine, const ParsedCommand& command) override;
  // IWeatherHook
  void OnWeatherCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand& command) override;
  // IImageSlots
  int ColourSlot(int width, int height, int r, int g, int b) override;
  int LoadImageSlot(const char* name) override;
  void ReleaseSlot(int slot) override;
  CDirectDrawSurface* SlotSurface(int slot) override;
  // ITransitionScene
  void MarkPictureSeen(const char* name) override;
  void SetBackgroundPicture(const char* name) override;
  // IDateHook: the date card of "日付"; IScheduleHook: the schedule screen.
  void ShowDate(ScriptEngine& engine, const ParsedCommand& command) override;
  void PlayStart(ScriptEngine& engine) override;
  void PlayEnd(ScriptEngine& engine) override;

 private:
  CGameApp& app_;
};
