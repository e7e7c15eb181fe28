// The start-up loading of the game application: the five archives, the tables every screen
// needs, and the settings file.
#include <cstdio>

#include "app/game_app.h"
#include "base/log.h"
#include "graphics/ddraw_manager.h"
#include "platform/encoding.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "resources/csv_table.h"
#include "resources/data_keys.h"
#include "resources/key_value_file.h"

namespace {
constexpr const char* kMovieSkipKey = "ムービーの読み飛ばし";

// A start-up failure on standard error: the box text, then what was searched and missed.
void ReportStartupFailure(const char* boxText, const std::string& detail) {
  // Both strings are converted from CP932 here, so callers pass them unconverted.
  std::fprintf(stderr, "mirasol: %s\nmirasol: %s\n", Cp932ToUtf8(boxText).c_str(), Cp932ToUtf8(detail).c_str());
}

std::string FolderOf(const std::string& path) {
  // The slash stays on the result: "data/Script.arc" gives "data/", and a bare "Script.arc" gives
  // "./".
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Why an archive could not be had: missing in its folder, or there but unreadable.
std::string ArchiveDetail(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!FileExists(path)) return name + " is missing in the folder " + FolderOf(path);
  return path + " cannot be opened as an archive (damaged, or packed with another key)";
}

}  // namespace

// Explains a table that failed to load by checking again where it was looked for: in the csv
// folder under looseDataFolder when one is set, else inside Script.arc. In both places it tells a
// table that is absent from one that is there but cannot be read.
std::string CGameApp::TableDetail(const char* name) const {
  if (!looseDataFolder.empty()) {
    const std::string path = JoinPath(JoinPath(looseDataFolder, "csv"), name);
    return FileExists(path) ? path + " cannot be read" : std::string(name) + " is missing in the folder " +
                                                             JoinPath(looseDataFolder, "csv") + "/";
  }
  if (!scriptArc.Find(name)) return std::string(name) + " is missing in " + scriptArc.Path();
  return std::string(name) + " in " + scriptArc.Path() + " cannot be read";
}

// The detail goes to standard error only; the player's message shows just the short text.
void CGameApp::StartupError(const char* text, const std::string& detail) {
  ReportStartupFailure(text, detail);
  ShowError(text);
}

// Opens the archives first and the tables after them, because the tables may come out of
// Script.arc. It returns 0 at the first failure the game cannot run with, after reporting it, and
// 1 otherwise.
int CGameApp::StartupLoading() {
  CArchive* archives[] = {&scriptArc, &pictArc, &bgmArc, &seArc, &voiceArc};
  for (CArchive* archive : archives) archive->SetCacheLimit(0);
  GetDirectDrawManager().SetPictureArchive(&pictArc);

  const InstallationData& d = installation.Data();
  const std::string& key = ArchiveIndexKey();
  // With a loose data folder Script.arc is neither required nor opened; the tables are then read
  // from that folder.
  if (looseDataFolder.empty()) {
    if (!FileExists(d.installPath + "Script.arc")) {
      char text[512];
      std::snprintf(text, sizeof text, "%sファイルがありません", "Script.arc");
      StartupError(text, "Script.arc is missing in the folder " + FolderOf(d.scriptArcPath));
      return 0;
    }
    scriptArc.SetKey(key.c_str());
    if (!scriptArc.Open(d.scriptArcPath.c_str())) {
      StartupError("スクリプトのアーカイブがありません", ArchiveDetail(d.scriptArcPath));
      return 0;
    }
  }
  pictArc.SetKey(key.c_str());
  if (!pictArc.Open(d.pictArcPath.c_str())) {
    StartupError("画像のアーカイブがありません", ArchiveDetail(d.pictArcPath));
    return 0;
  }
  bgmArc.SetKey(key.c_str());
  if (!bgmArc.Open(d.bgmArcPath.c_str())) {
    StartupError("ＢＧＭのアーカイブがありません", ArchiveDetail(d.bgmArcPath));
    return 0;
  }
  seArc.SetKey(key.c_str());
  if (!seArc.Open(d.seArcPath.c_str())) {
    StartupError("ＳＥのアーカイブがありません", ArchiveDetail(d.seArcPath));
    return 0;
  }
  voiceArc.SetKey(key.c_str());
  bool voices = true;
  // Install type 1 relies on the disc check, other types on the file being present. A negative
  // answer is no error: voiceArc is simply left unopened.
  if (d.installType == 1) voices = installation.CheckDisc() == 1;
  else voices = FileExists(d.voiceArcPath);
  // Without the voice archive the game runs without voices.
  if (voices && !voiceArc.Open(d.voiceArcPath.c_str())) g_log.Write("Voice.arc cannot be opened");

  // A null archive goes together with a loose folder, so the loaders below get exactly one of the
  // two sources.
  CArchive* tables = looseDataFolder.empty() ? &scriptArc : nullptr;
  if (!variables.LoadVariables("num.csv", tables, looseDataFolder)) {
    StartupError("変数データの読み込みに失敗しました", TableDetail("num.csv"));
    return 0;
  }
  if (!LoadTable("iconlist.csv", tables, looseDataFolder, iconTable)) {
    StartupError("アイコンリストの読み込みに失敗しました", TableDetail("iconlist.csv"));
    return 0;
  }
  // Unlike the two tables before it, this one and name_plate.csv do not end the start-up: the
  // message is shown and loading goes on.
  if (!LoadTable("highlight.csv", tables, looseDataFolder, highlightTable))
    StartupError("マスクCSVデータの読み込みに失敗しました", TableDetail("highlight.csv"));
  if (!LoadTable("name_plate.csv", tables, looseDataFolder, namePlateTable))
    StartupError("名前プレートデータの読み込みに失敗しました", TableDetail("name_plate.csv"));
  // LoadExtraTables covers several tables, so it hands back the name of the one that failed for
  // TableDetail to explain.
  std::string failedTable;
  if (!LoadExtraTables(extraTables, tables, looseDataFolder, &failedTable)) {
    // The table's own message box has been shown; standard error says where it was looked for.
    std::fprintf(stderr, "mirasol: %s\n", Cp932ToUtf8(TableDetail(failedTable.c_str())).c_str());
    return 0;
  }
  return 1;
}

// Reads the movie skip setting, or creates setting.ini with the default when it cannot be read.
// The sys folder is made first, since the write at the end needs it.
void CGameApp::LoadSettingFile() {
  std::string sys = JoinPath(dataDirectory, "sys");
  MakeDirectory(sys);
  std::string path = JoinPath(sys, "setting.ini");
  CKeyValueFile settings;
  if (settings.Read(path.c_str(), nullptr)) {
    // This is a prefix test: any value that begins with "ON" switches skipping on, and everything
    // else, "on" included, leaves it off.
    movieSkip = settings.Get(kMovieSkipKey).rfind("ON", 0) == 0 ? 1 : 0;
    return;
  }
  movieSkip = 0;
  settings.Set(kMovieSkipKey, "OFF");
  // A failed write is only logged; movieSkip already holds its default, so the run goes on.
  if (!settings.Write(path.c_str())) g_log.Printf("%s cannot be written", path.c_str());
}
