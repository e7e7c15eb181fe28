/*
 * Decides whether this process may run and where its archives lie. CheckSingleInstance refuses
 * while the launcher menu's lock is held, then takes the game's own lock, which stays with the
 * object until it is released. LookUpInstallation fills the installation data from the working
 * directory or from a key=value file. CheckDisc asks for the disc until it is found or the player
 * declines.
 */
#include "app/installation.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "base/log.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "res/resources.h"

namespace {

// Without a host the answer is IDCANCEL, which ends CheckDisc instead of leaving it asking
// forever.
int ShowMessage(const char* text, unsigned type) {
  IHost* host = GetHost();
  return host ? host->MessageBox(text, LoadResourceString(kStringWindowTitle), type) : IDCANCEL;
}

// Reads "NAME=value" lines (CR LF or LF); later lines win.
std::map<std::string, std::string> ReadValues(const std::string& path, bool& ok) {
  std::map<std::string, std::string> values;
  std::string text;
  ok = ReadWholeFile(path, text);
  size_t pos = 0;
  while (ok && pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the first '=' separates, so "A=b=c" gives the name "A" and the value "b=c". Lines
    // without one are skipped.
    size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    // For a last line without a newline this is one past the text's size, which ends the loop.
    pos = end + 1;
  }
  return values;
}

}  // namespace

bool CInstallation::CheckSingleInstance() {
  if (CNamedLock::IsHeldElsewhere(kMenuLockName)) {
    ShowMessage("起動メニューが起動されています、起動メニューを終了して再度起動して下さい。", MB_OK | MB_ICONERROR);
    return false;
  }
  if (instanceLock_.Acquire(kAppLockName)) return true;
  // A failed Acquire does not give its cause, so the lock is queried again: held elsewhere means
  // another copy, otherwise the lock could not be made.
  anotherCopy_ = CNamedLock::IsHeldElsewhere(kAppLockName);
  if (!anotherCopy_) {
    std::fprintf(stderr, "mirasol: the single-instance lock cannot be made (%s)\n",
                 CNamedLock::PathFor(kAppLockName).c_str());
    g_log.Printf("the single-instance lock cannot be made (%s)", CNamedLock::PathFor(kAppLockName).c_str());
  }
  return false;
}

std::string CInstallation::RegistryFilePath() {
  return JoinPath(JoinPath(ConfigDirectory(), "KITEWORKS"), "MIRASOL_T.ini");
}

// The names are appended directly, so installPath must already end with a slash. In registry mode
// the file supplies these paths instead.
void CInstallation::SetArchivePaths() {
  data_.pictArcPath = data_.installPath + "Pict.arc";
  data_.scriptArcPath = data_.installPath + "Script.arc";
  data_.bgmArcPath = data_.installPath + "Bgm.arc";
  data_.voiceArcPath = data_.installPath + "Voice.arc";
  data_.seArcPath = data_.installPath + "Se.arc";
}

bool CInstallation::LookUpInstallation(bool useRegistry) {
  if (!useRegistry) {
    data_.installPath = WithTrailingSlash(CurrentDirectory());
    g_log.Printf("実行Path %s\n", data_.installPath.c_str());
    SetArchivePaths();
    data_.installType = 0;
    data_.mediaType.clear();
    return true;
  }
  bool ok = false;
  auto values = ReadValues(RegistryFilePath(), ok);
  const char* names[] = {"INSTALL_PATH", "PICT_ARC", "SCRIPT_ARC", "BGM_ARC", "VOICE_ARC", "SE_ARC",
                         "INSTALL_TYPE", "MEDIA_TYPE"};
  // All eight names must be present, though a value may be empty. The check comes before any
  // assignment, so a failed lookup leaves the installation data unchanged.
  for (const char* name : names) ok = ok && values.count(name) != 0;
  if (!ok) {
    ShowMessage("ミラソル（体験版）がインストールされていません。", MB_OK | MB_ICONERROR);
    return false;
  }
  // Each value is held in a 260-byte field.
  auto field = [&](const char* name) { return values[name].substr(0, 259); };
  data_.installPath = WithTrailingSlash(field("INSTALL_PATH"));
  data_.pictArcPath = field("PICT_ARC");
  data_.scriptArcPath = field("SCRIPT_ARC");
  data_.bgmArcPath = field("BGM_ARC");
  data_.voiceArcPath = field("VOICE_ARC");
  data_.seArcPath = field("SE_ARC");
  // Text that is not a number gives 0.
  data_.installType = std::atoi(values["INSTALL_TYPE"].c_str());
  data_.mediaType = field("MEDIA_TYPE");
  return true;
}

int CInstallation::CheckDisc() {
  for (;;) {
    for (const std::string& root : OpticalMediaRoots())
      if (FILE* f = std::fopen(JoinPath(root, "MIRA.exe").c_str(), "rb")) {
        // Only the file's existence counts; its content is not read.
        std::fclose(f);
        return 1;
      }
    int answer = ShowMessage("音声を再生する場合は、disc1を挿入しOKボタンを押して下さい。", MB_OKCANCEL | MB_ICONINFORMATION);
    if (answer != IDOK) return 0;
  }
}
