// The sound device: a software stand-in for a DirectSound device. Its primary format is fixed at
// 44100 Hz, 16-bit, stereo. Secondary buffers hold PCM in their own format (8 or 16 bit, mono or
// stereo, any rate); the mixer brings other rates to its own by linear interpolation (the sound
// buffers of the game resample with a real filter before they get here), scales each buffer by
// its volume (hundredths of a decibel, gain 10^(v / 2000)) and sums them with saturation.
// Whoever outputs the sound (the SDL callback, or the headless host as virtual time passes) pulls
// the mix with Mix(), which also moves the play cursors. Every operation is safe against the mixing thread and the refill timer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Result codes of device and buffer operations.
enum SoundDeviceResult : int {
  kDsOk = 0,
  kDsErrBufferLost = 1,
  kDsErrInvalidParam = 2,
  kDsErrOutOfMemory = 3,
  kDsErrGeneric = 4,
};

// The PCM format of a buffer (the fields of a WAVEFORMATEX that matter for PCM).
struct SoundFormat {
  uint16_t formatTag = 1;  // 1 = PCM
  uint16_t channels = 2;
  uint32_t samplesPerSec = 44100;
  uint32_t avgBytesPerSec = 176400;
  uint16_t blockAlign = 4;
  uint16_t bitsPerSample = 16;

  static SoundFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    SoundFormat f;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = f.blockAlign * rate;
    return f;
  }
};

// Creation flags (only the ones that change anything here are acted on).
constexpr uint32_t kDsbCtrlVolume = 0x80;
constexpr uint32_t kDsbCtrlPan = 0x40;
constexpr uint32_t kDsbCtrlFrequency = 0x20;
constexpr uint32_t kDsbCtrlPositionNotify = 0x100;
constexpr uint32_t kDsbGlobalFocus = 0x8000;
constexpr uint32_t kDsbGetCurrentPosition2 = 0x10000;

// Flags of Play, Lock and GetStatus.
constexpr uint32_t kDsbPlayLooping = 1;
constexpr uint32_t kDsbLockEntireBuffer = 2;
constexpr uint32_t kDsbStatusPlaying = 1;
constexpr uint32_t kDsbStatusBufferLost = 2;
constexpr uint32_t kDsbStatusLooping = 4;

constexpr int32_t kDsbVolumeMin = -10000;
constexpr int32_t kDsbVolumeMax = 0;

class CSoundDeviceStandIn;

// One secondary buffer. Created by the device, shared with it (the device mixes it while it is
// playing); the owner lets go of it with Release().
class CSecondarySoundBuffer {
 public:
  // Lock of a region [offset, offset + bytes) that wraps at the end: the second part starts at 0.
  // While the buffer plays, the parts are a private copy written back by Unlock.
  int Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
           uint32_t flags);
  int Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
  int Play(uint32_t flags);
  // Keeps the position.
  int Stop();
  int GetCurrentPosition(uint32_t* play, uint32_t* write);
  // How far playback has come: the bytes played since the buffer was made (never rewound, so
  // that a point in the sound can be named across wraps and rewinds), and how many device frames
  // have been mixed since this buffer last moved (0 while it plays).
  int GetPlayedBytes(uint64_t* played, uint64_t* framesSinceMoved);
  int SetCurrentPosition(uint32_t bytes);
  // −10000 … 0; anything else is refused.
  int SetVolume(int32_t hundredthsDb);
  int GetVolume(int32_t* hundredthsDb);
  int GetStatus(uint32_t* status);
  // Brings a lost buffer back with its memory cleared (the old contents are gone).
  int Restore();
  void Release();

  const SoundFormat& Format() const { return format_; }
  uint32_t Size() const { return static_cast<uint32_t>(data_.size()); }

  // Test hooks: marks the buffer lost (it stops, Lock and Play report kDsErrBufferLost), and makes
  // the next `failures` Restore calls report the buffer still lost.
  void ForceLost(int restoreFailures = 0);

 private:
  friend class CSoundDeviceStandIn;
  CSecondarySoundBuffer(CSoundDeviceStandIn* device, const SoundFormat& format, uint32_t bytes);

  CSoundDeviceStandIn* device_;
  SoundFormat format_;
  std::vector<uint8_t> data_;
  uint32_t frames_ = 0;
  // Play position in source frames, with a 32-bit fraction for resampling.
  uint64_t position_ = 0;
  uint64_t step_ = 0;  // source frames per output frame, 32.32
  uint64_t played_ = 0;  // source frames played in all, 32.32
  uint64_t lastMovedAt_ = 0;  // the device's output frame count when the buffer last moved
  int32_t volume_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  bool lost_ = false;
  int restoreFailures_ = 0;
  // An outstanding lock: copies while playing, direct pointers while stopped.
  bool locked_ = false;
  bool lockDirect_ = false;
  uint32_t lockOffset_ = 0;
  uint32_t lockBytes_ = 0;
  std::vector<uint8_t> lockCopy_;
};

class CSoundDeviceStandIn {
 public:
  static constexpr uint32_t kRate = 44100;
  static constexpr uint32_t kChannels = 2;
  // Distance of the write cursor ahead of the play cursor while playing.
  static constexpr uint32_t kWriteLeadMs = 10;

  CSoundDeviceStandIn();
  ~CSoundDeviceStandIn();
  CSoundDeviceStandIn(const CSoundDeviceStandIn&) = delete;
  CSoundDeviceStandIn& operator=(const CSoundDeviceStandIn&) = delete;

  // The primary format: only 44100 Hz 16-bit stereo PCM is accepted.
  int SetPrimaryFormat(const SoundFormat& format);
  // nullptr with *result set on failure (bad format or size).
  CSecondarySoundBuffer* CreateSoundBuffer(const SoundFormat& format, uint32_t bytes, uint32_t flags,
                                           int* result = nullptr);

  // Mixes `frames` stereo frames into out (interleaved L, R) and advances the playing buffers.
  void Mix(int16_t* out, size_t frames);

  size_t BufferCount();
  // Test hook: the next CreateSoundBuffer calls with any of these flags fail.
  void RefuseFlags(uint32_t flags) { refusedFlags_ = flags; }

 private:
  friend class CSecondarySoundBuffer;
  void MixOne(CSecondarySoundBuffer& b, int32_t* acc, size_t frames);

  std::mutex lock_;
  std::vector<std::unique_ptr<CSecondarySoundBuffer>> buffers_;
  std::vector<int32_t> accumulator_;
  uint64_t outputFrames_ = 0;  // frames mixed since the device was made
  uint32_t refusedFlags_ = 0;
};
