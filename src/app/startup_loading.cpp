// The start-up loading of the game application: the five archives, the tables every screen
// needs, and the settings file.
#include <cstdio>

#include "app/game_app.h"
#include "base/log.h"
#include "graphics/ddraw_manager.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "resources/csv_table.h"
#include "resources/data_keys.h"
#include "resources/key_value_file.h"

namespace {
constexpr const char* kMovieSkipKey = "ムービーの読み飛ばし";
}  // namespace

int CGameApp::StartupLoading() {
  CArchive* archives[] = {&scriptArc, &pictArc, &bgmArc, &seArc, &voiceArc};
  for (CArchive* archive : archives) archive->SetCacheLimit(0);
  GetDirectDrawManager().SetPictureArchive(&pictArc);

  const InstallationData& d = installation.Data();
  const std::string& key = ArchiveIndexKey();
  if (looseDataFolder.empty()) {
    if (!FileExists(d.installPath + "Script.arc")) {
      char text[512];
      std::snprintf(text, sizeof text, "%sファイルがありません", "Script.arc");
      ShowError(text);
      return 0;
    }
    scriptArc.SetKey(key.c_str());
    if (!scriptArc.Open(d.scriptArcPath.c_str())) {
      ShowError("スクリプトのアーカイブがありません");
      return 0;
    }
  }
  pictArc.SetKey(key.c_str());
  if (!pictArc.Open(d.pictArcPath.c_str())) {
    ShowError("画像のアーカイブがありません");
    return 0;
  }
  bgmArc.SetKey(key.c_str());
  if (!bgmArc.Open(d.bgmArcPath.c_str())) {
    ShowError("ＢＧＭのアーカイブがありません");
    return 0;
  }
  seArc.SetKey(key.c_str());
  if (!seArc.Open(d.seArcPath.c_str())) {
    ShowError("ＳＥのアーカイブがありません");
    return 0;
  }
  voiceArc.SetKey(key.c_str());
  bool voices = true;
  if (d.installType == 1) voices = installation.CheckDisc() == 1;
  else voices = FileExists(d.voiceArcPath);
  // Without the voice archive the game runs without voices.
  if (voices && !voiceArc.Open(d.voiceArcPath.c_str())) g_log.Write("Voice.arc cannot be opened");

  CArchive* tables = looseDataFolder.empty() ? &scriptArc : nullptr;
  if (!variables.LoadVariables("num.csv", tables, looseDataFolder)) {
    ShowError("変数データの読み込みに失敗しました");
    return 0;
  }
  if (!LoadTable("iconlist.csv", tables, looseDataFolder, iconTable)) {
    ShowError("アイコンリストの読み込みに失敗しました");
    return 0;
  }
  if (!LoadTable("highlight.csv", tables, looseDataFolder, highlightTable))
    ShowError("マスクCSVデータの読み込みに失敗しました");
  if (!LoadTable("name_plate.csv", tables, looseDataFolder, namePlateTable))
    ShowError("名前プレートデータの読み込みに失敗しました");
  return 1;
}

void CGameApp::LoadSettingFile() {
  std::string sys = JoinPath(dataDirectory, "sys");
  MakeDirectory(sys);
  std::string path = JoinPath(sys, "setting.ini");
  CKeyValueFile settings;
  if (settings.Read(path.c_str(), nullptr)) {
    movieSkip = settings.Get(kMovieSkipKey).rfind("ON", 0) == 0 ? 1 : 0;
    return;
  }
  movieSkip = 0;
  settings.Set(kMovieSkipKey, "OFF");
  if (!settings.Write(path.c_str())) g_log.Printf("%s cannot be written", path.c_str());
}
