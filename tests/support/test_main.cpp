#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "resources/movie_module.h"

namespace {

// The test programs are built in tests/ under the build folder; the movie module is built beside
// the runtime, in the build folder itself (which ctest names in KRV_BUILD_DIR).
std::string BuildFolder() {
  if (const char* build = std::getenv("KRV_BUILD_DIR"); build && *build) return build;
  std::string folder = ExecutablePath();
  for (int up = 0; up < 2 && folder.rfind('/') != std::string::npos; ++up) folder.resize(folder.rfind('/'));
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  UseMovieModuleFolder(BuildFolder());
  return RUN_ALL_TESTS();
}
