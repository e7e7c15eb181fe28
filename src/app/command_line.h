// The program's command line.
#pragma once
#include <string>
#include <vector>

struct CommandLine {
  bool useDib = false;     // "/USEDIB" or "-USEDIB" anywhere (case-sensitive)
  bool headless = false;
  bool help = false;
  bool version = false;
  bool log = false;        // --log: every diagnostic also on standard error, as file:line: message
  std::string dir;         // --dir: change into it first
  std::string input;       // --input FILE (headless)
  std::string dump;        // --dump DIR (headless)
  long frames = -1;        // --frames N (headless), -1 = no limit
  int pixelFormat = 8888;  // --pixel-format 555|565|888|8888
  std::string archiveKey;  // --archive-key KEY, empty = the default key
  bool archiveKeyGiven = false;
  std::string startScript; // --start SCRIPT
  std::string audioOut;    // --audio-out FILE.wav (headless)
  std::string error;       // non-empty when an option of ours lacks its value or has a bad one
  std::vector<std::string> ignored;  // arguments that are no option of ours, in order
  std::string text;        // all arguments joined with spaces
};

inline constexpr const char* kMirasolVersion = "0.1.0";

CommandLine ParseCommandLine(int argc, char** argv);
// Every option and a summary of the input script's commands.
const char* CommandLineHelp();
