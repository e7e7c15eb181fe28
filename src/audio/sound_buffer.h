// CSoundBuffer: a sound file image (WAV, MP3 or Ogg Vorbis, told apart by content) turned into a
// playing device buffer. A static buffer holds the whole decoded sound; a streamed one holds one
// second of PCM and is refilled behind the play cursor every 500 ms from its decoder, on the
// timer thread. Every public operation and the refill take the buffer's lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "audio/mp3_stream.h"
#include "audio/ogg_vorbis.h"
#include "audio/pcm_adapter.h"

class CSoundDeviceStandIn;
class CSecondarySoundBuffer;
class CSoundManager;

class CSoundBuffer {
 public:
  static constexpr uint32_t kRefillMs = 500;

  CSoundBuffer();
  ~CSoundBuffer();
  CSoundBuffer(const CSoundBuffer&) = delete;
  CSoundBuffer& operator=(const CSoundBuffer&) = delete;

  // The longest decoded sound a static buffer holds, in bytes of PCM (default a gigabyte): a
  // longer Ogg, or one that resamples to more, is refused; a longer MP3 or coded WAVE is cut
  // there. The decoding never goes far beyond it.
  static constexpr size_t kDefaultStaticLimit = size_t{1} << 30;
  void SetStaticLimit(size_t bytes) { staticLimit_ = bytes; }

  // 0 success; otherwise the failure code (see the log for its text). The image may be freed
  // afterwards.
  int CreateStaticSoundBuffer(CSoundDeviceStandIn* device, const uint8_t* image, size_t length);
  int CreateStreamSoundBuffer(CSoundDeviceStandIn* device, const uint8_t* image, size_t length);

  // 0 started (or resumed after Stop); 1 nothing loaded; 2 already playing, nothing changes;
  // 3 the device refused to start.
  int Play(int loop);
  // 0 stopped, keeping the position for the next Play; 1 nothing loaded or not playing.
  int Stop();
  // 1 for values above 0 or below −10000 (nothing changes), else 0.
  int SetVolume(int volume);
  void SetMute(int flag);
  int IsPlaying();
  // Whether the last sample of a sound that is not looped has been played (a streamed buffer
  // goes on playing silence for a while after that), and *msAgo how long ago.
  int PlayedToEnd(uint32_t* msAgo = nullptr);
  // Playing and not yet past the last sample of its sound.
  int IsSounding() { return IsPlaying() && !PlayedToEnd(); }
  // Rewinds a playing or paused buffer to the start of its sound and refills it.
  void Reset();
  // Brings a lost device buffer back: a streamed buffer is refilled from its decoder, a static
  // one plays silence (its decoded sound is not kept). 0 when the buffer is usable.
  int Restore();
  void Destroy();

  int Kind() const { return kind_; }
  int Volume() const { return volume_; }
  int Muted() const { return muted_; }
  int Paused() const { return paused_; }
  int Loop() const { return loop_; }
  CSecondarySoundBuffer* DeviceBuffer() { return dsb_; }

  // Set by the sound manager while the buffer is in its registry.
  void SetRegistry(CSoundManager* manager) { registry_ = manager; }

  // The refill, for the timer callback and for tests: the decoder's result (99 = end reached).
  int ReadStream();
  static void OnTimer(uint32_t timerId, void* self);

 private:
  int FillFromDecoder(uint8_t* p, uint32_t bytes, int loop, size_t* produced);
  int ReadDecoder(uint8_t* p, size_t bytes, int loop, size_t* produced);
  uint64_t PlayedBytes();
  int FillWhole(bool restoreIfLost, const char* lockText, const char* unlockText, int loop = 0);
  void RewindDecoder();
  void ResetLocked();
  void DestroyLocked();
  void CancelTimer();
  void ArmTimer();

  std::recursive_mutex lock_;
  uint32_t timerId_ = 0;
  CSoundDeviceStandIn* device_ = nullptr;
  CSecondarySoundBuffer* dsb_ = nullptr;
  CSoundManager* registry_ = nullptr;
  int kind_ = 0;
  uint32_t size_ = 0;
  uint32_t writeOffset_ = 0;
  int paused_ = 0;
  int muted_ = 0;
  int volume_ = 0;
  int silentRefills_ = 0;
  int loop_ = 0;
  size_t staticLimit_ = kDefaultStaticLimit;
  CMp3 mp3_;
  COggVorbis ogg_;
  // Between the decoder and the device buffer of a streamed sound.
  CPcmAdapter adapter_;
  // The played-bytes count of the device buffer at which the sound's last sample has been
  // played; kNoEnd while that is not known (or the sound loops).
  static constexpr uint64_t kNoEnd = ~0ull;
  uint64_t endAt_ = kNoEnd;
  bool useOgg_ = false;
  // The whole sound fitted into the last full fill (it ended inside the buffer).
  bool fillReachedEnd_ = false;
};
