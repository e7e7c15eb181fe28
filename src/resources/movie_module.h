// The movie module (libmirasol-movie.so, FFmpeg's decoder): loaded the first time a movie is
// opened, so that a game that plays none never maps FFmpeg and the dozens of libraries behind it.
// The module is looked for only in fixed absolute folders (beside the running program, and the
// installed library folder); never through the environment, the game's folder or the working
// directory. A module that is missing or cannot be loaded makes movies fail to open, nothing more.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "resources/movie_stream.h"

class CMovieModule {
 public:
  // Looks for the module in these folders, in order: the first that holds a file of its name is
  // the one loaded (or reported). Relative folders are never used. With unloadWhenUnused the
  // module is unloaded when its last user releases it.
  CMovieModule(std::vector<std::string> folders, bool unloadWhenUnused);
  ~CMovieModule();
  CMovieModule(const CMovieModule&) = delete;
  CMovieModule& operator=(const CMovieModule&) = delete;

  // The module's entry, loading the module first when needed; null when it cannot be had, with
  // the reason as one line in *why. Every entry handed out is given back with one Release.
  const MovieModuleEntry* Acquire(std::string* why);
  void Release();
  bool IsLoaded() const;
  bool UnloadsWhenUnused() const { return unloadWhenUnused_; }
  // Looks in other folders from the next load on; unloads the module now when nothing uses it.
  void SetFolders(std::vector<std::string> folders);

  // The decoding libraries' versions as one line (loading the module for the moment), or a line
  // saying why they are not known.
  std::string Versions();

 private:
  const MovieModuleEntry* LoadLocked(std::string* why);
  void UnloadLocked();

  mutable std::mutex mutex_;
  std::vector<std::string> folders_;
  bool unloadWhenUnused_;
  void* handle_ = nullptr;
  const MovieModuleEntry* entry_ = nullptr;
  int users_ = 0;
};

// The running program's module: beside the program (the build folder), then the installed
// library folder relative to the program, then the configured one.
CMovieModule& ProgramMovieModule();
// Points the program's module at one folder: for programs that are not built beside the module
// (the unit tests, the benchmarks) and for tests of a missing module.
void UseMovieModuleFolder(const std::string& folder);
