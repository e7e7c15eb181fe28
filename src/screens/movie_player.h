// What the two movie players share: a task at the usual priority that takes window messages,
// plays one CMoviePlayback into a picture surface of its own and shows that surface in the window
// itself while the display manager's presenting is stopped; the wait link through which the game
// screen waits; and the flag that a movie was skipped, kept until the title screen consumes it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "graphics/surface.h"
#include "screens/movie_playback.h"

class CDraw;
class CSoundDeviceStandIn;

struct MovieEnv {
  CTaskManager* tasks = nullptr;
  CMsgReceiverList* receivers = nullptr;
  CDraw* draw = nullptr;
  CSoundDeviceStandIn* sound = nullptr;  // none: movies play silently
  std::function<bool()> soundMuted;      // the player's "mute everything"
};

class CMoviePlayer : public CTask, public CMsgReceiver {
 public:
  static constexpr const char* kNotFoundText = "ムービーファイルが見当たりません。";
  static constexpr const char* kInitFailedText = "ムービー再生で初期化エラーが発生しました。";

  CMoviePlayer(const char* name, const MovieEnv& env);
  ~CMoviePlayer() override;

  void SetEnv(const MovieEnv& env) { env_ = env; }
  // 1 started, 0 failed (the failure has shown its message).
  virtual int Open(const char* path) = 0;
  // The not-found message with this player's caption (also for names that are refused).
  virtual void ShowNotFound() = 0;
  bool Playing() const { return playing_; }
  // Ends a playing movie at once, as its natural end does (quitting, shutting down).
  void Stop();
  // Holds the movie's clock and sound (while a question is asked) and lets it go on.
  void Pause();
  void Resume();

  int Frame();

  CWaitLink waitLink;
  int skipped = 0;
  std::string path;

 protected:
  // Opens the file and the picture surface (width × height, or the movie's size when 0) in the
  // back buffer's format; one of MovieOpenResult, kMovieNoPicture when the surface cannot be made.
  int OpenPlayback(const char* file, int width, int height);
  // Registers, joins the task list, stops presenting and starts the clock and the sound.
  void BeginPlaying(const char* file);
  // Shows the whole picture surface at (0, 0) of the window.
  void PresentPicture();
  void ShowMessage(const char* text, const char* caption);
  // What the player does with the window and the back buffer when the movie is over.
  virtual void OnFinished() = 0;
  // The movie has reached its end (or was skipped).
  virtual void OnPlayedOut() { Finish(); }
  void Finish();

  MovieEnv env_;
  CMoviePlayback playback_;
  CDirectDrawSurface picture_;
  bool playing_ = false;
};
