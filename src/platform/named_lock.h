// Named process-wide locks: a lock file "<name>.lock" in the runtime directory held with flock.
// A name is "open" while some process holds its lock; the lock ends with the holder's process.
#pragma once
#include <string>

class CNamedLock {
 public:
  CNamedLock() = default;
  ~CNamedLock();
  CNamedLock(const CNamedLock&) = delete;
  CNamedLock& operator=(const CNamedLock&) = delete;

  // Takes the lock; false when another holder has it (or the file cannot be made).
  bool Acquire(const std::string& name);
  void Release();
  bool Held() const { return fd_ >= 0; }

  // True when some process holds the named lock at this moment.
  static bool IsHeldElsewhere(const std::string& name);
  // Where the lock files live (settable for tests).
  static void SetDirectory(const std::string& dir);
  static std::string PathFor(const std::string& name);

 private:
  int fd_ = -1;
};
