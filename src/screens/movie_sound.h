// A movie's sound in the sound device: a looping buffer of one second that the player keeps
// filled half a second ahead of its play cursor from the decoder, with silence once the sound
// has ended. The sound starts with the movie's clock, so the device plays it in step with the
// pictures (in the headless host the mix follows the virtual clock).
#pragma once
#include <cstdint>

class CMovieDecoder;
class CSecondarySoundBuffer;
class CSoundDeviceStandIn;

class CMovieSound {
 public:
  static constexpr uint32_t kBufferMs = 1000;
  static constexpr uint32_t kLeadMs = 500;

  CMovieSound() = default;
  ~CMovieSound() { Stop(); }
  CMovieSound(const CMovieSound&) = delete;
  CMovieSound& operator=(const CMovieSound&) = delete;

  // Fills the first half second and starts playing. false when the device has no buffer for it
  // (the movie then plays silently).
  bool Start(CSoundDeviceStandIn* device, CMovieDecoder* decoder, bool muted);
  // Tops the buffer up behind the play cursor; called once a frame with the time the movie has
  // played.
  void Refill(uint32_t elapsedMs);
  void Pause();
  void Resume();
  void Stop();

  bool Playing() const { return buffer_ != nullptr; }
  // true once the decoder has given all of its sound; EndMs is then its length.
  bool SoundEnded() const { return sourceEnded_; }
  uint32_t EndMs() const;

 private:
  void Write(uint32_t bytes);

  CSecondarySoundBuffer* buffer_ = nullptr;
  CMovieDecoder* decoder_ = nullptr;
  uint32_t size_ = 0;
  uint32_t writeOffset_ = 0;
  uint32_t lastPlay_ = 0;
  uint64_t written_ = 0;  // bytes, from the start
  uint64_t played_ = 0;
  uint64_t sourceFrames_ = 0;
  bool sourceEnded_ = false;
};
