/*
 * Runs a script built from one table of statements through a ScriptEngine whose hooks all point at
 * a single Recorder. The table is both the input and the expected result: its statements are
 * joined into the script, then its codes and hook names are compared with what the Recorder
 * collected. The observer callback gives the ordered trace of statements and result codes, while
 * the other callbacks give the set of hooks reached under each command name. A last check goes the
 * other way and looks up each command of the engine's own table in the script text.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "script/script_engine.h"
#include "resources/script_files.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"

namespace {

// Every hook of every owner, recording which owner received which command.
class Recorder : public IMessageWindowHook, public IChoiceHook, public ITransitionHook, public ISoundHook,
                 public IWeatherHook, public IMovieHook, public IDateHook, public IScheduleHook,
                 public IGameScreenHook, public IScriptObserver, public ISceneExecutor {
 public:
  // Plain text and speaker lines are filed under the fixed keys "text" and "名前" instead of
  // e.command.name; the final loop of the test builds the same two keys.
  void AppendText(ScriptEngine&, const char*) override { Note("window", "text"); }
  void OnSpeaker(ScriptEngine&) override { Note("window", "名前"); }
  void OnWindowCommand(ScriptEngine& e, ScriptCommandId, const ParsedCommand&) override { Note("window", e); }
  void OnChoiceCommand(ScriptEngine& e, ScriptCommandId, const ParsedCommand&) override { Note("choice", e); }
  bool StartTransition(ScriptEngine& e, const ParsedCommand&, CDirectDrawSurface*, CDirectDrawSurface*) override {
    Note("transition", e);
    return false;
  }
  void StartEffect(ScriptEngine& e, const ParsedCommand&) override { Note("transition", e); }
  void OnSoundCommand(ScriptEngine& e, ScriptCommandId, int, const ParsedCommand&) override { Note("sound", e); }
  // Has an owner name of its own, so that an entry can demand both sound callbacks; under "sound"
  // alone a missing completion call would go unnoticed.
  void CompleteSoundCommand(ScriptEngine& e, ScriptCommandId, int, const ParsedCommand&) override {
    Note("sound-complete", e);
  }
  void OnWeatherCommand(ScriptEngine& e, ScriptCommandId, const ParsedCommand&) override { Note("weather", e); }
  void PlayMovie(ScriptEngine& e, const char*) override { Note("movie", e); }
  void ShowDate(ScriptEngine& e, const ParsedCommand&) override { Note("date", e); }
  void PlayStart(ScriptEngine& e) override { Note("schedule", e); }
  void PlayEnd(ScriptEngine& e) override { Note("schedule", e); }
  void OnSystemIcon(ScriptEngine& e, bool) override { Note("screen", e); }
  void OnTitleReturn(ScriptEngine& e) override { Note("screen", e); }
  // No table entry looks up "#"; the end of the story is checked through the statement trace and
  // storyEnded instead.
  void OnStoryEnd(ScriptEngine&) override { Note("screen", "#"); }
  // Keeps duplicates and order, unlike the owners map, because the test compares the whole vector
  // with the expected run.
  void OnStatement(ScriptEngine&, int, const char* statement, int result) override {
    statements.emplace_back(statement, result);
  }
  void OnJump(ScriptEngine&) override { ++jumps; }
  void ExecuteSceneCommand(ScriptEngine& e, ScriptCommandId, const ParsedCommand&) override { Note("scene", e); }

  // The test looks hooks up by the spelling in the script, so command.name has to keep it: "bgset"
  // and "BgSet" are separate keys, and a closing command keeps its slash, as in "/WinFontColor".
  void Note(const std::string& owner, ScriptEngine& e) { Note(owner, e.command.name); }
  // A set absorbs repeated calls, so the check tells which hooks a command reached but not how
  // often.
  void Note(const std::string& owner, const std::string& name) { owners[name].insert(owner); }

  std::vector<std::pair<std::string, int>> statements;
  std::map<std::string, std::set<std::string>> owners;  // command name -> hooks reached
  int jumps = 0;
};

struct Entry {
  // May start with a [label]. The label goes into the script but is stripped before the trace is
  // compared.
  const char* statement;
  // The result that OnStatement must report for this statement.
  int code;
  const char* hooks;  // hooks that must be reached, space-separated ("" none)
};

// The vocabulary with the result code and owner of each command, in script order.
const Entry kEntries[] = {
    {"<BgSet bg.bmp>", 11, "scene"}, {"<BgSetColor 1,2,3>", 11, "scene"}, {"<BgSetXY 1,2>", 11, "scene"},
    {"<BgSetRate Def>", 11, "scene"}, {"<BgSetARGB -1,0,0,0,0>", 11, "scene"},
    {"<ChrSet 0, c.bmp>", 11, "scene"}, {"<ChrSetXY 0,1,2>", 11, "scene"},
    {"<ChrSetARGB 0,0,0,0,0>", 11, "scene"}, {"<ChrSetParts 0,del,0,0>", 11, "scene"},
    {"<ChrSetPry 0,1>", 11, "scene"}, {"<ChrDel ALL>", 11, "scene"}, {"<ChrMove>", 11, ""},
    {"<UpDate Normal>", 12, "scene"}, {"<Effect Shake>", 12, "transition"}, {"<SatouEffect OFF>", 12, "scene"},
    {"<Reversal OFF>", 12, "scene"}, {"<WeatherMask OFF>", 1, "weather"}, {"<Rain OFF>", 1, "weather"},
    {"<Snow OFF>", 1, "weather"}, {"<Leaf OFF>", 1, "weather"}, {"<RainPow 0>", 1, "weather"},
    {"<SnowPow 0>", 1, "weather"}, {"<SnowSpeed 32>", 1, "weather"}, {"<LeafPow 0>", 1, "weather"},
    {"<CameraPosition 0,0,-2>", 1, "weather"}, {"<CameraDirection 0,0,0>", 1, "weather"},
    {"<WindDirection 0,0,0>", 1, "weather"}, {"<WorldSize 1,1,1>", 1, ""}, {"<Blur>", 1, ""}, {"<Blur2>", 1, ""},
    {"<Mov a,1>", 1, ""}, {"<Add a,1>", 1, ""}, {"<Sub a,1>", 1, ""}, {"<Mul a,2>", 1, ""}, {"<Div a,2>", 1, ""},
    {"<Mod a,2>", 1, ""}, {"<Inc a>", 1, ""}, {"<Dec a>", 1, ""}, {"<Rnd a,1,4>", 1, ""},
    {"<If Next, a==99>", 0, ""}, {"<If Next, 1==1>", 16, ""}, {"[Next]<Jump J1>", 16, ""},
    {"[J1]<JumpR C1>", 16, ""}, {"<JumpClear>", 1, ""},
    {"<SltAdd 0,L,t>", 1, ""}, {"<SltDel all>", 1, ""}, {"<SltRun>", 17, "choice"},
    {"<SltMaskAdd 0,L,1,2,3>", 1, ""}, {"<SltMaskDel all>", 1, ""}, {"<SltMaskSet m.bmp>", 1, "choice"},
    {"<SltMaskRun>", 18, "choice"}, {"<WinFrame ON>", 14, "window"}, {"<WinClear>", 14, "window"},
    {"<WinPos Def,Def>", 14, "window"}, {"<WinFontColor 1,2,3>", 1, "window"}, {"</WinFontColor>", 1, "window"},
    {"<WinFontSize 0,0>", 1, "window"}, {"<WinCurrent 0>", 1, "window"}, {"<WinNumber 5>", 1, "window"},
    {"<WinRubi 字,じ>", 1, "window"}, {"<WinSetPry 0,1,2>", 14, "window"}, {"<WinDisplay ON>", 1, "window"},
    {"<WinImage w.bmp>", 6, "window"}, {"<CR>", 1, "window"}, {"<KW>", 2, "window"}, {"<TW>", 3, "window"},
    {"<SceneSet s>", 1, ""}, {"<SndLoad bgm01,a.ogg>", 1, "sound sound-complete"},
    {"<SndPlay se01,b.ogg>", 9, "sound sound-complete"}, {"<SndStop voice03>", 9, "sound sound-complete"},
    {"<MoviePlay m.mpg>", 9, "movie"}, {"<CursorSet>", 1, ""}, {"<SystemIcon ON>", 14, "screen"},
    {"<TitleReturn>", 14, "screen"}, {"<WaitIcon ON>", 1, ""}, {"<SysLock OFF>", 1, ""}, {"<SyncStart>", 1, ""},
    {"<SyncEnd a>", 1, ""}, {"<Date>", 12, "date"}, {"<DateWin>", 1, ""}, {"<PlayStart>", 12, "schedule"},
    {"<PlayEnd>", 12, "schedule"}, {"<RenderTarget>", 1, ""}, {"<RenderInit>", 1, ""}, {"<RenderCopy>", 1, ""},
    {"<RenderFlip>", 1, ""}, {"<RenderUpdate>", 13, ""}, {"<RenderSet>", 10, ""}, {"<ObjSetBg>", 1, ""},
    {"<ObjSet>", 1, ""}, {"<ObjSetPos>", 1, ""}, {"<ObjSetARGB>", 1, ""}, {"<ObjDel>", 1, ""},
    {"<ObjCopy>", 1, ""}, {"<ObjMove>", 1, ""}, {"<ObjPry>", 1, ""}, {"<ObjSetCol>", 1, ""}, {"<Face>", 1, ""},
    {"<NoSuchCommand 1>", 0, ""}, {"<SndPlay piano,x.ogg>", 21, ""}, {"<bgset lower.bmp>", 11, "scene"},
    {"【名】", 22, "window"}, {"plain text", 1, "window"},
};

// Turns "[Next]<Jump J1>" into "<Jump J1>", the form in which the observer must report it. With no
// closing bracket, find gives npos, npos + 1 wraps to 0 and the statement comes back whole.
std::string Strip(const std::string& statement) {
  return statement[0] == '[' ? statement.substr(statement.find(']') + 1) : statement;
}

TEST(Vocabulary, EveryCommandIsVisitedWithItsCodeAndReachesItsOwner) {
  CMemoryScriptFiles files;
  std::string script;
  for (const Entry& e : kEntries) script += std::string(e.statement) + "\r\n";
  // The subroutine stands after "#", so it runs only when JumpR C1 calls it. Placed earlier, the
  // script would fall through into <Return>.
  script += "#\r\n[C1]<Return>\r\n";
  files.Add("main.txt", script);
  VariableTable table;
  // The arithmetic and If entries all work on this one variable.
  table.LoadFromText("name,initial,min,max\r\na,0,-1000,1000\r\n");
  CVariableBinding binding(table);
  Recorder recorder;
  // Declared after the files, binding and recorder it is given, so it is destroyed before them.
  ScriptEngine engine;
  engine.SetScriptFiles(&files);
  engine.SetVariables(&binding);
  engine.SetScene(&recorder);
  ScriptHooks& hooks = engine.Hooks();
  hooks.messageWindow = &recorder;
  hooks.choices = &recorder;
  hooks.transitions = &recorder;
  hooks.sound = &recorder;
  hooks.weather = &recorder;
  hooks.movies = &recorder;
  hooks.date = &recorder;
  hooks.schedule = &recorder;
  hooks.gameScreen = &recorder;
  hooks.observer = &recorder;
  ASSERT_EQ(engine.LoadScript("main.txt"), 1);
  // The limit makes an engine that never sets storyEnded fail at the next assertion instead of
  // hanging the test.
  for (int i = 0; i < 500 && !engine.storyEnded; ++i) engine.RunScript();
  ASSERT_TRUE(engine.storyEnded);

  std::vector<std::pair<std::string, int>> expected;
  // The trace can follow table order because the taken If and the Jump both lead to the entry
  // directly below them. JumpR C1 is the exception: its <Return> runs before the next entry, so it
  // is inserted here with code 16.
  for (const Entry& e : kEntries) {
    expected.emplace_back(Strip(e.statement), e.code);
    if (std::string(e.statement).find("<JumpR C1>") != std::string::npos) expected.emplace_back("<Return>", 16);
  }
  expected.emplace_back("#", 20);
  EXPECT_EQ(recorder.statements, expected);
  // The taken If, Jump, JumpR and Return make four; the If with a==99 has code 0 and does not
  // jump.
  EXPECT_EQ(recorder.jumps, 4);

  // Every command of the vocabulary appears in the script above.
  int count = 0;
  const ScriptCommandInfo* table_ = ScriptCommandTable(count);
  for (int i = 0; i < count; ++i) {
    const std::string name = std::string("<") + table_[i].name;
    // The character after the name must be a space or ">", or a longer command would hide a
    // missing one: "<RainPow 0>" contains "<Rain" but not "<Rain " or "<Rain>".
    const bool present = script.find(name + " ") != std::string::npos || script.find(name + ">") != std::string::npos;
    EXPECT_TRUE(present) << table_[i].name;
  }

  for (const Entry& e : kEntries) {
    const std::string s = Strip(e.statement);
    // For "<BgSet bg.bmp>" the first space is at 6, so substr(1, 5) gives "BgSet"; for "<CR>" the
    // ">" at 3 gives "CR". Without a leading "<", a 'p' means the plain text entry and anything
    // else the speaker entry.
    std::string name = s[0] == '<' ? s.substr(1, s.find_first_of(" >") - 1) : (s[0] == 'p' ? "text" : "名前");
    std::set<std::string> want;
    std::string hooksText = e.hooks;
    // Splits at spaces: "sound sound-complete" gives "sound" for 0 to 5, then the rest from 6,
    // where no further space ends the loop. An empty string never enters it, leaving want empty.
    for (size_t pos = 0; pos < hooksText.size();) {
      const size_t end = hooksText.find(' ', pos);
      want.insert(hooksText.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
      if (end == std::string::npos) break;
      pos = end + 1;
    }
    // The owners map is keyed by name alone, so "SndPlay" already holds both sound hooks from the
    // se01 entry and could not equal this entry's empty set.
    if (name == "SndPlay" && e.code == 21) continue;  // shares its name with a valid entry
    // operator[] creates an empty set for a name that was never noted, which is what an entry
    // without hooks must match.
    EXPECT_EQ(recorder.owners[name], want) << s;
  }
}

}  // namespace
