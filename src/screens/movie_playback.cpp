/*
 * Plays one movie against a millisecond time that the caller passes in. Open and SetTarget prepare
 * the decoder and its output, Start fixes the zero point, and Update and Ended are then asked each
 * frame. SetTarget must have succeeded before Update, which writes through target_ without a
 * check.
 */
#include "screens/movie_playback.h"

#include <algorithm>

#include "graphics/pixel_format.h"
#include "graphics/surface.h"

namespace {

// The decoder's layout for a surface format; false for a format it cannot write.
bool LayoutOf(int formatCode, MoviePixels& layout) {
  switch (formatCode) {
    case kFormat555: layout = MoviePixels::kRgb555; return true;
    case kFormat565: layout = MoviePixels::kRgb565; return true;
    case kFormatDib:
    case kFormat888: layout = MoviePixels::kBgr24; return true;
    case kFormat8888: layout = MoviePixels::kBgrx32; return true;
    default: return false;
  }
}

}  // namespace

int CMoviePlayback::Open(const std::string& path) {
  Close();
  return decoder_.Open(path);
}

bool CMoviePlayback::SetTarget(CDirectDrawSurface* target) {
  target_ = target;
  MoviePixels layout;
  return target && target->HasPixels() && LayoutOf(target->FormatCode(), layout) &&
         decoder_.SetOutput(target->Width(), target->Height(), layout);
}

void CMoviePlayback::Start(uint32_t now, CSoundDeviceStandIn* device, bool muted) {
  start_ = now;
  paused_ = picturesEnded_ = skipped_ = false;
  picturesEndMs_ = 0;
  soundActive_ = sound_.Start(device, &decoder_, muted);
}

bool CMoviePlayback::Update(uint32_t now) {
  if (!decoder_.IsOpen() || paused_) return false;
  // Unsigned subtraction stays right when the millisecond clock wraps past zero.
  const uint32_t elapsed = now - start_;
  if (soundActive_) sound_.Refill(elapsed);
  bool written = false;
  // The decoder holds the next picture to show. A late frame decodes past the pictures whose
  // time has gone and writes only the one that is due now.
  while (!picturesEnded_ && decoder_.PictureTimeMs() <= elapsed) {
    decoder_.KeepPicture();
    written = true;
    const uint32_t shown = decoder_.PictureTimeMs();
    if (!decoder_.NextPicture()) {
      picturesEnded_ = true;
      // The last picture keeps the screen for one frame: shown at 4960 ms with 40 ms frames, the
      // pictures end at 5000 ms.
      picturesEndMs_ = shown + decoder_.FrameMs();
    }
  }
  if (!written) return false;
  decoder_.ConvertPicture(target_->Row(0), target_->Pitch());
  target_->AddDirty(0, 0, target_->Width(), target_->Height());
  return true;
}

bool CMoviePlayback::Ended(uint32_t now) const {
  // Tested before the pause, so a skip also ends a paused movie.
  if (skipped_) return true;
  if (!decoder_.IsOpen()) return true;
  if (paused_ || !picturesEnded_) return false;
  const uint32_t elapsed = now - start_;
  if (elapsed < picturesEndMs_) return false;
  // The decoder runs dry before its last sound is heard, so EndMs must have passed too.
  return !soundActive_ || (sound_.SoundEnded() && elapsed >= sound_.EndMs());
}

void CMoviePlayback::Pause(uint32_t now) {
  // A second Pause must not move pausedAt_, or the time held so far would count as played.
  if (paused_ || !decoder_.IsOpen()) return;
  paused_ = true;
  pausedAt_ = now;
  sound_.Pause();
}

void CMoviePlayback::Resume(uint32_t now) {
  if (!paused_) return;
  paused_ = false;
  // Started at 1000, paused at 3000 and resumed at 8000, start_ becomes 6000 and the elapsed time
  // is still 2000 ms.
  start_ += now - pausedAt_;
  sound_.Resume();
}

void CMoviePlayback::Close() {
  // The sound holds a pointer to the decoder, so it lets go first.
  sound_.Stop();
  decoder_.Close();
  soundActive_ = false;
  target_ = nullptr;
}
