// Where the game is installed and that only one copy of it runs.
#pragma once
#include <string>

#include "platform/named_lock.h"

struct InstallationData {
  std::string installPath;  // the data directory, ending with '/'
  std::string pictArcPath, scriptArcPath, bgmArcPath, voiceArcPath, seArcPath;
  int installType = 0;      // 1: the voices are read from the game disc
  std::string mediaType;    // kept, not interpreted
};

constexpr const char* kAppLockName = "mirasol_t_app";
constexpr const char* kMenuLockName = "mirasol_t_menu";

class CInstallation {
 public:
  // True when the game may start and now holds the game's lock.
  bool CheckSingleInstance();
  // After a failed check: another copy of the game holds the lock (not the launcher menu, not a
  // lock that could not be made).
  bool AnotherCopyRunning() const { return anotherCopy_; }
  // Working-directory mode, or the configuration-file mode that stands for the registry.
  bool LookUpInstallation(bool useRegistry);
  // 1 when the game disc is found, 0 when the player gives up.
  int CheckDisc();
  void ReleaseInstance() { instanceLock_.Release(); }

  InstallationData& Data() { return data_; }
  const InstallationData& Data() const { return data_; }

  // The key=value file read in registry mode.
  static std::string RegistryFilePath();

 private:
  void SetArchivePaths();

  InstallationData data_;
  CNamedLock instanceLock_;
  bool anotherCopy_ = false;
};
