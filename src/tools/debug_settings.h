// The debug configuration's settings: "debugdata/debug.ini" under the data directory, four
// cp932 lines ending in CR LF (where scripts come from, the folder of the loose files, whether
// the debug window is shown, whether every command stops like a click wait).
#pragma once
#include <string>

struct DebugSettings {
  int scriptsFromFiles = 0;  // 1: scripts and tables are read from loose files under basePath
  int debugWindowShown = 0;
  int stopPerCommand = 0;    // 命令単位KW
  char basePath[260] = {};   // the folder of the loose files
};

// Whether this build is the debug configuration (a build-time switch, off when shipped).
bool IsDebugConfiguration();

// Reads the file; when it is missing, takes the defaults (archives, window shown, no stops,
// basePath = dataDirectory + "開発環境/"), creates the folder and writes the file with them.
// Any other text on a line means the other choice. 1 when the file was read, 0 for defaults.
int ReadDebugSettings(DebugSettings& settings, const std::string& dataDirectory);
// The four lines for settings; 1, or 0 when the file cannot be written.
int WriteDebugSettings(const DebugSettings& settings, const std::string& dataDirectory);
