/*
 * Mixes PCM buffers of differing formats into one 16-bit stereo stream. The device owns the
 * buffers and hands out raw pointers; callers fill them through Lock and Unlock and start them
 * with Play, and each Mix call advances those that play. The device's one mutex guards the state
 * of all its buffers, so a control call falls between two mixed blocks, never inside one.
 * Positions are 32.32 fixed-point source frames: the high half picks a frame, the low half is the
 * fraction towards the next.
 */
#include "platform/sound_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// 1.0 in 32.32: the step of a buffer already at the device rate.
constexpr uint64_t kOne = 1ull << 32;

// Gain of an attenuation in hundredths of a decibel, as a 16.16 factor. The bottom of the scale
// is silence, as on the device this stands in for.
int32_t GainQ16(int32_t hundredthsDb) {
  if (hundredthsDb <= kDsbVolumeMin) return 0;
  if (hundredthsDb >= 0) return 65536;
  // For example, -600 gives 10^-0.3, about 0.5012, and so a factor of 32846.
  return static_cast<int32_t>(std::lround(std::pow(10.0, hundredthsDb / 2000.0) * 65536.0));
}

// The blockAlign test matters beyond form: it is the divisor for frame counts, and the readers
// assume the same packed layout.
bool ValidFormat(const SoundFormat& f) {
  return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) &&
         (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec >= 100 &&
         f.samplesPerSec <= 192000 && f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// One reader per sample layout, so that the mixing loop carries no format test.
template <int Bits, int Channels>
struct FrameReader {
  static void Read(const uint8_t* data, uint32_t frame, int32_t& l, int32_t& r) {
    if constexpr (Bits == 16) {
      const uint8_t* p = data + static_cast<size_t>(frame) * Channels * 2;
      // Joins the bytes low first, as PCM stores them, whatever the alignment of the data or the
      // byte order of the machine.
      l = static_cast<int16_t>(p[0] | (p[1] << 8));
      r = Channels == 2 ? static_cast<int16_t>(p[2] | (p[3] << 8)) : l;
    } else {
      const uint8_t* p = data + static_cast<size_t>(frame) * Channels;
      // 8-bit PCM is unsigned around 128; this brings it to the 16-bit scale, so 0 becomes -32768
      // and 255 becomes 32512.
      l = (static_cast<int32_t>(p[0]) - 128) << 8;
      r = Channels == 2 ? (static_cast<int32_t>(p[1]) - 128) << 8 : l;
    }
  }
};

struct MixJob {
  const uint8_t* data;
  uint32_t frames;
  uint64_t position;
  uint64_t step;
  bool looping;
  int32_t gain;
  // Out: whether the buffer ran to its end (non-looping), and the output frames it moved.
  bool ended = false;
  size_t moved = 0;
};

// Adds `count` output frames of one buffer into acc. Linear interpolation between neighbouring
// source frames when the rates differ; a plain copy at the device rate.
template <int Bits, int Channels>
void MixFrames(MixJob& job, int32_t* acc, size_t count) {
  using R = FrameReader<Bits, Channels>;
  // CreateSoundBuffer caps a buffer at 2^30 bytes, so the shifted frame count fits in 64 bits. It
  // must not be zero, because it is the divisor of the wrap below; Mix skips empty buffers.
  const uint64_t end = static_cast<uint64_t>(job.frames) << 32;
  uint64_t pos = job.position;
  const int64_t g = job.gain;
  for (size_t i = 0; i < count; ++i) {
    if (pos >= end) {
      if (!job.looping) {
        job.ended = true;
        job.position = pos;
        job.moved = i;
        return;
      }
      // The remainder keeps the overshoot, so a loop does not lose its fraction of a frame at the
      // seam.
      pos %= end;
    }
    uint32_t f = static_cast<uint32_t>(pos >> 32);
    int32_t l, r;
    R::Read(job.data, f, l, r);
    // At 22050 Hz the step is 0.5, so every second output frame falls halfway: between samples 100
    // and 200, frac is 32768 and the result is 150.
    if (job.step != kOne) {
      uint32_t frac = static_cast<uint32_t>(pos) >> 16;  // 16-bit fraction
      if (frac) {
        uint32_t n = f + 1;
        // After the last frame a loop blends into frame 0, while a one-shot sound holds its last
        // sample instead of reading past the data.
        if (n >= job.frames) n = job.looping ? 0 : f;
        int32_t l2, r2;
        R::Read(job.data, n, l2, r2);
        // The product needs 64 bits: a difference of 65535 times a fraction near 65535 overflows
        // 32.
        l += static_cast<int32_t>((static_cast<int64_t>(l2 - l) * frac) >> 16);
        r += static_cast<int32_t>((static_cast<int64_t>(r2 - r) * frac) >> 16);
      }
    }
    acc[2 * i] += static_cast<int32_t>((l * g) >> 16);
    acc[2 * i + 1] += static_cast<int32_t>((r * g) >> 16);
    pos += job.step;
  }
  // Leaves a looping position inside the buffer. A one-shot that finishes exactly with the block
  // keeps a position at the end, and the next call reports it as ended with nothing moved.
  if (job.looping && pos >= end) pos %= end;
  job.position = pos;
  job.moved = count;
}

using MixRoutine = void (*)(MixJob&, int32_t*, size_t);

MixRoutine PickRoutine(const SoundFormat& f) {
  if (f.bitsPerSample == 16) return f.channels == 2 ? MixFrames<16, 2> : MixFrames<16, 1>;
  return f.channels == 2 ? MixFrames<8, 2> : MixFrames<8, 1>;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
CSecondarySoundBuffer::CSecondarySoundBuffer(CSoundDeviceStandIn* device, const SoundFormat& format,
                                             uint32_t bytes)
    : device_(device), format_(format), data_(bytes, format.bitsPerSample == 8 ? 0x80 : 0) {
  // The device passes a size already cut to whole frames. Fresh memory is silence: 0x80 for
  // unsigned 8-bit samples, 0 for 16-bit.
  frames_ = bytes / format.blockAlign;
  // Source rate over device rate: 22050 Hz gives 0.5, stored as 0x80000000.
  step_ = (static_cast<uint64_t>(format.samplesPerSec) << 32) / CSoundDeviceStandIn::kRate;
}

// Only one lock may be outstanding. The outputs are cleared before the state and range checks, so
// a refused lock leaves no stale pointers.
int CSecondarySoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                                uint32_t* bytes2, uint32_t flags) {
  std::lock_guard<std::mutex> guard(device_->lock_);
  if (!part1 || !bytes1) return kDsErrInvalidParam;
  *part1 = nullptr;
  *bytes1 = 0;
  if (part2) *part2 = nullptr;
  if (bytes2) *bytes2 = 0;
  if (lost_) return kDsErrBufferLost;
  if (locked_) return kDsErrInvalidParam;
  const uint32_t size = Size();
  if (flags & kDsbLockEntireBuffer) {
    offset = 0;
    bytes = size;
  }
  if (offset >= size || bytes == 0 || bytes > size) return kDsErrInvalidParam;
  // With a size of 1000, offset 900 and 300 bytes give parts of 100 and 200 bytes. A region that
  // wraps is refused if the caller cannot take the second part.
  uint32_t first = std::min(bytes, size - offset);
  uint32_t second = bytes - first;
  if (second && (!part2 || !bytes2)) return kDsErrInvalidParam;
  lockOffset_ = offset;
  lockBytes_ = bytes;
  locked_ = true;
  // Decided once and remembered for Unlock. The caller writes after the mutex is released, so a
  // playing buffer gets a copy, and the mixer goes on reading the old data meanwhile.
  lockDirect_ = !playing_;
  uint8_t* base;
  if (lockDirect_) {
    *part1 = data_.data() + offset;
    base = data_.data();
  } else {
    lockCopy_.resize(bytes);
    std::memcpy(lockCopy_.data(), data_.data() + offset, first);
    if (second) std::memcpy(lockCopy_.data() + first, data_.data(), second);
    *part1 = lockCopy_.data();
    base = lockCopy_.data() + first;
  }
  *bytes1 = first;
  if (second) {
    *part2 = base;
    *bytes2 = second;
  }
  return kDsOk;
}

// The pointers are ignored, since the offset and length kept by Lock say where the data belongs;
// the byte counts can only shorten what is written back.
int CSecondarySoundBuffer::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
  std::lock_guard<std::mutex> guard(device_->lock_);
  if (!locked_) return kDsErrInvalidParam;
  locked_ = false;
  // Direct pointers led into the buffer itself, so there is nothing to copy.
  if (lockDirect_) return kDsOk;
  const uint32_t size = Size();
  (void)part1;
  (void)part2;
  // Only what was handed out goes back; a lost buffer's memory is gone and stays cleared.
  uint32_t first = std::min(std::min(bytes1, lockBytes_), size - lockOffset_);
  if (!lost_) {
    std::memcpy(data_.data() + lockOffset_, lockCopy_.data(), first);
    uint32_t rest = lockBytes_ - std::min(lockBytes_, size - lockOffset_);
    uint32_t second = std::min(bytes2, rest);
    // The second part starts in the copy after the full first part, even when bytes1 was given
    // shorter.
    if (second) std::memcpy(data_.data(), lockCopy_.data() + (size - lockOffset_), second);
  }
  return kDsOk;
}

// Resumes where Stop left off; only a position at or past the end goes back to 0. On a buffer
// already playing it just updates the looping flag.
int CSecondarySoundBuffer::Play(uint32_t flags) {
  std::lock_guard<std::mutex> guard(device_->lock_);
  if (lost_) return kDsErrBufferLost;
  if (frames_ == 0) return kDsErrGeneric;
  looping_ = (flags & kDsbPlayLooping) != 0;
  if ((position_ >> 32) >= frames_) position_ = 0;
  playing_ = true;
  return kDsOk;
}

int CSecondarySoundBuffer::Stop() {
  std::lock_guard<std::mutex> guard(device_->lock_);
  playing_ = false;
  return kDsOk;
}

int CSecondarySoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
  std::lock_guard<std::mutex> guard(device_->lock_);
  uint32_t frame = static_cast<uint32_t>(position_ >> 32);
  // A one-shot that has reached its end but has not yet been marked stopped reads as 0.
  if (frame >= frames_) frame = 0;
  uint32_t p = frame * format_.blockAlign;
  uint32_t w = p;
  if (playing_) {
    // At 44100 Hz stereo 16-bit, 10 ms is 441 frames or 1764 bytes. The lead wraps at the buffer's
    // end; when stopped, both cursors are equal.
    uint32_t lead = format_.samplesPerSec * CSoundDeviceStandIn::kWriteLeadMs / 1000 * format_.blockAlign;
    w = Size() ? (p + lead) % Size() : 0;
  }
  if (play) *play = p;
  if (write) *write = w;
  return kDsOk;
}

int CSecondarySoundBuffer::GetPlayedBytes(uint64_t* played, uint64_t* framesSinceMoved) {
  std::lock_guard<std::mutex> guard(device_->lock_);
  if (played) *played = (played_ >> 32) * format_.blockAlign;
  // If a sound ends 300 frames into a 1024-frame block, this gives 724 right after that block. The
  // min keeps the unsigned subtraction from going below zero.
  if (framesSinceMoved) *framesSinceMoved = device_->outputFrames_ - std::min(lastMovedAt_, device_->outputFrames_);
  return kDsOk;
}

int CSecondarySoundBuffer::SetCurrentPosition(uint32_t bytes) {
  std::lock_guard<std::mutex> guard(device_->lock_);
  if (bytes > Size()) return kDsErrInvalidParam;
  // Rounds down to a whole frame and drops the fraction. An offset equal to the size is accepted,
  // and Play then starts from 0. The played total is left alone.
  position_ = static_cast<uint64_t>(bytes / format_.blockAlign) << 32;
  return kDsOk;
}

int CSecondarySoundBuffer::SetVolume(int32_t hundredthsDb) {
  if (hundredthsDb < kDsbVolumeMin || hundredthsDb > kDsbVolumeMax) return kDsErrInvalidParam;
  std::lock_guard<std::mutex> guard(device_->lock_);
  volume_ = hundredthsDb;
  return kDsOk;
}

int CSecondarySoundBuffer::GetVolume(int32_t* hundredthsDb) {
  std::lock_guard<std::mutex> guard(device_->lock_);
  if (!hundredthsDb) return kDsErrInvalidParam;
  *hundredthsDb = volume_;
  return kDsOk;
}

int CSecondarySoundBuffer::GetStatus(uint32_t* status) {
  std::lock_guard<std::mutex> guard(device_->lock_);
  if (!status) return kDsErrInvalidParam;
  uint32_t s = 0;
  if (playing_) s |= kDsbStatusPlaying | (looping_ ? kDsbStatusLooping : 0);
  if (lost_) s |= kDsbStatusBufferLost;
  *status = s;
  return kDsOk;
}

// The buffer comes back silent and stopped, so the caller must refill it and call Play again;
// volume is kept.
int CSecondarySoundBuffer::Restore() {
  std::lock_guard<std::mutex> guard(device_->lock_);
  if (!lost_) return kDsOk;
  if (restoreFailures_ > 0) {
    --restoreFailures_;
    return kDsErrBufferLost;
  }
  lost_ = false;
  std::fill(data_.begin(), data_.end(), format_.bitsPerSample == 8 ? 0x80 : 0);
  position_ = 0;
  return kDsOk;
}

void CSecondarySoundBuffer::ForceLost(int restoreFailures) {
  std::lock_guard<std::mutex> guard(device_->lock_);
  lost_ = true;
  playing_ = false;
  restoreFailures_ = restoreFailures;
}

void CSecondarySoundBuffer::Release() {
  // Erasing the entry destroys this object while the guard is still held, so the mutex is reached
  // through a local copy of the device pointer. The caller's pointer is dead afterwards.
  CSoundDeviceStandIn* device = device_;
  std::lock_guard<std::mutex> guard(device->lock_);
  auto& list = device->buffers_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == this) {
      list.erase(it);  // destroys this
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
CSoundDeviceStandIn::CSoundDeviceStandIn() = default;
CSoundDeviceStandIn::~CSoundDeviceStandIn() = default;

// Only checks the format and stores nothing, since the mixer's output is fixed.
int CSoundDeviceStandIn::SetPrimaryFormat(const SoundFormat& f) {
  if (f.formatTag != 1 || f.channels != kChannels || f.samplesPerSec != kRate || f.bitsPerSample != 16 ||
      f.blockAlign != 4 || f.avgBytesPerSec != 176400)
    return kDsErrInvalidParam;
  return kDsOk;
}

CSecondarySoundBuffer* CSoundDeviceStandIn::CreateSoundBuffer(const SoundFormat& format, uint32_t bytes,
                                                              uint32_t flags, int* result) {
  auto fail = [&](int code) -> CSecondarySoundBuffer* {
    if (result) *result = code;
    return nullptr;
  };
  if (flags & refusedFlags_) return fail(kDsErrGeneric);
  if (!ValidFormat(format) || bytes < format.blockAlign || bytes > (1u << 30)) return fail(kDsErrInvalidParam);
  std::unique_ptr<CSecondarySoundBuffer> buffer;
  try {
    // A trailing partial frame is cut off: 1003 bytes of 4-byte frames become 1000. The allocation
    // happens before the mutex is taken, so it does not hold up the mixer.
    buffer.reset(new CSecondarySoundBuffer(this, format, bytes - bytes % format.blockAlign));
  } catch (const std::bad_alloc&) {
    return fail(kDsErrOutOfMemory);
  }
  CSecondarySoundBuffer* raw = buffer.get();
  std::lock_guard<std::mutex> guard(lock_);
  // Counts idle time from creation rather than from the device's first frame.
  raw->lastMovedAt_ = outputFrames_;
  buffers_.push_back(std::move(buffer));
  if (result) *result = kDsOk;
  return raw;
}

size_t CSoundDeviceStandIn::BufferCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return buffers_.size();
}

// The caller holds the mutex. The job works on copies of the cursor, which are written back here.
void CSoundDeviceStandIn::MixOne(CSecondarySoundBuffer& b, int32_t* acc, size_t frames) {
  int32_t gain = GainQ16(b.volume_);
  MixJob job{b.data_.data(), b.frames_, b.position_, b.step_, b.looping_, gain};
  PickRoutine(b.format_)(job, acc, frames);
  b.position_ = job.position;
  if (job.moved) {
    b.played_ += job.step * job.moved;
    // outputFrames_ still holds the count at the start of the block, so this is the exact output
    // frame where movement stopped.
    b.lastMovedAt_ = outputFrames_ + job.moved;
  }
  if (job.ended) {
    b.playing_ = false;
    b.position_ = 0;
  }
}

void CSoundDeviceStandIn::Mix(int16_t* out, size_t frames) {
  if (!out || frames == 0) return;
  std::lock_guard<std::mutex> guard(lock_);
  accumulator_.assign(frames * 2, 0);
  for (auto& b : buffers_) {
    if (!b->playing_ || b->lost_ || b->frames_ == 0) continue;
    // A buffer locked while stopped may be half written by its owner, so it stays silent and does
    // not advance until Unlock, even if Play was called.
    if (b->locked_ && b->lockDirect_) continue;
    MixOne(*b, accumulator_.data(), frames);
  }
  for (size_t i = 0; i < frames * 2; ++i) {
    int32_t v = accumulator_[i];
    // Clamping waits until all buffers are summed: 30000 and 10000 make 40000, which becomes 32767
    // instead of wrapping to a negative sample.
    out[i] = static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
  }
  // Must follow the mixing loop, because MixOne counts from the start of the block.
  outputFrames_ += frames;
}
