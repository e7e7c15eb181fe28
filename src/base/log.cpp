/*
 * Remembers the last message and, in mode 1, appends it to a file with the local time. Printf and
 * PrintInt both end in Write, which does the storing.
 */
#include "base/log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

CLog g_log;

void CLog::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A format that fails writes nothing and leaves the last message as it was.
  if (needed < 0) {
    va_end(args);
    return;
  }
  std::vector<char> text(static_cast<size_t>(needed) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  Write(text.data());
}

void CLog::PrintInt(int value) { Printf("%d", value); }

void CLog::Write(const char* text) {
  // Stored before the mode is tested, so GetLast works with the file switched off.
  last_ = text ? text : "";
  if (mode_ != 1) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16], clock[16];
  std::strftime(date, sizeof date, "%m/%d/%y", &local);
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  // Opened and closed for each message; if opening fails, just the file line is lost.
  if (FILE* f = std::fopen(path_.c_str(), "a+")) {
    std::fprintf(f, "%s %s : %s\n", date, clock, last_.c_str());
    std::fclose(f);
  }
}

void CLog::SetMode(int mode) { mode_ = mode; }

const char* CLog::GetLast() const { return last_.c_str(); }
