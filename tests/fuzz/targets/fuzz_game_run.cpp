// A mutated script played by the real application on the headless host: the demo game's
// archives, with the input as the story's first script, run for a few hundred frames while the
// reader clicks, skips and opens the backlog.
//
// The game folder of each run is made afresh in the scratch folder: the demo's Pict, Bgm, Se and
// Voice archives linked in, a Script.arc of the demo's tables and scripts plus the input as
// "fuzz.txt", and no sys/ folder, so that no run inherits the read flags or settings of another.
// The demo's data comes from KRV_FUZZ_GAME_DATA, or else from the folder the build was given.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/entry.h"
#include "base/engine_random.h"
#include "fuzz_support.h"
#include "resources/archive.h"
#include "resources/archive_writer.h"
#include "resources/data_keys.h"

namespace {

// The reader's input below is over after about 160 frames; 200 frames reach as much of the game
// as 300 did on the same corpus. Most of an input's time is the game's start and its first
// pictures, not the frames after them.
constexpr int kFrames = 200;
// Skip mode on, then a click every few frames, a look at the backlog and back.
constexpr char kInput[] =
    "key Control\nwait 40\nkey Control\n"
    "click 400 300\nwait 8\nclick 400 300\nwait 8\nkey Return\nwait 8\n"
    "key PageUp\nwait 5\nkey PageDown\nwait 5\n"
    "click 400 300\nwait 8\nclick 400 300\nwait 8\nkey Down\nkey Return\nwait 8\n"
    "key Control\nwait 60\nkey Control\nwait 400\n";

struct DemoScripts {
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> files;
};

std::string GameData() {
  const char* env = std::getenv("KRV_FUZZ_GAME_DATA");
  return env && *env ? env : KRV_FUZZ_DEFAULT_GAME_DATA;
}

const DemoScripts& Demo() {
  static const DemoScripts demo = [] {
    DemoScripts d;
    CArchive archive;
    archive.SetKey(ArchiveIndexKey().c_str());
    std::string path = GameData() + "/Script.arc";
    if (!archive.Open(path.c_str())) {
      std::fprintf(stderr, "fuzz_game_run: the demo game's %s cannot be opened\n", path.c_str());
      std::abort();
    }
    for (size_t i = 0; i < archive.Entries().size(); ++i) {
      const ArchiveEntry& e = archive.Entries()[i];
      std::string name(e.name);
      if (name == "fuzz.txt") continue;
      std::vector<uint8_t> bytes(e.unpackedSize);
      if (!archive.ReadAt(i, bytes.data(), bytes.size())) continue;
      d.names.push_back(name);
      d.files.push_back(std::move(bytes));
    }
    d.names.push_back("fuzz.txt");
    d.files.emplace_back();
    return d;
  }();
  return demo;
}

const std::string& GameFolder() {
  static const std::string folder = [] {
    std::string game = fuzz::ScratchFolder() + "/game";
    std::filesystem::create_directories(game);
    for (const char* arc : {"Pict.arc", "Bgm.arc", "Se.arc", "Voice.arc"}) {
      std::filesystem::path link = std::filesystem::path(game) / arc;
      std::filesystem::remove(link);
      std::filesystem::create_symlink(std::filesystem::absolute(GameData() + "/" + arc), link);
    }
    std::string input = fuzz::ScratchFolder() + "/input.txt";
    fuzz::WriteWholeFile(input, reinterpret_cast<const uint8_t*>(kInput), sizeof kInput - 1);
    // The single-instance lock of the game lives in the runtime folder: one of our own.
    std::string runtime = fuzz::ScratchFolder() + "/runtime";
    std::filesystem::create_directories(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return game;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& game = GameFolder();
  DemoScripts scripts = Demo();
  scripts.files.back().assign(data, data + size);
  ArchiveWriteOptions options;
  options.key = ArchiveIndexKey();
  std::string error;
  std::vector<uint8_t> image;
  if (!BuildArchiveImage(scripts.names, scripts.files, options, image, error) ||
      !fuzz::WriteWholeFile(game + "/Script.arc", image.data(), image.size()))
    std::abort();
  std::filesystem::remove_all(game + "/sys");
  std::filesystem::remove_all(game + "/save");

  std::string input = fuzz::ScratchFolder() + "/input.txt";
  std::string frames = std::to_string(kFrames);
  std::vector<std::string> args = {"mirasol-headless", "--headless", "--dir", game, "--start", "fuzz.txt",
                                   "--input", input, "--frames", frames};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  SetEngineRandomState(1);  // as at the start of a process, so that a reproducer replays alone
  std::string cwd = std::filesystem::current_path();
  MirasolMain(static_cast<int>(args.size()), argv.data(), nullptr);
  chdir(cwd.c_str());
  return 0;
}
