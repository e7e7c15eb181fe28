// The player for a back buffer in a known pixel format: each picture is decoded into a surface of
// the movie's own size and shown unscaled at (0, 0) of the window. It cannot be skipped, unless
// the setting "ムービーの読み飛ばし" is on; when it ends, the picture on the screen is copied into the
// back buffer, so the last frame stays until the story draws something else.
#pragma once
#include "screens/movie_player.h"

class CMoviePlayerDS : public CMoviePlayer {
 public:
  explicit CMoviePlayerDS(const MovieEnv& env) : CMoviePlayer("CMoviePlayerDS", env) {}

  int Open(const char* path) override;
  void ShowNotFound() override { ShowMessage(kNotFoundText, "ERROR"); }
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Set from the setting at each start; 0 leaves the player unskippable.
  int skippable = 0;

 protected:
  void OnFinished() override;
};
