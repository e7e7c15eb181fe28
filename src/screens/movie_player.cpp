/*
 * Runs a movie as a task. A player's Open calls OpenPlayback and then BeginPlaying; after that
 * Frame advances the playback, shows each new picture and notices the end. Finish undoes all of
 * it, and playing_ marks the time between the two.
 */
#include "screens/movie_player.h"

#include "graphics/draw.h"
#include "platform/clock.h"
#include "platform/host.h"

CMoviePlayer::CMoviePlayer(const char* name, const MovieEnv& env) : CMsgReceiver(name), env_(env) {
  CTask::name = std::string(name) + "::Frame";
  SetProc<&CMoviePlayer::Frame>(0);
}

CMoviePlayer::~CMoviePlayer() {
  playback_.Close();
  if (env_.receivers) env_.receivers->Forget(this);
}

int CMoviePlayer::OpenPlayback(const char* file, int width, int height) {
  const int opened = playback_.Open(file);
  if (opened != kMovieOpened) return opened;
  // Only the width is tested: a width of 0 replaces both sizes with the movie's own.
  if (width == 0) width = playback_.Width(), height = playback_.Height();
  picture_.Release();
  // Without a display manager the pictures are 32-bit.
  const int format = env_.draw ? env_.draw->BackBufferFormat() : kFormat8888;
  if (picture_.CreateInFormat(width, height, CDirectDrawSurface::kCapsSystemMemory, format) != 0 ||
      !playback_.SetTarget(&picture_)) {
    playback_.Close();
    picture_.Release();
    return kMovieNoPicture;
  }
  return kMovieOpened;
}

void CMoviePlayer::BeginPlaying(const char* file) {
  // A player that ended earlier in this run is still listed until the sweep: it stays.
  killRequested = 0;
  if (env_.receivers) env_.receivers->AddReceiver(this, 0);
  if (env_.tasks) env_.tasks->Add(this, kPriorityNormal);
  if (env_.draw) env_.draw->SetMoviePresenting(1);
  const bool muted = env_.soundMuted && env_.soundMuted();
  playback_.Start(TimeGetTime(), env_.sound, muted);
  path = file;
  skipped = 0;
  playing_ = true;
}

int CMoviePlayer::Frame() {
  if (!playing_) return 0;
  const uint32_t now = TimeGetTime();
  if (playback_.Update(now)) PresentPicture();
  // Asked after Update, so a frame that comes late still shows the last picture before the movie
  // ends.
  if (playback_.Ended(now)) OnPlayedOut();
  return 0;
}

void CMoviePlayer::PresentPicture() {
  IHost* host = GetHost();
  if (!host || !picture_.HasPixels()) return;
  PresentFrame frame;
  frame.pixels = picture_.Row(0);
  frame.formatCode = picture_.FormatCode();
  frame.pitch = picture_.Pitch();
  frame.width = picture_.Width();
  frame.height = picture_.Height();
  frame.dirty = HostRect{0, 0, frame.width, frame.height};
  host->Present(frame);
  picture_.ClearDirty();
}

void CMoviePlayer::ShowMessage(const char* text, const char* caption) {
  if (IHost* host = GetHost()) host->MessageBox(text, caption, MB_OK | MB_ICONERROR);
}

void CMoviePlayer::Finish() {
  // The end is handled once: Stop on an idle player, or after the natural end, does nothing and
  // signals nobody.
  if (!playing_) return;
  playing_ = false;
  // Runs before the picture is released and presenting is switched on again, while the window
  // still shows the movie.
  OnFinished();
  playback_.Close();
  picture_.Release();
  if (env_.draw) env_.draw->SetMoviePresenting(0);
  removePending = 1;
  killRequested = 1;
  // The waiter is woken last, when the movie is closed and the display manager presents again.
  waitLink.Signal();
}

void CMoviePlayer::Stop() { Finish(); }

void CMoviePlayer::Pause() {
  if (playing_) playback_.Pause(TimeGetTime());
}

void CMoviePlayer::Resume() {
  if (playing_) playback_.Resume(TimeGetTime());
}
