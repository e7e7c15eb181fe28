/*
 * Runs a story script: loading turns its text into numbered statements, and a run takes them one
 * at a time until one gives a code that makes the caller wait. A tag passes through two stages:
 * the parser changes variables, jumps and most saved settings, then the executor hands the
 * remembered tag to the subsystem that owns its effect. The two stages share the parsed command,
 * the last table entry and the last sound channel, so the executor has to follow its own parse
 * before another statement replaces them. Jumps, calls and returns work by rewriting the statement
 * counter, which has already moved past the current tag. Beside this, read flags are looked up and
 * set at each click wait, and a small cache keeps recently used programs ready for calls between
 * files.
 */
#include "script/script_engine.h"

#include <cstring>

#include "persist/read_flags.h"
#include "persist/system_data.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "base/byte_codec.h"
#include "base/diagnostics.h"
#include "resources/script_files.h"
#include "base/script_messages.h"
#include "base/wrapping_math.h"
#include "state/script_variables.h"

namespace {

using Id = ScriptCommandId;

bool IsOn(const char* text) { return EqualsNoCase(text, "ON"); }

int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Rules 2–4 of numeric arguments, for an engine without a variable table.
int EvaluateLiteral(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  // The digits are gathered in an unsigned value, so a number too long for 32 bits wraps instead
  // of overflowing a signed int; reading stops at the first other character, so "12abc" gives 12.
  uint32_t v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint32_t>(*p++ - '0');
  const int value = static_cast<int>(negative ? 0u - v : v);
  if (value != 0) return value;
  if (IsCp932LeadByte(static_cast<unsigned char>(text[0]))) return -1;
  // A zero result counts as a number only if the text itself starts with 0: "0" gives 0, while
  // "abc" and the empty text give -1.
  return text[0] == '0' ? 0 : -1;
}

bool IsOperatorChar(char c) { return c == '=' || c == '!' || c == '<' || c == '>'; }

}  // namespace

// The position in the table is the channel number, so the order of the names is fixed: "BGM02"
// gives 1 and "se01" gives 2.
int ScriptChannelIndex(const char* name) {
  static const char* const kNames[8] = {"bgm01", "bgm02", "se01", "se02", "se03", "voice01", "voice02", "voice03"};
  for (int i = 0; i < 8; ++i)
    if (EqualsNoCase(name, kNames[i])) return i;
  return -1;
}

ScriptEngine::ScriptEngine() { ResetState(); }

// Goes back to the start of a game but keeps the loaded program, the cache and the installed
// dependencies. The constructor calls this before a variable table can be set, hence the null
// test.
void ScriptEngine::ResetState() {
  state.Reset();
  if (variables_) variables_->ResetGameVariables();
  readFlagIndex = -1;
  currentStop = 0;
  alreadyRead = 0;
  storyEnded = 0;
  titleReturnRequested = 0;
  lastCommand_ = nullptr;
  lastChannel_ = -1;
}

// Read flags need the flag store and script files that are not loose. The other methods ask here
// before they touch readFlags_, so this test also serves as their null check.
bool ScriptEngine::ReadFlagsActive() const {
  return readFlags_ && files_ && !files_->IsLooseFiles();
}

int ScriptEngine::CountStops(int index) const {
  if (files_ && files_->IsLooseFiles()) return 0;
  return program.CountStops(index);
}

int ScriptEngine::Evaluate(const char* text) const {
  return variables_ ? variables_->Evaluate(text) : EvaluateLiteral(text);
}

// Gives the key under which programs are cached, so that names differing only in the case of ASCII
// letters share one entry.
static std::string LoweredName(const char* name) {
  std::string out = name;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Moves the current program to the back of the cache and leaves an empty one in its place. A
// program without a name, as after a loose load, is not kept. The front entry is the one stashed
// longest ago and is dropped when a fifth arrives.
void ScriptEngine::StashProgram() {
  if (programName_.empty()) return;
  cache_.push_back(CachedProgram{programName_, std::move(program)});
  program = ScriptProgram{};
  programName_.clear();
  if (cache_.size() > kCachedPrograms) cache_.erase(cache_.begin());
}

bool ScriptEngine::TakeCachedProgram(const std::string& name) {
  if (name == programName_) return true;
  for (size_t i = 0; i < cache_.size(); ++i) {
    if (cache_[i].name != name) continue;
    // The program is taken out and its entry erased before the current one is stashed, because
    // stashing can move or erase entries and would make i point elsewhere. It also frees a place:
    // a full cache of four falls to three and returns to four without losing a program.
    ScriptProgram found = std::move(cache_[i].program);
    cache_.erase(cache_.begin() + static_cast<ptrdiff_t>(i));
    StashProgram();
    program = std::move(found);
    programName_ = name;
    return true;
  }
  return false;
}

// Nothing in the state or the program changes until the text has been obtained, so a failure
// leaves the running script usable. A null name is treated as empty, and with no file source the
// result stays kNotFound.
int ScriptEngine::LoadScript(const char* fileName) {
  const char* name = fileName ? fileName : "";
  std::string text;
  int result = IScriptFiles::kNotFound;
  const bool loose = files_ && files_->IsLooseFiles();
  const std::string lowered = LoweredName(name);
  bool cached = false;
  // A name that does not fit the state's field could not be reloaded from a saved game.
  if (files_ && std::strlen(name) < sizeof state.fileName) {
    // Loose files can change while the game runs, so they are read again on each load; otherwise a
    // cached program spares both the reading and the tokenizing.
    cached = !loose && TakeCachedProgram(lowered);
    result = cached ? IScriptFiles::kRead : files_->ReadFile(name, text);
  }
  if (result != IScriptFiles::kRead) {
    if (result == IScriptFiles::kNotFound) Diagnose("the script file %s is missing", name);
    else Diagnose("the script file %s cannot be read", name);
    if (!loose && result == IScriptFiles::kNotFound) ShowScriptMessage("スクリプトサイズが取得できませんでした");
    else if (!loose && result == IScriptFiles::kNoMemory) ShowScriptMessage("スクリプト領域確保できませんでした");
    else ShowScriptMessage("スクリプトファイルが読み込めませんでした");
    return 0;
  }
  CopyField(state.fileName, sizeof state.fileName, name);
  if (!cached) {
    StashProgram();
    program.Tokenize(text);
    // An empty name keeps a loose program out of the cache, since StashProgram skips it.
    programName_ = loose ? std::string() : lowered;
    if (program.DroppedFromLine())
      DiagnoseAt(name, program.DroppedFromLine(), "a tag or label is not closed: the rest of the script is dropped");
  }
  state.counter = 0;
  lastCommand_ = nullptr;
  readFlagIndex = ReadFlagsActive() ? readFlags_->FindScript(name) : -1;
  currentStop = CountStops(0);
  return 1;
}

int ScriptEngine::ReloadScript() {
  std::string text;
  if (!files_ || !state.fileName[0] || files_->ReadFile(state.fileName, text) != IScriptFiles::kRead) {
    Diagnose("the script file %s cannot be read again", state.fileName);
    return 0;
  }
  const std::string lowered = LoweredName(state.fileName);
  // Any cached copy under this name holds the text from before the reload and must not come back
  // on a later call. Going from the back keeps the remaining indexes valid while entries are
  // erased.
  for (size_t i = cache_.size(); i-- > 0;)
    if (cache_[i].name == lowered) cache_.erase(cache_.begin() + static_cast<ptrdiff_t>(i));
  // The old count has to be taken before tokenizing replaces the program. If 10 statements shrink
  // to 7, a counter of 10 becomes 7 and still means the end, while a counter of 9 becomes 6, the
  // last statement.
  const int oldCount = program.Count();
  program.Tokenize(text);
  if (program.DroppedFromLine())
    DiagnoseAt(state.fileName, program.DroppedFromLine(), "a tag or label is not closed: the rest of the script is dropped");
  // A counter past the end stays past the end (the story was over); any other counter keeps its
  // index, or takes the last statement that still exists.
  if (state.counter >= oldCount) state.counter = program.Count();
  else if (state.counter >= program.Count()) state.counter = program.Count() > 0 ? program.Count() - 1 : 0;
  lastCommand_ = nullptr;
  currentStop = CountStops(state.counter);
  return 1;
}

// When the label is missing the counter stays where it is, so a caller that ignores the result
// goes on from there.
int ScriptEngine::GotoLabel(const char* label) {
  const int index = program.FindLabel(label ? label : "");
  if (index < 0) {
    Diagnose("the label %s is not found in %s", label && *label ? label : "(empty)", state.fileName);
    return 0;
  }
  state.counter = index;
  currentStop = CountStops(index);
  return 1;
}

int ScriptEngine::ParseCommand(const std::string& statement) {
  // Cleared first, so that a speaker, a malformed tag or an unknown command leaves nothing for
  // ExecuteCommand to act on.
  lastCommand_ = nullptr;
  if (statement.size() >= 2 && statement[0] == kSpeakerOpen[0] && statement[1] == kSpeakerOpen[1]) {
    const int result = ParseSpeaker(statement, command);
    MessagePage& page = state.windows.CurrentPage();
    CopyField(page.speakerName, sizeof page.speakerName, command.arguments[0]);
    page.speakerIndex = system_ ? system_->FindSpeaker(command.arguments[0]) : -1;
    return result;
  }
  if (statement.empty() || statement[0] != '<') return kResultContinue;
  if (ParseTag(statement, command) == kResultError) return kResultError;
  const ScriptCommandInfo* info = FindScriptCommand(command.name);
  if (!info) {
    Diagnose("unknown command %s", command.name);
    // An unknown command is reported and passed over; the run goes on with the next statement.
    return kResultContinue;
  }
  // Has to be set before the command runs, because a sound command with a bad channel or a jump
  // that loads a file clears it again.
  lastCommand_ = info;
  return RunParserCommand(*info);
}

// The first stage of a tag. Commands that need no subsystem are finished here; the others fall to
// the default, which only returns the code from the table and leaves the effect to ExecuteCommand.
// Window hooks are called after the settings have changed, so they see the new values.
int ScriptEngine::RunParserCommand(const ScriptCommandInfo& info) {
  const ParsedCommand& c = command;
  WindowSettings& window = state.windows.settings[state.windows.CurrentIndex()];
  auto windowHook = [&]() {
    if (hooks_.messageWindow) hooks_.messageWindow->OnWindowCommand(*this, info.id, c);
  };
  switch (info.id) {
    case Id::kMov: case Id::kAdd: case Id::kSub: case Id::kMul: case Id::kDiv:
    case Id::kMod: case Id::kInc: case Id::kDec: case Id::kRnd:
      if (variables_) variables_->Arithmetic(info.id, c);
      return kResultExecute;
    case Id::kIf:
      return If();
    case Id::kJump:
      return Jump(false);
    case Id::kJumpR:
      return Jump(true);
    case Id::kReturn:
      return Return();
    case Id::kJumpClear:
      for (CallFrame& f : state.callStack) f = CallFrame{};
      state.depth = 0;
      return kResultExecute;
    case Id::kSltAdd: {
      const int n = Evaluate(c.Arg(0));
      // A number outside the choice table is ignored, yet the command still counts as executed and
      // the script goes on.
      if (n >= 0 && n < ScriptState::kChoices) {
        ChoiceRecord& r = state.textChoices[n];
        r = ChoiceRecord{};
        r.number = static_cast<uint8_t>(n);
        // The full form is number, label, text. With fewer arguments the second one is taken as
        // the text and the label keeps its default value.
        if (c.argumentCount >= 3) {
          CopyField(r.label, sizeof r.label, c.Arg(1));
          CopyField(r.text, sizeof r.text, c.Arg(2));
        } else {
          CopyField(r.text, sizeof r.text, c.Arg(1));
          Diagnose("choice %d has no label", n);
        }
      }
      return kResultExecute;
    }
    case Id::kSltDel:
    case Id::kSltMaskDel: {
      ChoiceRecord* records = info.id == Id::kSltDel ? state.textChoices : state.pictureChoices;
      if (EqualsNoCase(c.Arg(0), "all")) {
        for (int i = 0; i < ScriptState::kChoices; ++i) records[i] = ChoiceRecord{};
      } else {
        const int n = Evaluate(c.Arg(0));
        if (n >= 0 && n < ScriptState::kChoices) records[n] = ChoiceRecord{};
      }
      return kResultExecute;
    }
    case Id::kSltMaskAdd: {
      const int n = Evaluate(c.Arg(0));
      if (n >= 0 && n < ScriptState::kChoices) {
        ChoiceRecord& r = state.pictureChoices[n];
        r = ChoiceRecord{};
        // Marks the record as a picture choice. Its arguments are number, label, then red, green
        // and blue, the colour that stands for the choice.
        r.kind = 1;
        r.number = static_cast<uint8_t>(n);
        // Clamping comes before the cast to a byte: 300 becomes 255, where the cast alone would
        // give 44.
        r.r = static_cast<uint8_t>(ClampByte(Evaluate(c.Arg(2))));
        r.g = static_cast<uint8_t>(ClampByte(Evaluate(c.Arg(3))));
        r.b = static_cast<uint8_t>(ClampByte(Evaluate(c.Arg(4))));
        CopyField(r.label, sizeof r.label, c.Arg(1));
      }
      return kResultExecute;
    }
    case Id::kSltMaskSet:
      CopyField(state.choiceMask, sizeof state.choiceMask, c.Arg(0));
      if (hooks_.choices) hooks_.choices->OnChoiceCommand(*this, info.id, c);
      return kResultExecute;
    case Id::kWinFontColor:
      window.r = static_cast<uint8_t>(ClampByte(Evaluate(c.Arg(0))));
      window.g = static_cast<uint8_t>(ClampByte(Evaluate(c.Arg(1))));
      window.b = static_cast<uint8_t>(ClampByte(Evaluate(c.Arg(2))));
      windowHook();
      return kResultExecute;
    case Id::kWinFontColorReset:
      window.r = window.g = window.b = 255;
      windowHook();
      return kResultExecute;
    case Id::kWinFontSize:
      // The arguments are offsets from a base size of 21, so 3 gives 24 and -5 gives 16.
      window.charWidth = WrapAdd(21, Evaluate(c.Arg(0)));
      window.charHeight = WrapAdd(21, Evaluate(c.Arg(1)));
      windowHook();
      return kResultExecute;
    case Id::kWinCurrent: {
      const int n = Evaluate(c.Arg(0));
      // An index out of range leaves the current window as it was.
      if (n >= 0 && n < MessageWindowGroup::kWindows) state.windows.currentWindow = n;
      windowHook();
      return kResultExecute;
    }
    case Id::kWinDisplay:
      state.windowDisplay = IsOn(c.Arg(0)) ? 1 : 0;
      windowHook();
      return kResultExecute;
    case Id::kWinNumber:
    case Id::kWinRubi:
    case Id::kCR:
    case Id::kTW:
      windowHook();
      return info.code;
    case Id::kKW:
      ClickWait();
      windowHook();
      return kResultClickWait;
    case Id::kSceneSet:
      CopyField(state.sceneName, sizeof state.sceneName, c.Arg(0));
      return kResultExecute;
    case Id::kSndLoad:
    case Id::kSndPlay:
    case Id::kSndStop: {
      const int channel = ScriptChannelIndex(c.Arg(0));
      if (channel < 0) {
        // Without a valid channel there is nothing to complete, so the tag is forgotten. RunScript
        // does not stop on the error code and takes the next statement.
        lastCommand_ = nullptr;
        return kResultError;
      }
      // Kept for ExecuteCommand, which passes the same channel to CompleteSoundCommand.
      lastChannel_ = channel;
      if (hooks_.sound) hooks_.sound->OnSoundCommand(*this, info.id, channel, c);
      return info.code;
    }
    case Id::kWaitIcon:
      state.waitIcon = IsOn(c.Arg(0)) ? 1 : 0;
      return kResultExecute;
    case Id::kSysLock:
      state.lock = IsOn(c.Arg(0)) ? 1 : 0;
      return kResultExecute;
    case Id::kSyncStart:
      state.syncStart = TimeGetTime();
      return kResultExecute;
    case Id::kSyncEnd:
      // Stores the time passed since the last SyncStart in the variable named by the first
      // argument.
      if (variables_) variables_->SetValue(c.Arg(0), static_cast<int>(TimeGetTime() - state.syncStart));
      return kResultExecute;
    default:
      return info.code;
  }
}


// Argument 0 is the label; conditions stand at the odd positions with a connector after each. "|"
// starts a new alternative and any other connector joins conditions as "and", which therefore
// binds tighter. With a=1, &, b=2, |, c=3 the jump is taken if both a=1 and b=2 hold, or if c=3
// holds.
int ScriptEngine::If() {
  const ParsedCommand& c = command;
  auto condition = [&](const char* text) {
    const char* p = text;
    while (*p && !IsOperatorChar(*p)) ++p;
    const std::string left(text, static_cast<size_t>(p - text));
    const char* opStart = p;
    while (*p && IsOperatorChar(*p)) ++p;
    const std::string op(opStart, static_cast<size_t>(p - opStart));
    // A condition without an operator is false, as is one whose operator is not listed below, such
    // as "<>".
    if (op.empty()) return false;
    const int a = Evaluate(left.c_str());
    const int b = Evaluate(p);
    // Only the first character is tested, so "=" and "==" mean the same.
    if (op[0] == '=') return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
    return false;
  };
  bool chain = true;
  for (int i = 1; i < c.argumentCount; i += 2) {
    const bool holds = condition(c.Arg(i));
    const char* after = i + 1 < c.argumentCount ? c.Arg(i + 1) : "";
    const bool alternative = std::strcmp(after, "|") == 0;
    if (!holds || !chain) {
      // One failed condition spoils the rest of its group; only the "|" that ends the group sets
      // chain again.
      chain = false;
    } else if (alternative || after[0] == '\0') {
      // Reached when the last condition of a group holds. The jump is taken at once and later
      // alternatives are not evaluated.
      GotoLabel(c.Arg(0));
      return kResultJump;
    }
    if (alternative) chain = true;
  }
  return kResultContinue;
}

int ScriptEngine::Jump(bool call) {
  // Copies: a file load replaces the program the command came from.
  const std::string label = command.Arg(0);
  const std::string file = command.argumentCount >= 2 ? command.Arg(1) : "";
  if (call) {
    // The last entry of the stack is never filled, so calls nest at most kStackEntries - 1 deep.
    if (state.depth + 1 >= ScriptState::kStackEntries) {
      ShowScriptMessage("JumpRのスタック数がオーバーしました。");
      return kResultError;
    }
    CallFrame& frame = state.callStack[state.depth];
    CopyField(frame.fileName, sizeof frame.fileName, state.fileName);
    // Step has already advanced the counter, so the saved value is the statement after the JumpR,
    // and Return goes on there.
    frame.counter = state.counter;
    ++state.depth;
  }
  // The file comes first because the label is looked up in the program that is then current. A
  // load also sets the counter to 0, so a label missing from the new file leaves the run at its
  // first statement.
  if (!file.empty() && !LoadScript(file.c_str())) return kResultError;
  GotoLabel(label.c_str());
  return kResultJump;
}

int ScriptEngine::Return() {
  if (state.depth <= 0) {
    ShowScriptMessage("JumpRのスタック数とReturnが一致しません。");
    return kResultError;
  }
  --state.depth;
  const CallFrame frame = state.callStack[state.depth];
  if (!LoadScript(frame.fileName)) return kResultError;
  // LoadScript has set the counter and the stop number for the start of the file, so both are
  // restored after it. This holds for a return within the same file too, which in archive mode
  // finds its program still current.
  state.counter = frame.counter;
  currentStop = CountStops(frame.counter);
  return kResultJump;
}

// Looks up and then sets the read flag of the page that ends at this wait. The counter already
// stands behind the KW tag, so CountStops includes this stop.
void ScriptEngine::ClickWait() {
  alreadyRead = 0;
  if (!ReadFlagsActive()) {
    currentStop = 0;
    return;
  }
  int stop = CountStops(state.counter);
  // An end marker straight after the wait would make every last page of a script unreadable;
  // only an end marker before the wait takes the read flags away.
  if (stop < 0 && state.counter > 0) {
    // Index counter - 1 is the wait itself, so this count leaves out a marker that directly
    // follows it.
    const int through = CountStops(state.counter - 1);
    if (through >= 0) stop = through;
  }
  if (stop < 0) {
    currentStop = -1;
    return;
  }
  // The old flag is tested before it is set, so alreadyRead tells of an earlier pass. If the stop
  // is 3 and its flag is clear, flag 3 is set, alreadyRead stays 0 and currentStop becomes 4; the
  // next time through, alreadyRead is 1.
  if (readFlags_->GetReadFlag(readFlagIndex, stop) == 1) alreadyRead = 1;
  else readFlags_->SetReadFlag(readFlagIndex, stop, 1);
  currentStop = stop + 1;
}

int ScriptEngine::IsNextPageRead() const {
  if (!ReadFlagsActive()) return 0;
  const int stop = CountStops(state.counter);
  if (stop < 0) return 0;
  // Asks ahead for the flag that the next click wait will look up: after stop 3 this is flag 4.
  // Nothing is set here.
  return readFlags_->GetReadFlag(readFlagIndex, stop + 1) == 1 ? 1 : 0;
}

// Writes the settings into the saved state before the weather hook is called, so they are kept
// even when no hook is installed.
void ScriptEngine::RecordWeather(ScriptCommandId id) {
  const ParsedCommand& c = command;
  WeatherSettings& w = state.weather;
  auto vector3 = [&](float* v) {
    for (int i = 0; i < 3; ++i) v[i] = static_cast<float>(Evaluate(c.Arg(i)));
  };
  switch (id) {
    case Id::kRain:
      w.rainOn = IsOn(c.Arg(0)) ? 1 : 0;
      // Switching on starts from a count of 120, so a RainPow has to follow Rain to have effect.
      // Switching off leaves the last count in place.
      if (w.rainOn) w.rainCount = 120;
      break;
    case Id::kSnow:
      w.snowOn = IsOn(c.Arg(0)) ? 1 : 0;
      if (w.snowOn) {
        w.snowCount = 120;
        CopyField(w.snowPicture, sizeof w.snowPicture, c.Arg(1)[0] ? c.Arg(1) : "yuki.bmp");
      }
      break;
    case Id::kLeaf:
      w.leafOn = IsOn(c.Arg(0)) ? 1 : 0;
      if (w.leafOn) {
        w.leafCount = 120;
        w.leafThreshold = static_cast<float>(Evaluate(c.Arg(1)));
        w.leafKind = Evaluate(c.Arg(2));
      }
      break;
    case Id::kRainPow:
      w.rainCount = Evaluate(c.Arg(0));
      // A count of zero or less also switches the rain off, but a positive one does not switch it
      // on. Snow and leaves follow the same rule.
      if (w.rainCount <= 0) w.rainOn = 0;
      break;
    case Id::kSnowPow:
      w.snowCount = Evaluate(c.Arg(0));
      if (w.snowCount <= 0) w.snowOn = 0;
      break;
    case Id::kLeafPow:
      w.leafCount = Evaluate(c.Arg(0));
      if (w.leafCount <= 0) w.leafOn = 0;
      break;
    case Id::kSnowSpeed:
      w.snowInterval = Evaluate(c.Arg(0));
      break;
    case Id::kCameraPosition:
      vector3(w.cameraPosition);
      break;
    case Id::kCameraDirection:
      vector3(w.cameraDirection);  // degrees, as written
      break;
    case Id::kWindDirection:
      vector3(w.wind);
      break;
    case Id::kWeatherMask:
      CopyField(w.maskName, sizeof w.maskName, EqualsNoCase(c.Arg(0), "OFF") ? "" : c.Arg(0));
      break;
    default:
      break;
  }
}

// The second stage of a tag. It acts on the entry remembered by the parser, not on the code, and
// chooses the subsystem by the entry's owner. After a text or speaker statement no entry is
// remembered and nothing happens.
int ScriptEngine::ExecuteCommand(int code) {
  (void)code;
  const ScriptCommandInfo* info = lastCommand_;
  lastCommand_ = nullptr;  // each parsed command is carried out once
  if (!info) return 1;
  const ParsedCommand& c = command;
  MessageWindowGroup& w = state.windows;
  const int current = w.CurrentIndex();
  auto windowHook = [&]() {
    if (hooks_.messageWindow) hooks_.messageWindow->OnWindowCommand(*this, info->id, c);
  };
  switch (info->owner) {
    case ScriptOwner::kScene:
      if (scene_) scene_->ExecuteSceneCommand(*this, info->id, c);
      break;
    case ScriptOwner::kTransitions:
      if (hooks_.transitions) hooks_.transitions->StartEffect(*this, c);
      break;
    case ScriptOwner::kWeather:
      RecordWeather(info->id);
      if (hooks_.weather) hooks_.weather->OnWeatherCommand(*this, info->id, c);
      break;
    case ScriptOwner::kChoices:
      // Only the two run commands are passed on here; SltMaskSet has already called the hook from
      // the parser.
      if ((info->id == Id::kSltRun || info->id == Id::kSltMaskRun) && hooks_.choices)
        hooks_.choices->OnChoiceCommand(*this, info->id, c);
      break;
    case ScriptOwner::kMessageWindow:
      // Only window commands whose effect was left over are listed. The others, such as
      // WinFontColor and KW, have called the hook in the parser, and the default keeps them from
      // calling it twice.
      switch (info->id) {
        case Id::kWinFrame: {
          const int on = IsOn(c.Arg(0)) ? 1 : 0;
          w.parts[current].shown = on;
          // Parts 0 to 2 are the window frames and 3 + n is the text layer of window n. Showing a
          // frame shows its text too, but hiding the frame leaves the text layer as it is.
          if (on) w.parts[3 + current].shown = 1;
          w.settings[current].frameFlag = on;
          windowHook();
          break;
        }
        case Id::kWinClear:
          // The text layer returns to its place inside the window's frame, wherever WinPos put
          // the frame: (46, 432) for the frame's default place.
          w.pages[current].Clear();
          w.parts[3 + current].x = WrapAdd(w.parts[current].x, 46);
          w.parts[3 + current].y = WrapAdd(w.parts[current].y, 32);
          windowHook();
          break;
        case Id::kWinPos: {
          // "Def" stands for 0 across and 400 down, which puts the text layer at (46, 432).
          const int x = EqualsNoCase(c.Arg(0), "Def") ? 0 : Evaluate(c.Arg(0));
          const int y = EqualsNoCase(c.Arg(1), "Def") ? 400 : Evaluate(c.Arg(1));
          w.parts[current].x = x;
          w.parts[current].y = y;
          w.parts[3 + current].x = WrapAdd(x, 46);
          w.parts[3 + current].y = WrapAdd(y, 32);
          windowHook();
          break;
        }
        case Id::kWinSetPry:
          // Takes one priority per window, whichever window is current. The frame gets 10p + 1 and
          // its text 10p, so a priority of 2 gives 21 and 20 and different windows stay ten apart.
          for (int i = 0; i < MessageWindowGroup::kWindows; ++i) {
            const int p = Evaluate(c.Arg(i));
            w.parts[i].priority = WrapAdd(WrapMul(10, p), 1);
            w.parts[3 + i].priority = WrapMul(10, p);
            w.settings[i].priority = static_cast<uint8_t>(p);
          }
          windowHook();
          break;
        case Id::kWinImage:
          CopyField(w.settings[current].framePicture, sizeof w.settings[current].framePicture, c.Arg(0));
          windowHook();
          break;
        default:
          break;
      }
      break;
    case ScriptOwner::kSound:
      if (hooks_.sound && lastChannel_ >= 0) hooks_.sound->CompleteSoundCommand(*this, info->id, lastChannel_, c);
      break;
    case ScriptOwner::kMovie:
      if (hooks_.movies) hooks_.movies->PlayMovie(*this, c.Arg(0));
      break;
    case ScriptOwner::kDate:
      if (hooks_.date) hooks_.date->ShowDate(*this, c);
      break;
    case ScriptOwner::kSchedule:
      if (hooks_.schedule) {
        if (info->id == Id::kPlayStart) hooks_.schedule->PlayStart(*this);
        else hooks_.schedule->PlayEnd(*this);
      }
      break;
    case ScriptOwner::kGameScreen:
      if (info->id == Id::kSystemIcon) {
        state.systemIcon = IsOn(c.Arg(0)) ? 1 : 0;
        if (hooks_.gameScreen) hooks_.gameScreen->OnSystemIcon(*this, state.systemIcon != 0);
      } else if (info->id == Id::kTitleReturn) {
        // Set even without a hook, so that the request can also be read from the engine.
        titleReturnRequested = 1;
        if (hooks_.gameScreen) hooks_.gameScreen->OnTitleReturn(*this);
      }
      break;
    default:
      break;
  }
  return 1;
}

int ScriptEngine::Step() {
  lastCommand_ = nullptr;
  const ScriptStatement* s = program.Statement(state.counter);
  if (!s) {
    // Past the last statement: the story ends as at an end marker.
    storyEnded = 1;
    if (hooks_.gameScreen) hooks_.gameScreen->OnStoryEnd(*this);
    return kResultEnd;
  }
  // The counter moves on before the statement runs: a jump can then simply overwrite it, and a
  // call saves the right place to return to.
  const int index = state.counter++;
  SetDiagnosticSource(state.fileName, s->line);
  std::string observed;
  // The text is copied because a jump into another file replaces the program that s points into;
  // after ParseCommand s must not be used. Without an observer the copy is spared.
  if (hooks_.observer) observed = s->text;
  const unsigned char first = static_cast<unsigned char>(s->text[0]);
  int result;
  if (first == '<' || (IsCp932LeadByte(first) && s->text.size() >= 2 && s->text[0] == kSpeakerOpen[0] &&
                       s->text[1] == kSpeakerOpen[1])) {
    result = ParseCommand(s->text);
    // The parser's own speaker code is turned into kResultSpeaker, the one on which RunScript
    // stops.
    if (result == kResultSpeakerParsed) {
      state.windows.parts[3].x = state.windows.parts[0].x + 46;
      state.windows.parts[3].y = state.windows.parts[0].y + 32;
      if (hooks_.messageWindow) hooks_.messageWindow->OnSpeaker(*this);
      result = kResultSpeaker;
    }
  } else if (first == '#') {
    storyEnded = 1;
    if (hooks_.gameScreen) hooks_.gameScreen->OnStoryEnd(*this);
    result = kResultEnd;
  } else {
    if (hooks_.messageWindow) hooks_.messageWindow->AppendText(*this, s->text.c_str());
    result = kResultExecute;
  }
  if (hooks_.observer) hooks_.observer->OnStatement(*this, index, observed.c_str(), result);
  return result;
}

int ScriptEngine::RunScript() {
  for (int steps = 0; steps < runBudget; ++steps) {
    const int code = Step();
    switch (code) {
      case kResultExecute:
        ExecuteCommand(code);
        // With this setting each statement that gives kResultExecute, plain text included, ends
        // the run after its effect has been carried out.
        if (stopPerCommand) return kResultClickWait;
        break;
      case kResultClickWait: case kResultTextWait: case kResultWindowImage: case kResultSound:
      case kResultLayer: case kResultTransition: case kResultRenderUpdate: case kResultWindow:
      case kResultTextChoice: case kResultPictureChoice: case kResultEnd: case kResultSpeaker:
        // The effect is started before the run stops, so the caller waits for something already
        // under way.
        ExecuteCommand(code);
        return code;
      case kResultJump:
        if (hooks_.observer) hooks_.observer->OnJump(*this);
        break;
      // Codes such as kResultContinue and kResultError neither stop the run nor reach the
      // executor; the loop goes on at the current counter.
      default:
        break;
    }
  }
  return kResultExecute;
}
