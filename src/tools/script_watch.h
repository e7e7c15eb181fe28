// Watches the loose file of the running script: asked once a frame, it looks at the file's
// change stamp at most once a second and says when the script should be read again. A change of
// script (a jump to another file) only starts watching the new one.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class CScriptWatch {
 public:
  // stampOf gives a file's change stamp (0 when it cannot be had).
  explicit CScriptWatch(std::function<uint64_t(const std::string&)> stampOf) : stampOf_(std::move(stampOf)) {}

  // True when path (the running script's file) changed since it was last seen.
  bool Changed(const std::string& path, uint32_t nowMs);
  // After a reload: the file as it is now is the one running.
  void Seen(const std::string& path);

 private:
  std::function<uint64_t(const std::string&)> stampOf_;
  std::string path_;
  uint64_t stamp_ = 0;
  uint32_t lastLook_ = 0;
  bool looked_ = false;
};
