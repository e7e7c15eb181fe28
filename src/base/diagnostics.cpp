/*
 * Formats printf-style messages, puts a script position in front and sends them to g_log, and to
 * standard error when that is on. Diagnose uses the position last stored by SetDiagnosticSource,
 * while DiagnoseAt brings its own and leaves the stored one alone.
 */
#include "base/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/log.h"
#include "platform/encoding.h"

namespace {

bool g_toStderr = false;
std::string g_file;
int g_line = 0;

std::string Format(const char* format, va_list args) {
  va_list copy;
  // The measuring pass uses up its argument list, so it works on a copy and the second pass reads
  // the original.
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) return std::string();
  std::vector<char> text(static_cast<size_t>(needed) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  return std::string(text.data(), static_cast<size_t>(needed));
}

void Emit(const std::string& file, int line, const std::string& message) {
  std::string text = file.empty() ? std::string("(start-up)") : file;
  if (line > 0) text += ':' + std::to_string(line);
  text += ": ";
  text += message;
  g_log.Write(text.c_str());
  if (g_toStderr) {
    const std::string utf8 = Cp932ToUtf8(text);
    std::fprintf(stderr, "%s\n", utf8.c_str());
    std::fflush(stderr);
  }
}

}  // namespace

void SetDiagnosticsToStderr(bool on) { g_toStderr = on; }
bool DiagnosticsToStderr() { return g_toStderr; }

void SetDiagnosticSource(const char* file, int line) {
  // The name is copied, so the caller's text need not outlive the call; null counts as empty.
  g_file = file ? file : "";
  g_line = line;
}

const char* DiagnosticFile() { return g_file.c_str(); }
int DiagnosticLine() { return g_line; }

void Diagnose(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string message = Format(format, args);
  va_end(args);
  Emit(g_file, g_line, message);
}

void DiagnoseAt(const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string message = Format(format, args);
  va_end(args);
  Emit(file ? file : "", line, message);
}
