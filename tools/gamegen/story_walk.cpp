/*
 * Loads the scripts into memory as CP932 and plays them through the script engine again and again,
 * each time with a different list of picks. Play follows one such list and reports how many
 * options each choice point offered; WalkStory uses those counts to work out the next list. One
 * engine and one variable table serve all runs, and Play resets the engine state before it loads
 * the start script. A failed run ends the search for that start script and makes the whole result
 * false.
 */
#include "story_walk.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/paths.h"
#include "screens/schedule_screen.h"
#include "script/script_engine.h"
#include "resources/script_files.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"
#include "utf8.h"

namespace {

constexpr int kStepLimit = 200000;

std::string Lower932(const std::string& s) {
  std::string o = s;
  for (char& c : o)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return o;
}

// Entry i of choiceCounts belongs to entry i of the path given to Play. The counts are what
// WalkStory needs to advance the path.
struct Outcome {
  bool ok = true;
  std::vector<int> choiceCounts;  // how many options each choice point offered
  std::string summary;
};

// Unused slots are left out, so a pick counts offered options and not slots: with slots 0 and 2 in
// use, pick 1 means slot 2. The pointers refer to the records passed in and hold only as long as
// those do.
std::vector<const ChoiceRecord*> Offered(const ChoiceRecord* records, bool picture) {
  std::vector<const ChoiceRecord*> offered;
  for (int i = 0; i < ScriptState::kChoices; ++i) {
    const ChoiceRecord& r = records[i];
    if (picture ? r.kind == 1 : r.text[0] != 0) offered.push_back(&r);
  }
  return offered;
}

// The buttons the schedule screen offers now, as their "SEL_PID" values (the end button last).
std::vector<int> OfferedSchedule(VariableTable& table) {
  const char* prefix = CScheduleScreen::PrefixOf(table.GetValue("SEL_CID"));
  std::vector<int> pids;
  for (int b = 0; b < CScheduleScreen::kCommands; ++b)
    if (table.GetValue(CScheduleScreen::CommandVariable(prefix, b).c_str()) == 1) pids.push_back(CScheduleScreen::PidOf(b));
  // Added without a condition, so the list is never empty and Play can index it without a check.
  pids.push_back(CScheduleScreen::PidOf(CScheduleScreen::kEndButton));
  return pids;
}

bool IsPlayStart(const ScriptEngine& e) {
  std::string name = e.command.name;
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return name == "playstart";
}

std::string Where(const ScriptEngine& e) {
  std::string text;
  int line = 0;
  e.program.GetStatement(e.state.counter - 1, text, line);
  return Cp932ToUtf8(e.state.fileName) + ":" + std::to_string(line) + ": " + Cp932ToUtf8(text);
}

// Takes pick path[i] at choice point i and the first option once the path runs out: {1} in a story
// with three points plays 1, 0, 0. Text choices, picture choices and schedule screens share this
// one numbering.
Outcome Play(ScriptEngine& engine, VariableTable& table, const char* start, const std::vector<int>& path) {
  Outcome out;
  engine.ResetState();
  engine.storyEnded = 0;
  if (!engine.LoadScript(start)) {
    out.ok = false;
    out.summary = std::string(start) + " cannot be loaded";
    return out;
  }
  std::string route;
  for (int steps = 0; steps < kStepLimit; ++steps) {
    const int code = engine.Step();
    // The run is marked as failed but goes on, so later errors on the same path are printed as
    // well.
    if (code == kResultError) {
      std::fprintf(stderr, "%s: script error on this path\n", Where(engine).c_str());
      out.ok = false;
    } else if (code == kResultTextChoice || code == kResultPictureChoice) {
      const bool picture = code == kResultPictureChoice;
      std::vector<const ChoiceRecord*> offered =
          Offered(picture ? engine.state.pictureChoices : engine.state.textChoices, picture);
      // With nothing on offer this is not counted as a choice point, so the path indices stay in
      // step with choiceCounts.
      if (offered.empty()) continue;
      size_t point = out.choiceCounts.size();
      out.choiceCounts.push_back(int(offered.size()));
      int pick = point < path.size() ? path[point] : 0;
      const ChoiceRecord* chosen = offered[size_t(pick)];
      route += (route.empty() ? "" : " > ") + Cp932ToUtf8(chosen->label);
      if (!engine.GotoLabel(chosen->label)) {
        std::fprintf(stderr, "%s: choice label [%s] does not exist\n", Where(engine).c_str(),
                     Cp932ToUtf8(chosen->label).c_str());
        out.ok = false;
        return out;
      }
    } else if (code == kResultTransition && IsPlayStart(engine)) {
      // The player's pick on the schedule screen, as the screen writes it.
      std::vector<int> offered = OfferedSchedule(table);
      size_t point = out.choiceCounts.size();
      out.choiceCounts.push_back(int(offered.size()));
      int pid = offered[size_t(point < path.size() ? path[point] : 0)];
      table.SetValue("SEL_PID", pid);
      route += (route.empty() ? "" : " > ") + std::string("PID") + std::to_string(pid);
    } else if (code == kResultEnd) {
      std::string text;
      int line = 0;
      bool marker = engine.program.GetStatement(engine.state.counter - 1, text, line) && !text.empty() &&
                    text[0] == '#';
      // A good end needs both the '#' statement and the start file itself. Only the engine's file
      // name is lowered, so start must be given in lower case.
      if (!marker || Lower932(engine.state.fileName) != start) {
        std::fprintf(stderr, "%s: the story ran off the end of a file instead of reaching '#'\n",
                     Cp932ToUtf8(engine.state.fileName).c_str());
        out.ok = false;
      }
      if (engine.state.depth != 0) {
        std::fprintf(stderr, "%s: the story ended inside %d JumpR call(s)\n", start, engine.state.depth);
        out.ok = false;
      }
      out.summary = route + "  =>";
      for (const char8_t* v : {u8"結末", u8"好感度", u8"貝殻", u8"写真"}) {
        std::string name = Utf8ToCp932(FromU8(v));
        out.summary += " " + FromU8(v) + "=" + std::to_string(table.GetValue(name.c_str()));
      }
      return out;
    }
  }
  // Reached only when the step limit is used up, which is how a story that loops for ever is
  // caught.
  std::fprintf(stderr, "%s: no end after %d statements on path %s\n", start, kStepLimit, route.c_str());
  out.ok = false;
  return out;
}

}  // namespace

bool WalkStory(const OutputDirs& dirs, bool verbose) {
  CMemoryScriptFiles files;
  std::vector<std::string> names;
  if (DIR* d = opendir(dirs.script.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  // readdir returns names in no fixed order; sorting makes the load order the same everywhere.
  std::sort(names.begin(), names.end());
  std::string numCsv;
  for (const std::string& n : names) {
    std::string text;
    if (!ReadWholeFile(JoinPath(dirs.script, n), text)) continue;
    std::string cp932 = Utf8ToCp932(text);
    if (n == "num.csv") numCsv = cp932;
    files.Add(n, cp932);
  }
  VariableTable table;
  table.LoadFromText(numCsv);
  CVariableBinding variables(table);
  ScriptEngine engine;
  engine.SetScriptFiles(&files);
  engine.SetVariables(&variables);

  // Every combination of choices, counted like an odometer whose wheels are found on the way;
  // the story and, when there is one, the extra story of the title's extras menu.
  bool ok = true;
  int paths = 0;
  for (const char* start : {"main.txt", "special.txt"}) {
    if (std::find(names.begin(), names.end(), start) == names.end()) continue;
    std::vector<int> path;
    for (int runs = 0; runs < 1000; ++runs) {
      Outcome o = Play(engine, table, start, path);
      ++paths;
      ok &= o.ok;
      if (verbose && o.ok) std::printf("story: %s %s\n", start, o.summary.c_str());
      if (!o.ok) break;
      // Points beyond the given path were played with option 0, so they are filled in as zeros
      // before counting on.
      path.resize(o.choiceCounts.size(), 0);
      int i = int(path.size()) - 1;
      while (i >= 0 && path[size_t(i)] + 1 >= o.choiceCounts[size_t(i)]) --i;
      if (i < 0) break;
      ++path[size_t(i)];
      // Later wheels are dropped because another pick here may lead to other choice points. With
      // counts {2, 3} the runs are {}, {0,1}, {0,2}, {1}, {1,1}, {1,2}: six in all.
      path.resize(size_t(i) + 1);
    }
  }
  if (verbose) std::printf("story: %d paths played to the end\n", paths);
  return ok;
}
