// The seams through which the interpreter hands commands to the subsystems that carry out
// their effects. Each owner implements its interface and installs it on the ScriptEngine;
// a hook that is not installed leaves the command recognised (same result code) without
// effect. The engine has already checked the arguments it needs and updated the saved state
// it keeps (window settings, choice records, weather settings, flags) when a hook is called;
// hooks do the drawing, sound and screens.
#pragma once
#include <cstdint>

#include "script/parsed_command.h"
#include "script/script_commands.h"

class ScriptEngine;
class CDirectDrawSurface;

// Message windows: text statements, speakers and the window commands (WinFrame, WinClear,
// WinPos, WinFontColor, /WinFontColor, WinFontSize, WinCurrent, WinNumber, WinRubi,
// WinSetPry, WinDisplay, WinImage, CR, KW, TW). At KW the engine has looked the read flag up
// already (ScriptEngine::alreadyRead).
class IMessageWindowHook {
 public:
  virtual ~IMessageWindowHook() = default;
  // A text statement for the current window's page.
  virtual void AppendText(ScriptEngine& engine, const char* text) = 0;
  // A speaker statement set the current page's speaker name and index.
  virtual void OnSpeaker(ScriptEngine& engine) = 0;
  virtual void OnWindowCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand& command) = 0;
};

// Choices: SltMaskSet (the engine stored the name), SltRun and SltMaskRun.
class IChoiceHook {
 public:
  virtual ~IChoiceHook() = default;
  virtual void OnChoiceCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand& command) = 0;
};

// Transitions of UpDate and the screen effects of Effect.
class ITransitionHook {
 public:
  virtual ~ITransitionHook() = default;
  // Starts the transition named by argument 0 from the old to the new picture; true when one
  // was started (the game screen then waits for it and the transition lowers the
  // scene-update flag when it ends). False shows the new picture at once.
  virtual bool StartTransition(ScriptEngine& engine, const ParsedCommand& command,
                               CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture) = 0;
  virtual void StartEffect(ScriptEngine& engine, const ParsedCommand& command) = 0;
};

// SndLoad, SndPlay, SndStop on script channel 0–7 (the engine checked the channel name), and
// the completion after the run (class volume, FADES wait).
class ISoundHook {
 public:
  virtual ~ISoundHook() = default;
  virtual void OnSoundCommand(ScriptEngine& engine, ScriptCommandId id, int channel, const ParsedCommand& command) = 0;
  virtual void CompleteSoundCommand(ScriptEngine& engine, ScriptCommandId id, int channel,
                                    const ParsedCommand& command) = 0;
};

// Rain, Snow, Leaf, their counts and speed, camera, wind and the weather mask. The engine has
// recorded the settings in the state.
class IWeatherHook {
 public:
  virtual ~IWeatherHook() = default;
  virtual void OnWeatherCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand& command) = 0;
};

class IMovieHook {
 public:
  virtual ~IMovieHook() = default;
  virtual void PlayMovie(ScriptEngine& engine, const char* file) = 0;
};

class IDateHook {
 public:
  virtual ~IDateHook() = default;
  virtual void ShowDate(ScriptEngine& engine, const ParsedCommand& command) = 0;
};

class IScheduleHook {
 public:
  virtual ~IScheduleHook() = default;
  virtual void PlayStart(ScriptEngine& engine) = 0;
  virtual void PlayEnd(ScriptEngine& engine) = 0;
};

// The game screen: system buttons, the forced return to the title and the end of the story.
class IGameScreenHook {
 public:
  virtual ~IGameScreenHook() = default;
  virtual void OnSystemIcon(ScriptEngine& engine, bool on) = 0;
  virtual void OnTitleReturn(ScriptEngine& engine) = 0;
  virtual void OnStoryEnd(ScriptEngine& engine) = 0;
};

// The debug observer: told of every statement with its result, and of every jump.
class IScriptObserver {
 public:
  virtual ~IScriptObserver() = default;
  virtual void OnStatement(ScriptEngine& engine, int index, const char* statement, int result) = 0;
  virtual void OnJump(ScriptEngine& engine) = 0;
};

struct ScriptHooks {
  IMessageWindowHook* messageWindow = nullptr;
  IChoiceHook* choices = nullptr;
  ITransitionHook* transitions = nullptr;
  ISoundHook* sound = nullptr;
  IWeatherHook* weather = nullptr;
  IMovieHook* movies = nullptr;
  IDateHook* date = nullptr;
  IScheduleHook* schedule = nullptr;
  IGameScreenHook* gameScreen = nullptr;
  IScriptObserver* observer = nullptr;
};

// The scene executor (layers, UpDate, SatouEffect, Reversal) is the engine's own; it is
// reached through this interface so that the interpreter can run without pictures.
class ISceneExecutor {
 public:
  virtual ~ISceneExecutor() = default;
  virtual void ExecuteSceneCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand& command) = 0;
};
