/*
 * Keeps four debug settings in a small text file and supplies defaults when that file cannot be
 * read. ReadDebugSettings then passes the defaults to WriteDebugSettings, so a first run leaves a
 * file to edit. Reading and writing share the constants and the line order, and both must change
 * together.
 */
#include "tools/debug_settings.h"

#include <vector>

#include "base/byte_codec.h"
#include "platform/paths.h"

#ifndef KRV_DEBUG_CONFIG
#define KRV_DEBUG_CONFIG 0
#endif

namespace {

// These texts are written to the file and compared byte for byte on reading, so changing one makes
// existing files read as the other choice.
constexpr const char* kFromFiles = "スクリプト読込み：ファイル";
constexpr const char* kFromArchives = "スクリプト読込み：アーカイブ";
constexpr const char* kWindowShown = "デバッグウィンドウ：表示";
constexpr const char* kWindowHidden = "デバッグウィンドウ：非表示";
constexpr const char* kStopsOn = "命令単位KW：オン";
constexpr const char* kStopsOff = "命令単位KW：オフ";

std::string FilePath(const std::string& dataDirectory) {
  return JoinPath(JoinPath(dataDirectory, "debugdata"), "debug.ini");
}

// Lines end at LF; a CR before it belongs to the line end.
std::vector<std::string> Lines(const std::string& text) {
  // A last line without LF is kept, a final LF adds no empty line, and empty text gives no lines.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace

bool IsDebugConfiguration() { return KRV_DEBUG_CONFIG != 0; }

int ReadDebugSettings(DebugSettings& settings, const std::string& dataDirectory) {
  settings = DebugSettings{};
  std::string text;
  if (ReadWholeFile(FilePath(dataDirectory), text)) {
    std::vector<std::string> lines = Lines(text);
    // Makes the indexes 0 to 3 valid: a short file is filled up with empty lines, which read as 0,
    // and extra lines are dropped.
    lines.resize(4);
    settings.scriptsFromFiles = lines[0] == kFromFiles ? 1 : 0;
    CopyField(settings.basePath, sizeof settings.basePath, lines[1].c_str());
    settings.debugWindowShown = lines[2] == kWindowShown ? 1 : 0;
    settings.stopPerCommand = lines[3] == kStopsOn ? 1 : 0;
    return 1;
  }
  // The reset above already left the other two flags at 0, which means archives and no stops.
  settings.debugWindowShown = 1;
  CopyField(settings.basePath, sizeof settings.basePath, JoinPath(dataDirectory, "開発環境/").c_str());
  // The result is not passed on: the defaults hold in memory even if the write fails.
  WriteDebugSettings(settings, dataDirectory);
  return 0;
}

int WriteDebugSettings(const DebugSettings& settings, const std::string& dataDirectory) {
  const std::string folder = JoinPath(dataDirectory, "debugdata");
  if (!DirectoryExists(folder) && !MakeDirectory(folder)) return 0;
  std::string text;
  for (const char* line : {settings.scriptsFromFiles ? kFromFiles : kFromArchives, static_cast<const char*>(settings.basePath),
                           settings.debugWindowShown ? kWindowShown : kWindowHidden,
                           settings.stopPerCommand ? kStopsOn : kStopsOff}) {
    text += line;
    text += "\r\n";
  }
  return WriteFileAtomically(FilePath(dataDirectory), text.data(), text.size()) ? 1 : 0;
}
