// The process entry shared by both executables. realHostFactory makes the windowed host (and its
// sound output); it is null in mirasol-headless, which can only run with --headless.
#pragma once

class IHost;
class ISoundOutput;

#include <string>
#include <vector>

struct RealHostFactory {
  IHost* (*createHost)(int& argc, char** argv);
  void (*destroyHost)(IHost* host);
  // The window's and the sound output's libraries with their versions, for --version.
  std::vector<std::string> (*libraryVersions)();
};

int MirasolMain(int argc, char** argv, const RealHostFactory* realHostFactory);
