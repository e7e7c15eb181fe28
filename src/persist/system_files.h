// Keeps the system data and the read flags on disk while the game runs: both are written when
// they differ from what was last loaded or written, at the moments the game chooses (return to
// the title, shut-down) and at most once a minute in between, so that a crash loses at most a
// minute of settings and read marks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CReadFlags;
class IScriptVariables;
struct SystemData;

class CSystemFiles {
 public:
  static constexpr uint32_t kIntervalMs = 60000;

  void Attach(SystemData* data, CReadFlags* flags, IScriptVariables* variables, std::string dataDirectory);
  // What is on disk now (after loading): later writes happen only for changes against this.
  void Remember(uint32_t now);
  // Writes whichever of the two files changed. False when a write failed.
  bool WriteIfChanged(uint32_t now);
  // Once kIntervalMs have passed since the last write or check: WriteIfChanged. True when
  // nothing failed.
  bool Tick(uint32_t now);

 private:
  std::vector<uint8_t> SystemImage() const;

  SystemData* data_ = nullptr;
  CReadFlags* flags_ = nullptr;
  IScriptVariables* variables_ = nullptr;
  std::string dataDirectory_;
  std::vector<uint8_t> writtenSystem_, writtenFlags_;
  uint32_t lastCheck_ = 0;
};
