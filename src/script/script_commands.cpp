/*
 * Holds the fixed list of script commands and finds an entry by name. Each row ties a tag name to
 * its id, a number from the same range as the ScriptResult codes, and the part of the program that
 * owns the command. Lookups go through a hash map of lowered names, built from the list on the
 * first call; the list itself can also be walked in full. Nothing changes after that first call,
 * and the pointers handed out refer to the static rows.
 */
#include "script/script_commands.h"

#include <iterator>
#include <string>
#include <unordered_map>

#include "script/parsed_command.h"

namespace {

using Id = ScriptCommandId;
using Owner = ScriptOwner;

// The numbers agree with ScriptResult: KW has 2 (click wait), TW has 3 (text wait), and SltRun and
// SltMaskRun have 17 and 18 for the two kinds of choice. Rows with Owner::kNone are still needed,
// since they let a lookup tell a known command without an owner from an unknown name. A new
// command needs its row here, or FindScriptCommand will not know it.
const ScriptCommandInfo kCommands[] = {
    {"BgSet", Id::kBgSet, 11, Owner::kScene},
    {"BgSetColor", Id::kBgSetColor, 11, Owner::kScene},
    {"BgSetXY", Id::kBgSetXY, 11, Owner::kScene},
    {"BgSetRate", Id::kBgSetRate, 11, Owner::kScene},
    {"BgSetARGB", Id::kBgSetARGB, 11, Owner::kScene},
    {"ChrSet", Id::kChrSet, 11, Owner::kScene},
    {"ChrSetXY", Id::kChrSetXY, 11, Owner::kScene},
    {"ChrSetARGB", Id::kChrSetARGB, 11, Owner::kScene},
    {"ChrSetParts", Id::kChrSetParts, 11, Owner::kScene},
    {"ChrSetPry", Id::kChrSetPry, 11, Owner::kScene},
    {"ChrDel", Id::kChrDel, 11, Owner::kScene},
    {"ChrMove", Id::kChrMove, 11, Owner::kNone},
    {"UpDate", Id::kUpDate, 12, Owner::kScene},
    {"Effect", Id::kEffect, 12, Owner::kTransitions},
    {"SatouEffect", Id::kSatouEffect, 12, Owner::kScene},
    {"Reversal", Id::kReversal, 12, Owner::kScene},
    {"WeatherMask", Id::kWeatherMask, 1, Owner::kWeather},
    {"Rain", Id::kRain, 1, Owner::kWeather},
    {"Snow", Id::kSnow, 1, Owner::kWeather},
    {"Leaf", Id::kLeaf, 1, Owner::kWeather},
    {"RainPow", Id::kRainPow, 1, Owner::kWeather},
    {"SnowPow", Id::kSnowPow, 1, Owner::kWeather},
    {"SnowSpeed", Id::kSnowSpeed, 1, Owner::kWeather},
    {"LeafPow", Id::kLeafPow, 1, Owner::kWeather},
    {"CameraPosition", Id::kCameraPosition, 1, Owner::kWeather},
    {"CameraDirection", Id::kCameraDirection, 1, Owner::kWeather},
    {"WindDirection", Id::kWindDirection, 1, Owner::kWeather},
    {"WorldSize", Id::kWorldSize, 1, Owner::kNone},
    {"Blur", Id::kBlur, 1, Owner::kNone},
    {"Blur2", Id::kBlur2, 1, Owner::kNone},
    {"Mov", Id::kMov, 1, Owner::kVariables},
    {"Add", Id::kAdd, 1, Owner::kVariables},
    {"Sub", Id::kSub, 1, Owner::kVariables},
    {"Mul", Id::kMul, 1, Owner::kVariables},
    {"Div", Id::kDiv, 1, Owner::kVariables},
    {"Mod", Id::kMod, 1, Owner::kVariables},
    {"Inc", Id::kInc, 1, Owner::kVariables},
    {"Dec", Id::kDec, 1, Owner::kVariables},
    {"Rnd", Id::kRnd, 1, Owner::kVariables},
    {"If", Id::kIf, 16, Owner::kInterpreter},
    {"Jump", Id::kJump, 16, Owner::kInterpreter},
    {"JumpR", Id::kJumpR, 16, Owner::kInterpreter},
    {"Return", Id::kReturn, 16, Owner::kInterpreter},
    {"JumpClear", Id::kJumpClear, 1, Owner::kInterpreter},
    {"SltAdd", Id::kSltAdd, 1, Owner::kChoices},
    {"SltDel", Id::kSltDel, 1, Owner::kChoices},
    {"SltRun", Id::kSltRun, 17, Owner::kChoices},
    {"SltMaskAdd", Id::kSltMaskAdd, 1, Owner::kChoices},
    {"SltMaskDel", Id::kSltMaskDel, 1, Owner::kChoices},
    {"SltMaskSet", Id::kSltMaskSet, 1, Owner::kChoices},
    {"SltMaskRun", Id::kSltMaskRun, 18, Owner::kChoices},
    {"WinFrame", Id::kWinFrame, 14, Owner::kMessageWindow},
    {"WinClear", Id::kWinClear, 14, Owner::kMessageWindow},
    {"WinPos", Id::kWinPos, 14, Owner::kMessageWindow},
    {"WinFontColor", Id::kWinFontColor, 1, Owner::kMessageWindow},
    {"/WinFontColor", Id::kWinFontColorReset, 1, Owner::kMessageWindow},
    {"WinFontSize", Id::kWinFontSize, 1, Owner::kMessageWindow},
    {"WinCurrent", Id::kWinCurrent, 1, Owner::kMessageWindow},
    {"WinNumber", Id::kWinNumber, 1, Owner::kMessageWindow},
    {"WinRubi", Id::kWinRubi, 1, Owner::kMessageWindow},
    {"WinSetPry", Id::kWinSetPry, 14, Owner::kMessageWindow},
    {"WinDisplay", Id::kWinDisplay, 1, Owner::kMessageWindow},
    {"WinImage", Id::kWinImage, 6, Owner::kMessageWindow},
    {"CR", Id::kCR, 1, Owner::kMessageWindow},
    {"KW", Id::kKW, 2, Owner::kMessageWindow},
    {"TW", Id::kTW, 3, Owner::kMessageWindow},
    {"SceneSet", Id::kSceneSet, 1, Owner::kInterpreter},
    {"SndLoad", Id::kSndLoad, 1, Owner::kSound},
    {"SndPlay", Id::kSndPlay, 9, Owner::kSound},
    {"SndStop", Id::kSndStop, 9, Owner::kSound},
    {"MoviePlay", Id::kMoviePlay, 9, Owner::kMovie},
    {"CursorSet", Id::kCursorSet, 1, Owner::kNone},
    {"SystemIcon", Id::kSystemIcon, 14, Owner::kGameScreen},
    {"TitleReturn", Id::kTitleReturn, 14, Owner::kGameScreen},
    {"WaitIcon", Id::kWaitIcon, 1, Owner::kInterpreter},
    {"SysLock", Id::kSysLock, 1, Owner::kInterpreter},
    {"SyncStart", Id::kSyncStart, 1, Owner::kInterpreter},
    {"SyncEnd", Id::kSyncEnd, 1, Owner::kInterpreter},
    {"Date", Id::kDate, 12, Owner::kDate},
    {"DateWin", Id::kDateWin, 1, Owner::kNone},
    {"PlayStart", Id::kPlayStart, 12, Owner::kSchedule},
    {"PlayEnd", Id::kPlayEnd, 12, Owner::kSchedule},
    {"RenderTarget", Id::kRenderTarget, 1, Owner::kNone},
    {"RenderInit", Id::kRenderInit, 1, Owner::kNone},
    {"RenderCopy", Id::kRenderCopy, 1, Owner::kNone},
    {"RenderFlip", Id::kRenderFlip, 1, Owner::kNone},
    {"RenderUpdate", Id::kRenderUpdate, 13, Owner::kNone},
    {"RenderSet", Id::kRenderSet, 10, Owner::kNone},
    {"ObjSetBg", Id::kObjSetBg, 1, Owner::kNone},
    {"ObjSet", Id::kObjSet, 1, Owner::kNone},
    {"ObjSetPos", Id::kObjSetPos, 1, Owner::kNone},
    {"ObjSetARGB", Id::kObjSetARGB, 1, Owner::kNone},
    {"ObjDel", Id::kObjDel, 1, Owner::kNone},
    {"ObjCopy", Id::kObjCopy, 1, Owner::kNone},
    {"ObjMove", Id::kObjMove, 1, Owner::kNone},
    {"ObjPry", Id::kObjPry, 1, Owner::kNone},
    {"ObjSetCol", Id::kObjSetCol, 1, Owner::kNone},
    {"Face", Id::kFace, 1, Owner::kNone},
};

}  // namespace

namespace {

// Only the letters A to Z are changed, whatever the locale, and all other bytes pass through. So
// "/WinFontColor" becomes "/winfontcolor" with its slash kept, and the bytes of multi-byte
// characters stay whole.
std::string Lowered(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// Both the stored names and the name asked for are lowered, so "BGSET" and "bgset" find the same
// row. The whole name must match: "Jump" does not find "JumpR", and a name with a trailing space
// is not found. The result is null for an unknown name, so callers must test it before use.
const ScriptCommandInfo* FindScriptCommand(std::string_view name) {
  // Built once, on the first call; the language guarantees that this happens only once even when
  // several threads arrive together.
  static const std::unordered_map<std::string, const ScriptCommandInfo*> byName = [] {
    std::unordered_map<std::string, const ScriptCommandInfo*> map;
    // The values point into kCommands, which lives as long as the program, so a found row may be
    // kept. emplace leaves an existing key alone, so of two rows whose names differ only in case
    // the first would win.
    for (const ScriptCommandInfo& info : kCommands) map.emplace(Lowered(info.name), &info);
    return map;
  }();
  auto it = byName.find(Lowered(name));
  return it == byName.end() ? nullptr : it->second;
}

// The list has no end marker, so the pointer has to be used together with count. The count is
// taken from the array itself and follows when rows are added or removed.
const ScriptCommandInfo* ScriptCommandTable(int& count) {
  count = static_cast<int>(std::size(kCommands));
  return kCommands;
}
