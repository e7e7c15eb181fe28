// The movie module: looked for only in absolute folders, loaded for the first movie that is not a
// program stream and unloaded after the last; decoding through it gives exactly what FFmpeg's
// decoder gives directly; a missing or broken module makes such a movie fail as an unreadable
// file does, and says why.
#include "resources/movie_module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/log.h"
#include "build_folder.h"
#include "movie_fixture.h"
#include "platform/paths.h"
#include "resources/ffmpeg/ffmpeg_movie.h"
#include "resources/movie_decoder.h"

namespace movie_test {
namespace {

// Whether a file of that name is mapped into this process now.
bool Mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0) return true;
  return false;
}

class MovieModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/movie_module_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_TRUE(MakeDirectory(dir + "/empty"));
    ASSERT_TRUE(MakeDirectory(dir + "/broken"));
    WriteBytes(dir + "/broken/" + kMovieModuleFile, std::vector<uint8_t>(4096, 0x7F));
    ASSERT_TRUE(FileExists(JoinPath(TestBuildFolder(), kMovieModuleFile))) << "the module is not built";
  }
  void TearDown() override {
    UseMovieModuleFolder(TestBuildFolder());
    std::system(("rm -rf '" + dir + "'").c_str());
  }

  std::string dir;
};

TEST_F(MovieModuleTest, OnlyALoadableModuleInAnAbsoluteFolderIsUsed) {
  const std::string build = TestBuildFolder();
  const std::string module = std::string("/") + kMovieModuleFile;
  struct Case {
    const char* what;
    std::vector<std::string> folders;
    bool loads;
    std::string why;  // a part of the reason given
  } cases[] = {
      {"no folder", {}, false, "no folder"},
      {"a folder without it", {dir + "/empty"}, false, kMovieModuleFile + std::string(" is in none of ") + dir + "/empty"},
      {"not a library", {dir + "/broken"}, false, dir + "/broken" + module},
      {"the first folder holding it is the one", {dir + "/broken", build}, false, dir + "/broken" + module},
      {"relative folders are not looked in", {".", "", build.substr(1)}, false, "no folder"},
      {"the build folder", {build}, true, ""},
      {"after a folder without it", {dir + "/empty", ".", build}, true, ""},
  };
  const std::string cwd = CurrentDirectory();
  ASSERT_TRUE(ChangeDirectory("/"));  // where build.substr(1) names the build folder
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMovieModule loader(c.folders, true);
    std::string why;
    const MovieModuleEntry* entry = loader.Acquire(&why);
    EXPECT_EQ(entry != nullptr, c.loads) << why;
    EXPECT_EQ(loader.IsLoaded(), c.loads);
    if (!c.loads) {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
      EXPECT_EQ(why.find('\n'), std::string::npos);
      continue;
    }
    EXPECT_EQ(entry->abi, kMovieModuleAbi);
    EXPECT_EQ(std::string(entry->versions()), FfmpegVersions());
    loader.Release();
  }
  ASSERT_TRUE(ChangeDirectory(cwd));
}

TEST_F(MovieModuleTest, TheModuleIsUnloadedWhenItsLastUserLetsItGoUnlessItIsKept) {
  UseMovieModuleFolder(dir + "/empty");  // the program's module lets its copy go
  const std::string file = std::string("/") + kMovieModuleFile;
  for (bool unload : {true, false}) {
    SCOPED_TRACE(unload);
    {
      CMovieModule loader({TestBuildFolder()}, unload);
      std::string why;
      ASSERT_NE(loader.Acquire(&why), nullptr) << why;
      ASSERT_NE(loader.Acquire(&why), nullptr) << why;
      EXPECT_TRUE(Mapped(file));
      loader.Release();
      EXPECT_TRUE(loader.IsLoaded());
      loader.Release();
      EXPECT_EQ(loader.IsLoaded(), !unload);
      EXPECT_EQ(Mapped(file), !unload);
    }
    EXPECT_FALSE(Mapped(file));  // a loader gone unloads what it kept
  }
}

TEST_F(MovieModuleTest, AMovieWithoutTheModuleFailsAsAnUnreadableFileAndSaysWhy) {
  const std::string stream = dir + "/colours.mpg", path = dir + "/colours.ts";
  ASSERT_TRUE(MakeColourMovie(stream));
  ASSERT_TRUE(RemuxToTransportStream(stream, path));
  for (const std::string& folder : {dir + "/empty", dir + "/broken"}) {
    SCOPED_TRACE(folder);
    UseMovieModuleFolder(folder);
    CMovieDecoder d;
    EXPECT_EQ(d.Open(path), kMovieNotFound);
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(d.Width(), 0);
    EXPECT_FALSE(d.NextPicture());
    EXPECT_TRUE(d.SoundEnded());
    const std::string logged = g_log.GetLast();
    EXPECT_NE(logged.find(path + " cannot be played: "), std::string::npos) << logged;
    EXPECT_NE(logged.find(kMovieModuleFile), std::string::npos) << logged;
    EXPECT_NE(ProgramMovieModule().Versions().find("FFmpeg (not loaded: "), std::string::npos);
    // A program stream needs no module.
    CMovieDecoder builtIn;
    EXPECT_EQ(builtIn.Open(stream), kMovieOpened);
    EXPECT_TRUE(builtIn.HasSound());
  }
  // Once the module can be had the same movie plays.
  UseMovieModuleFolder(TestBuildFolder());
  CMovieDecoder d;
  EXPECT_EQ(d.Open(path), kMovieOpened);
}

// A program stream is decoded without the module ever being loaded; another file loads it.
TEST_F(MovieModuleTest, OnlyMoviesThatAreNotProgramStreamsLoadTheModule) {
  const std::string stream = dir + "/colours.mpg", other = dir + "/colours.ts";
  ASSERT_TRUE(MakeColourMovie(stream));
  ASSERT_TRUE(RemuxToTransportStream(stream, other));
  UseMovieModuleFolder(dir + "/empty");
  UseMovieModuleFolder(TestBuildFolder());
  const std::string file = std::string("/") + kMovieModuleFile;
  ASSERT_FALSE(Mapped(file));
  {
    CMovieDecoder d;
    ASSERT_EQ(d.Open(stream), kMovieOpened);
    EXPECT_EQ(d.Width(), 320);
    while (d.NextPicture()) {
    }
    EXPECT_FALSE(ProgramMovieModule().IsLoaded());
    EXPECT_FALSE(Mapped(file));
    ASSERT_EQ(d.Open(other), kMovieOpened);
    EXPECT_EQ(d.Width(), 320);
    EXPECT_TRUE(Mapped(file));
  }
  EXPECT_EQ(ProgramMovieModule().IsLoaded(), !ProgramMovieModule().UnloadsWhenUnused());
}

// A converted picture fills the rows it is given and not a byte after them, whatever the size
// and layout (the converter's vector code works in wider steps than a narrow row).
TEST_F(MovieModuleTest, AConvertedPictureStaysInsideTheRowsItIsGiven) {
  const std::string stream = dir + "/m.mpg", path = dir + "/m.ts";
  ASSERT_TRUE(MakeMovie(stream, 160, 120, 25, {{250, 130, 10, 5}, {20, 40, 200, 5}}, 441, 400));
  ASSERT_TRUE(RemuxToTransportStream(stream, path));
  constexpr uint8_t kGuard = 0xA5;
  constexpr size_t kGuardBytes = 256;
  const int sizes[][2] = {{1, 1}, {5, 3}, {33, 20}, {97, 131}, {160, 120}, {257, 199}};
  const struct {
    MoviePixels layout;
    int bytes;
  } layouts[] = {{MoviePixels::kBgr24, 3}, {MoviePixels::kBgrx32, 4}, {MoviePixels::kRgb565, 2}, {MoviePixels::kRgb555, 2}};
  for (const auto& size : sizes)
    for (const auto& l : layouts) {
      SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1] << ", " << l.bytes << " bytes a pixel");
      CFfmpegMovie movie;
      ASSERT_EQ(movie.Open(path), kMovieOpened);
      ASSERT_TRUE(movie.SetOutput(size[0], size[1], l.layout));
      const size_t pitch = size_t(size[0]) * l.bytes, bytes = pitch * size[1];
      std::vector<uint8_t> out(bytes + kGuardBytes, kGuard);
      movie.KeepPicture();
      movie.ConvertPicture(out.data(), int(pitch));
      EXPECT_NE(out[0], kGuard);
      EXPECT_EQ(std::count(out.begin() + long(bytes), out.end(), kGuard), long(kGuardBytes));
    }
}

// Every picture (times and converted bytes) and every sound sample, through the module and
// through FFmpeg's decoder directly.
TEST_F(MovieModuleTest, AMoviePlaysThroughTheModuleExactlyAsTheDecoderDecodesIt) {
  const std::string stream = dir + "/m.mpg", path = dir + "/m.ts";
  ASSERT_TRUE(MakeMovie(stream, 160, 120, 25, {{255, 0, 0, 5}, {0, 255, 0, 5}, {20, 40, 200, 5}}, 441, 600));
  ASSERT_TRUE(RemuxToTransportStream(stream, path));
  UseMovieModuleFolder(dir + "/empty");
  UseMovieModuleFolder(TestBuildFolder());
  EXPECT_FALSE(ProgramMovieModule().IsLoaded());
  CMovieDecoder through;
  CFfmpegMovie direct;
  ASSERT_EQ(through.Open(path), kMovieOpened);
  ASSERT_EQ(direct.Open(path), kMovieOpened);
  EXPECT_TRUE(ProgramMovieModule().IsLoaded());
  EXPECT_EQ(through.Width(), direct.Width());
  EXPECT_EQ(through.Height(), direct.Height());
  EXPECT_EQ(through.FrameMs(), direct.FrameMs());
  ASSERT_TRUE(through.HasSound());
  ASSERT_TRUE(direct.HasSound());
  ASSERT_TRUE(through.SetOutput(100, 70, MoviePixels::kRgb565));
  ASSERT_TRUE(direct.SetOutput(100, 70, MoviePixels::kRgb565));
  int pictures = 0;
  for (bool more = true; more; ++pictures) {
    EXPECT_EQ(through.PictureTimeMs(), direct.PictureTimeMs());
    std::vector<uint8_t> a(100 * 70 * 2, 1), b(100 * 70 * 2, 2);
    through.KeepPicture();
    direct.KeepPicture();
    through.ConvertPicture(a.data(), 200);
    direct.ConvertPicture(b.data(), 200);
    ASSERT_EQ(a, b) << "picture " << pictures;
    more = through.NextPicture();
    ASSERT_EQ(direct.NextPicture(), more);
  }
  EXPECT_EQ(pictures, 15);
  std::vector<int16_t> a(2 * 1000), b(2 * 1000);
  size_t frames = 0;
  for (size_t n; (n = through.ReadSound(a.data(), 1000)) != 0; frames += n) {
    ASSERT_EQ(direct.ReadSound(b.data(), 1000), n);
    ASSERT_TRUE(std::equal(a.begin(), a.begin() + 2 * n, b.begin()));
  }
  EXPECT_EQ(direct.ReadSound(b.data(), 1000), 0u);
  EXPECT_TRUE(through.SoundEnded());
  EXPECT_GT(frames, 44100u * 500 / 1000);
  through.Close();
  EXPECT_FALSE(through.IsOpen());
  EXPECT_EQ(ProgramMovieModule().IsLoaded(), !ProgramMovieModule().UnloadsWhenUnused());
}

// The players themselves: without the module a movie the runtime cannot decode itself shows the
// not-found message and the story goes on; with it the same movie plays. A program stream plays
// either way.
TEST_F(MovieTest, WithoutTheMovieModuleAMovieIsNotFoundAndTheStoryGoesOn) {
  ASSERT_TRUE(MakeColourMovie(MoviePath("colours.mpg")));
  ASSERT_TRUE(RemuxToTransportStream(MoviePath("colours.mpg"), MoviePath("transport.mpg")));
  const std::string empty = dir + "/no-module";
  ASSERT_TRUE(MakeDirectory(empty));
  for (int format : {kFormat8888, 0}) {
    SCOPED_TRACE(format);
    Start(format);
    UseMovieModuleFolder(empty);
    host.boxes.clear();
    EXPECT_EQ(movies->Play("transport.mpg"), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].first, format ? "ERROR" : "ERROR.Mci");
    EXPECT_EQ(host.boxes[0].second, std::string(CMoviePlayer::kNotFoundText));
    EXPECT_FALSE(waiter.waiting);
    EXPECT_FALSE(movies->Playing());
    EXPECT_EQ(draw->moviePresenting, 0);
    host.boxes.clear();
    EXPECT_EQ(movies->Play("colours.mpg"), 1);
    EXPECT_TRUE(host.boxes.empty());
    RunFor(2000);
    EXPECT_FALSE(movies->Playing());
    UseMovieModuleFolder(TestBuildFolder());
    EXPECT_EQ(movies->Play("transport.mpg"), 1);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(movies->Playing());
    RunFor(2000);
    EXPECT_FALSE(movies->Playing());
  }
}

}  // namespace
}  // namespace movie_test
