// The command vocabulary of scripts: every command name with the result code it gives and the
// subsystem that carries out its effect.
#pragma once
#include <string_view>

enum class ScriptCommandId {
  kUnknown,
  // scene layers
  kBgSet, kBgSetColor, kBgSetXY, kBgSetRate, kBgSetARGB, kChrSet, kChrSetXY, kChrSetARGB,
  kChrSetParts, kChrSetPry, kChrDel, kChrMove,
  // transitions and screen effects
  kUpDate, kEffect, kSatouEffect, kReversal,
  // weather
  kWeatherMask, kRain, kSnow, kLeaf, kRainPow, kSnowPow, kSnowSpeed, kLeafPow, kCameraPosition,
  kCameraDirection, kWindDirection, kWorldSize, kBlur, kBlur2,
  // variables
  kMov, kAdd, kSub, kMul, kDiv, kMod, kInc, kDec, kRnd,
  // flow control
  kIf, kJump, kJumpR, kReturn, kJumpClear,
  // choices
  kSltAdd, kSltDel, kSltRun, kSltMaskAdd, kSltMaskDel, kSltMaskSet, kSltMaskRun,
  // message windows
  kWinFrame, kWinClear, kWinPos, kWinFontColor, kWinFontColorReset, kWinFontSize, kWinCurrent,
  kWinNumber, kWinRubi, kWinSetPry, kWinDisplay, kWinImage, kCR, kKW, kTW,
  // state, sound, movies, screen
  kSceneSet, kSndLoad, kSndPlay, kSndStop, kMoviePlay, kCursorSet, kSystemIcon, kTitleReturn,
  kWaitIcon, kSysLock, kSyncStart, kSyncEnd, kDate, kDateWin, kPlayStart, kPlayEnd,
  // recognised without effect
  kRenderTarget, kRenderInit, kRenderCopy, kRenderFlip, kRenderUpdate, kRenderSet, kObjSetBg,
  kObjSet, kObjSetPos, kObjSetARGB, kObjDel, kObjCopy, kObjMove, kObjPry, kObjSetCol, kFace,
};

// Who carries a command's effect out.
enum class ScriptOwner {
  kNone,          // recognised, no effect
  kInterpreter,   // flow control, flags, stopwatch, scene name, read flags
  kVariables,
  kScene,         // layers (and the body of UpDate)
  kTransitions,   // UpDate's transition, screen effects
  kWeather,
  kChoices,
  kMessageWindow,
  kSound,
  kMovie,
  kDate,
  kSchedule,
  kGameScreen,    // system buttons, return to the title
};

struct ScriptCommandInfo {
  const char* name;
  ScriptCommandId id;
  int code;  // result code; for If / Jump / JumpR / Return the code of success
  ScriptOwner owner;
};

// Looks a name up without regard to case; nullptr when it is not a command.
const ScriptCommandInfo* FindScriptCommand(std::string_view name);
// The whole vocabulary, for tests and tools.
const ScriptCommandInfo* ScriptCommandTable(int& count);
