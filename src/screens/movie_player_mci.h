// The player for DIB mode: the movie is shown scaled to the whole picture of the window and can be
// skipped with Enter or a left click. When it ends the window shows the back buffer again.
#pragma once
#include "screens/movie_player.h"

class CMoviePlayerMci : public CMoviePlayer {
 public:
  explicit CMoviePlayerMci(const MovieEnv& env) : CMoviePlayer("CMoviePlayerMci", env) {}

  int Open(const char* path) override;
  void ShowNotFound() override { ShowMessage(kNotFoundText, "ERROR.Mci"); }
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Set by a skip and by the end of the movie; the next frame closes the movie.
  int endFlag = 0;

 protected:
  void OnPlayedOut() override { endFlag = 1; }
  void OnFinished() override;

 private:
  int FrameStep();
};
