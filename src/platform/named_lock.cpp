/*
 * Turns a lock name into a file path and holds an exclusive flock on that file through an open
 * descriptor. The file stays after release, so only trying the lock tells whether it is held.
 */
#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/paths.h"

namespace {
std::string g_lockDirectory;
}

CNamedLock::~CNamedLock() { Release(); }

void CNamedLock::SetDirectory(const std::string& dir) { g_lockDirectory = dir; }

std::string CNamedLock::PathFor(const std::string& name) {
  const std::string dir = g_lockDirectory.empty() ? RuntimeDirectory() : g_lockDirectory;
  return dir.empty() ? std::string() : JoinPath(dir, name + ".lock");
}

bool CNamedLock::Acquire(const std::string& name) {
  // The old lock goes first, so a failed call leaves nothing held.
  Release();
  const std::string path = PathFor(name);
  if (path.empty()) return false;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void CNamedLock::Release() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

bool CNamedLock::IsHeldElsewhere(const std::string& name) {
  const std::string path = PathFor(name);
  if (path.empty()) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;  // never created: nobody holds it
  // A shared try fails against an exclusive holder, even one in this process, since flock belongs
  // to the open file.
  bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
  if (!held) flock(fd, LOCK_UN);
  close(fd);
  return held;
}
