// gamegen: builds the demo game's data from its sources. It draws every picture, synthesises
// every sound, copies the scripts and tables with the line ends the engine reads, and checks the
// scripts against the tables and the generated files, so that authors see their mistakes at
// build time, then plays the story along every path. Usage:
// gamegen --source GAME_DIR --out OUT_DIR [--jobs N] [--verbose]
// gamegen --icons THEME_DIR   (only the application icon, in the icon theme's sizes)
#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app_icon.h"
#include "jobs.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "story_walk.h"
#include "tools/game_files.h"
#include "tools/game_lint.h"
#include "utf8.h"

namespace {

std::vector<std::string> ListFiles(const std::string& dir, const char* ext) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > std::strlen(ext) && n.compare(n.size() - std::strlen(ext), std::string::npos, ext) == 0)
        names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Copies one UTF-8 source with CR LF line ends; every character must exist in cp932.
bool CopyText(const std::string& from, const std::string& to) {
  std::string text;
  if (!ReadWholeFile(from, text)) {
    std::fprintf(stderr, "gamegen: cannot read %s\n", from.c_str());
    return false;
  }
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::string out;
  bool ok = true;
  int lineNo = 0;
  for (const std::string& line : SplitLines(text)) {
    ++lineNo;
    if (Cp932ToUtf8(Utf8ToCp932(line)) != line) {
      std::fprintf(stderr, "%s:%d: a character has no cp932 form (wave dash, minus and long dashes are common ones)\n",
                   from.c_str(), lineNo);
      ok = false;
    }
    out += line;
    out += "\r\n";
  }
  if (!WriteFileAtomically(to, out.data(), out.size())) {
    std::fprintf(stderr, "gamegen: cannot write %s\n", to.c_str());
    return false;
  }
  return ok;
}

// The lint over the generated folder; its problems go to standard error as file:line: message.
bool LintOutput(const std::string& out) {
  CGameFiles files;
  std::string error;
  if (!files.Open(out, "", error)) {
    std::fprintf(stderr, "gamegen: %s\n", error.c_str());
    return false;
  }
  const std::vector<LintProblem> problems = LintGame(files);
  for (const LintProblem& p : problems) std::fprintf(stderr, "%s\n", FormatLintProblem(p).c_str());
  return problems.empty();
}

bool MakeDirs(const std::string& path) {
  std::string partial;
  for (size_t i = 0; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') {
      partial = path.substr(0, i);
      if (!partial.empty() && !DirectoryExists(partial) && !MakeDirectory(partial)) return false;
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, out, icons;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--verbose")) verbose = true;
    else if (i + 1 >= argc) break;
    else if (!std::strcmp(argv[i], "--source")) source = argv[++i];
    else if (!std::strcmp(argv[i], "--out")) out = argv[++i];
    else if (!std::strcmp(argv[i], "--icons")) icons = argv[++i];
    else if (!std::strcmp(argv[i], "--jobs")) threads = std::max(1, std::atoi(argv[++i]));
  }
  if (!icons.empty()) return WriteApplicationIcons(icons, "mirasol") ? 0 : 1;
  if (source.empty() || out.empty()) {
    std::fprintf(stderr, "usage: gamegen --source GAME_DIR --out OUT_DIR [--jobs N] [--verbose]\n");
    return 2;
  }
  OutputDirs dirs{source, JoinPath(out, "script"), JoinPath(out, "pict"), JoinPath(out, "bgm"), JoinPath(out, "se"),
                  JoinPath(out, "voice"), JoinPath(out, "movie")};
  for (const std::string* d : {&dirs.script, &dirs.pict, &dirs.bgm, &dirs.se, &dirs.voice, &dirs.movie})
    if (!MakeDirs(*d)) {
      std::fprintf(stderr, "gamegen: cannot create %s\n", d->c_str());
      return 1;
    }

  bool ok = true;
  for (const char* sub : {"script", "table"})
    for (const char* ext : {".txt", ".csv"}) {
      std::string dir = JoinPath(source, sub);
      for (const std::string& name : ListFiles(dir, ext)) ok &= CopyText(JoinPath(dir, name), JoinPath(dirs.script, name));
    }

  std::vector<Job> jobs;
  // The slowest jobs (music) come first so that they start first.
  AddMusicJobs(jobs, dirs);
  AddMovieJobs(jobs, dirs);
  ok &= AddVoiceJobs(jobs, dirs);
  AddEffectJobs(jobs, dirs);
  AddBackgroundJobs(jobs, dirs);
  AddEventPictureJobs(jobs, dirs);
  AddCharacterJobs(jobs, dirs);
  AddSystemPictureJobs(jobs, dirs);
  AddTransitionPictureJobs(jobs, dirs);
  AddTitlePictureJobs(jobs, dirs);
  AddExtrasPictureJobs(jobs, dirs);
  AddSchedulePictureJobs(jobs, dirs);
  AddFlowChartPictureJobs(jobs, dirs);
  AddWeatherPictureJobs(jobs, dirs);

  std::atomic<size_t> next{0};
  std::atomic<bool> allOk{true};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::min<size_t>(threads, jobs.size()); ++t)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < jobs.size();)
        if (!jobs[i].run()) allOk = false;
    });
  for (std::thread& t : pool) t.join();
  ok &= allOk;

  // The output is a folder of loose files in the lint's layout: the game is checked by the same
  // lint authors run on theirs. The walk needs sound scripts: it runs only when the lint found
  // nothing.
  if (ok && LintOutput(out)) ok &= WalkStory(dirs, verbose);
  else ok = false;
  if (!ok) {
    std::fprintf(stderr, "gamegen: the game data has errors (see above)\n");
    return 1;
  }
  return 0;
}
