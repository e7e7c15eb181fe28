/*
 * Points the movie module lookup at the build folder before the tests run.
 */
#include <gtest/gtest.h>

#include "build_folder.h"
#include "resources/movie_module.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  UseMovieModuleFolder(TestBuildFolder());
  return RUN_ALL_TESTS();
}
