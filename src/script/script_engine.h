// The interpreter: loads a script, runs it statement by statement until a statement needs
// time, carries out flow control, flags and the commands it owns itself, and hands every
// other command to the hook of its owner. One engine runs the story for the whole process.
#pragma once
#include <string>
#include <vector>

#include "script/parsed_command.h"
#include "script/script_commands.h"
#include "script/script_hooks.h"
#include "script/script_program.h"
#include "state/script_state.h"

class CReadFlags;
class IScriptFiles;
class IScriptVariables;
struct SystemData;

class ScriptEngine {
 public:
  // A run of more statements than this without a stopping command returns (result 1) so that
  // the frame loop stays alive; the next run goes on where it stopped.
  static constexpr int kRunBudget = 1000000;
  int runBudget = kRunBudget;

  ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Dependencies (any may be null: the matching work is then skipped).
  void SetScriptFiles(IScriptFiles* files) {
    files_ = files;
    cache_.clear();
    programName_.clear();
  }
  void SetVariables(IScriptVariables* variables) { variables_ = variables; }
  void SetReadFlags(CReadFlags* flags) { readFlags_ = flags; }
  void SetSystemData(SystemData* data) { system_ = data; }
  void SetScene(ISceneExecutor* scene) { scene_ = scene; }
  ScriptHooks& Hooks() { return hooks_; }
  IScriptVariables* Variables() const { return variables_; }
  SystemData* System() const { return system_; }

  // 1, or 0 after the load's message (state and program then stay as they were).
  int LoadScript(const char* fileName);
  // Reads the current script again (an author edited it) and goes on at the same statement
  // index, or at the last statement when the file became shorter. 1, or 0 when it cannot be read
  // (the program then stays as it was).
  int ReloadScript();
  // 1 and the counter at the label; 0 when the label does not exist.
  int GotoLabel(const char* label);
  int FindLabel(const char* label) const { return program.FindLabel(label); }
  // Parses a tag or speaker statement into command and carries out what the parser owns.
  int ParseCommand(const std::string& statement);
  // One statement; its result code.
  int Step();
  // Statements until a stopping code, which is returned.
  int RunScript();
  // The executor for the commands whose effect lies outside the parser; 1.
  int ExecuteCommand(int code);
  // Start-of-game values of the state; the game variables go back to their initial values.
  void ResetState();
  int CountStops(int index) const;
  // Whether the text that starts now (after a speaker statement or a click wait) was read
  // before: the flag of stop CountStops(counter) + 1. 0 without read flags or after "#".
  int IsNextPageRead() const;
  // The scene name set by SceneSet.
  const char* SceneName() const { return state.sceneName; }

  ScriptState state;
  ScriptProgram program;
  ParsedCommand command;

  // Read-flag bookkeeping beside the state (not saved).
  int readFlagIndex = -1;
  int currentStop = 0;
  int alreadyRead = 0;

  // For the game screen.
  int storyEnded = 0;
  int titleReturnRequested = 0;
  // Debug setting "命令単位KW": every executed command stops like a click wait.
  int stopPerCommand = 0;

 private:
  int RunParserCommand(const ScriptCommandInfo& info);
  int If();
  int Jump(bool call);
  int Return();
  void ClickWait();
  int Evaluate(const char* text) const;
  void RecordWeather(ScriptCommandId id);
  bool ReadFlagsActive() const;

  // Recently loaded programs by lowered name (archive mode: the files cannot change while the
  // game runs), so that calls and returns between files do not tokenize the same text again.
  static constexpr size_t kCachedPrograms = 4;
  struct CachedProgram {
    std::string name;
    ScriptProgram program;
  };
  bool TakeCachedProgram(const std::string& name);
  void StashProgram();
  std::vector<CachedProgram> cache_;
  std::string programName_;  // lowered name of program, empty when none

  IScriptFiles* files_ = nullptr;
  IScriptVariables* variables_ = nullptr;
  CReadFlags* readFlags_ = nullptr;
  SystemData* system_ = nullptr;
  ISceneExecutor* scene_ = nullptr;
  ScriptHooks hooks_;
  const ScriptCommandInfo* lastCommand_ = nullptr;  // the tag the executor acts on
  int lastChannel_ = -1;
};

// Script channel number 0–7 for "bgm01" … "voice03" (any case), or −1.
int ScriptChannelIndex(const char* name);
