/*
 * Keeps one path and its last stamp as a baseline, which Seen resets without touching the
 * one-second timer.
 */
#include "tools/script_watch.h"

bool CScriptWatch::Changed(const std::string& path, uint32_t nowMs) {
  // Unsigned subtraction keeps the interval right when the millisecond counter wraps.
  if (looked_ && nowMs - lastLook_ < 1000) return false;
  looked_ = true;
  lastLook_ = nowMs;
  const uint64_t stamp = stampOf_(path);
  if (path != path_) {
    path_ = path;
    stamp_ = stamp;
    return false;
  }
  if (stamp == 0 || stamp == stamp_) return false;
  stamp_ = stamp;
  return true;
}

void CScriptWatch::Seen(const std::string& path) {
  path_ = path;
  stamp_ = stampOf_(path);
}
