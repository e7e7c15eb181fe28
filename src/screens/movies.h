// MoviePlay: a file of the game's "Movie/" folder played by one of the two players, chosen by the
// back buffer (a known pixel format: CMoviePlayerDS; DIB mode: CMoviePlayerMci), while the game
// screen waits on the player's wait link. A failure has shown its message and the script goes on.
#pragma once
#include <string>

#include "script/script_hooks.h"
#include "screens/movie_player_ds.h"
#include "screens/movie_player_mci.h"

class CMovies : public IMovieHook {
 public:
  explicit CMovies(const MovieEnv& env = {}) : ds(env), mci(env) {}
  // dataDirectory holds "Movie/"; waiter is the game screen's wait link; movieSkip the setting
  // that lets the DS-style player be skipped too.
  void Bind(const MovieEnv& env, const std::string& dataDirectory, CWaitLink* waiter, const int* movieSkip);

  void PlayMovie(ScriptEngine&, const char* file) override { Play(file); }
  // 1 started (the waiter waits for it), 0 failed.
  int Play(const char* file);

  // True for a plain file name: not empty, no "/", "\" (a cp932 trail byte is not one), no "..".
  static bool IsPlainFileName(const char* name);
  // The file in "Movie/": the name as given (cp932, stored as UTF-8), or the one file whose name
  // differs from it only in ASCII case.
  std::string MoviePath(const char* name) const;

  CMoviePlayer& Current();
  bool Playing() { return ds.Playing() || mci.Playing(); }
  void Stop();
  void Pause();
  void Resume();
  // True once after a skipped movie (the title screen's question); clears the flags.
  bool ConsumeSkipped();

  CMoviePlayerDS ds;
  CMoviePlayerMci mci;

 private:
  CDraw* draw_ = nullptr;
  std::string dataDirectory_;
  CWaitLink* waiter_ = nullptr;
  const int* movieSkip_ = nullptr;
};
