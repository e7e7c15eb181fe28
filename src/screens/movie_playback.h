// One movie being played: the decoder, the pictures brought up to the movie's clock (read from
// TimeGetTime, so the headless host's virtual clock plays them deterministically) and written into
// the player's picture surface, and the sound in the device. Both players are built on it.
#pragma once
#include <cstdint>
#include <string>

#include "resources/movie_decoder.h"
#include "screens/movie_sound.h"

class CDirectDrawSurface;
class CSoundDeviceStandIn;

class CMoviePlayback {
 public:
  // One of MovieOpenResult.
  int Open(const std::string& path);
  int Width() const { return decoder_.Width(); }
  int Height() const { return decoder_.Height(); }
  // The surface the pictures are written into, scaled to its size; false when it cannot be.
  bool SetTarget(CDirectDrawSurface* target);
  // The clock starts at now; the sound starts with it.
  void Start(uint32_t now, CSoundDeviceStandIn* device, bool muted);
  // Writes the picture due at now into the target (true when one was written) and tops up the
  // sound.
  bool Update(uint32_t now);
  // The last picture has had its time and the sound has played out, or the movie was skipped.
  bool Ended(uint32_t now) const;
  void Skip() { skipped_ = true; }
  void Pause(uint32_t now);
  void Resume(uint32_t now);
  void Close();
  bool IsOpen() const { return decoder_.IsOpen(); }

 private:
  CMovieDecoder decoder_;
  CMovieSound sound_;
  CDirectDrawSurface* target_ = nullptr;
  uint32_t start_ = 0;
  uint32_t pausedAt_ = 0;
  bool paused_ = false;
  bool picturesEnded_ = false;
  bool soundActive_ = false;
  bool skipped_ = false;
  uint32_t picturesEndMs_ = 0;
};
