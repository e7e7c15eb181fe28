// The build folder of the test programs: they are built in tests/ under it, and the movie module
// is built in the folder itself (which ctest names in KRV_BUILD_DIR).
#pragma once
#include <cstdlib>
#include <string>

#include "platform/paths.h"

inline std::string TestBuildFolder() {
  if (const char* build = std::getenv("KRV_BUILD_DIR"); build && *build) return build;
  std::string folder = ExecutablePath();
  for (int up = 0; up < 2 && folder.rfind('/') != std::string::npos; ++up) folder.resize(folder.rfind('/'));
  return folder;
}
