/*
 * Decodes a sound image into a device buffer and runs its playback, either with the whole sound in
 * place or as a ring topped up from a timer that is armed anew after each refill. For a stream,
 * OnTimer calls ReadStream, which locks the stretch already played and pulls PCM through
 * FillFromDecoder, the adapter and ReadDecoder in turn. timerId_, writeOffset_, endAt_ and
 * silentRefills_ carry the state from one refill to the next under lock_. That lock is recursive
 * because the methods call one another while holding it. The methods ending in Locked expect the
 * caller to hold it.
 */
#include "audio/sound_buffer.h"

#include <time.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/log.h"
#include "audio/riff_reader.h"
#include "audio/sound_manager.h"
#include "platform/sound_device.h"
#include "platform/timer.h"

namespace {

// A restore that keeps failing gives up after this many tries (10 ms apart), so that the main
// thread is never held for long.
constexpr int kRestoreAttempts = 50;

// ms must stay below 1000, as all of it goes into the nanosecond field, which takes less than one
// second. A signal cuts nanosleep short and leaves the remaining time in ts, so the loop sleeps
// just the rest.
void WaitMs(long ms) {
  // A real pause: the device needs time, game time must not move (and the virtual clock's
  // listener must not run while the buffer's lock is held).
  timespec ts{0, ms * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace

CSoundBuffer::CSoundBuffer() = default;

CSoundBuffer::~CSoundBuffer() {
  Destroy();
  // The wait comes after Destroy has let go of lock_: a callback that was blocked on it can then
  // enter, find timerId_ at 0 and return. Waiting with the lock held would leave both sides stuck.
  TimerWaitForContext(this);
}

void CSoundBuffer::CancelTimer() {
  if (timerId_) TimerKillEvent(timerId_);
  timerId_ = 0;
}

void CSoundBuffer::ArmTimer() {
  CancelTimer();
  timerId_ = TimerSetEvent(kRefillMs, &CSoundBuffer::OnTimer, this);
}

int CSoundBuffer::ReadDecoder(uint8_t* p, size_t bytes, int loop, size_t* produced) {
  if (useOgg_) return ogg_.Read(p, bytes, loop, produced);
  return mp3_.CopyPcm(p, bytes, loop, produced);
}

int CSoundBuffer::FillFromDecoder(uint8_t* p, uint32_t bytes, int loop, size_t* produced) {
  *produced = 0;
  // An empty part counts as filled, not as 99, so a lock that gives no bytes cannot be taken for
  // the end of the sound.
  if (!p || bytes == 0) return 1;
  return adapter_.Read(p, bytes, loop, produced);
}

uint64_t CSoundBuffer::PlayedBytes() {
  uint64_t played = 0;
  if (dsb_) dsb_->GetPlayedBytes(&played, nullptr);
  return played;
}

// Fills the whole device buffer from the decoder, without loop. 0, or 8 (lock) / 10 (unlock).
void CSoundBuffer::RewindDecoder() {
  if (useOgg_) {
    ogg_.ClearCarry();
    ogg_.SeekTime(0);
  } else {
    mp3_.Rewind();
  }
  // The adapter is reset along with the decoder, or its resampler would blend samples from the old
  // position into the new start.
  adapter_.Reset();
}

// A null text keeps its failure out of the log. Restore calls this with restoreIfLost false, since
// otherwise the two could call each other without end.
int CSoundBuffer::FillWhole(bool restoreIfLost, const char* lockText, const char* unlockText, int loop) {
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  int hr = dsb_->Lock(0, 0, &p1, &n1, &p2, &n2, kDsbLockEntireBuffer);
  if (hr == kDsErrBufferLost && restoreIfLost) {
    Restore();
    hr = dsb_->Lock(0, 0, &p1, &n1, &p2, &n2, kDsbLockEntireBuffer);
  }
  if (hr != kDsOk) {
    if (lockText) g_log.Write(lockText);
    return 8;
  }
  size_t produced = 0, second = 0;
  int r = FillFromDecoder(static_cast<uint8_t*>(p1), n1, loop, &produced);
  if (p2 && r != 99) {
    r = FillFromDecoder(static_cast<uint8_t*>(p2), n2, loop, &second);
    produced += second;
  }
  fillReachedEnd_ = r == 99;
  // The buffer is played from its start.
  endAt_ = r == 99 ? PlayedBytes() + produced : kNoEnd;
  if (dsb_->Unlock(p1, n1, p2, n2) != kDsOk) {
    if (unlockText) g_log.Write(unlockText);
    return 10;
  }
  return 0;
}

// Works in three stages: decode the image into pcm, adapt its rate and channels if needed, then
// copy it into a new device buffer. An image that is not RIFF is tried as MP3 first and then as
// Ogg; if both fail, the code from the MP3 attempt is returned. kind_ becomes 1 only at the very
// end, so a failed call leaves it at 0.
int CSoundBuffer::CreateStaticSoundBuffer(CSoundDeviceStandIn* device, const uint8_t* image, size_t length) {
  Destroy();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!device || !image || length == 0) {
    g_log.Write("CSoundBuffer::CreateStaticSoundBuffer : mmioOpenの失敗");
    return 2;
  }
  device_ = device;
  SoundFormat format;
  SpeakerLayout layout;
  std::vector<uint8_t> pcm;
  uint32_t size = 0;
  // Decodes the whole of an opened conversion into pcm: 0, or 9 when it fails.
  const auto convertWhole = [&](CAcm& acm) {
    format = acm.DestFormat();
    layout = acm.Layout();
    size = acm.DestSize();
    pcm.resize(static_cast<size_t>(size) + 4096);
    if (acm.ConvertAll(pcm.data()) == 0) return 0;
    g_log.Write("CSoundBuffer::Acmでの変換に失敗");
    return 9;
  };
  try {
    if (!IsRiffWave(image, length)) {
      CAcm acm;
      acm.SetDecodeLimit(staticLimit_);
      int mp3 = acm.Open(image, length);
      if (mp3 == 0) {
        if (int rc = convertWhole(acm)) return rc;
      } else {
        COggVorbis ogg;
        // A static buffer holds the whole sound; a claimed length beyond the limit is refused.
        if (ogg.OpenStatic(image, length) != 0 || ogg.PcmBytes() == 0 || ogg.PcmBytes() > staticLimit_) {
          g_log.Write("CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない");
          return mp3;
        }
        format = ogg.Format();
        layout = ogg.Layout();
        size = static_cast<uint32_t>(ogg.PcmBytes());
        pcm.resize(static_cast<size_t>(size) + 4096);
        ogg.Read(pcm.data(), size, 0);
      }
    } else {
      RiffWave wave;
      int rc = ParseRiffWave(image, length, &wave);
      if (rc == kRiffNoFmt) {
        g_log.Write("CSoundBuffer::CreateStaticSoundBuffer : fmtチャンクが指定できない");
        return 4;
      }
      if (rc == kRiffNoData || wave.dataSize == 0) {
        g_log.Write("CSoundBuffer::CreateStaticSoundBuffer : データチャンクなさげ");
        return 5;
      }
      // PCM of other sample sizes (24 or 32 bit) goes through the converter too.
      const bool plainPcm = wave.formatTag == 1 && (wave.bitsPerSample == 8 || wave.bitsPerSample == 16);
      if (!plainPcm) {
        CAcm acm;
        acm.SetDecodeLimit(staticLimit_);
        if (acm.OpenConversion(wave.fmt, wave.fmtSize, wave.data, wave.dataSize, wave.factSamples) != 0) {
          g_log.Write("CSoundBuffer::非対応のWAVE FORMAT");
          return 6;
        }
        if (int rc = convertWhole(acm)) return rc;
      } else {
        format = SoundFormat::Pcm(wave.channels, wave.samplesPerSec, wave.bitsPerSample);
        layout = WaveLayout(wave.channels, 0);
        if (wave.blockAlign != format.blockAlign) {
          g_log.Write("CSoundBuffer::非対応のWAVE FORMAT");
          return 6;
        }
        // Drops a trailing partial frame: 1003 bytes of 16-bit stereo, at 4 bytes a frame, become
        // 1000. The divisor cannot be 0, because ParseRiffWave refuses a blockAlign of 0 and the
        // check above requires the two to match.
        size = wave.dataSize - wave.dataSize % format.blockAlign;
        pcm.assign(wave.data, wave.data + size);
        pcm.resize(static_cast<size_t>(size) + 4096);
      }
    }
    // Resampled (and mixed down) once, here; what the device plays as it is stays as it is.
    if (format.samplesPerSec != CSoundDeviceStandIn::kRate || format.channels > 2) {
      std::vector<uint8_t> adapted;
      if (!CPcmAdapter::ConvertAll(format, layout, pcm, size, &format, &adapted, staticLimit_)) {
        g_log.Write("CSoundBuffer::非対応のWAVE FORMAT");
        return 6;
      }
      if (adapted.size() > staticLimit_) throw std::bad_alloc();
      pcm = std::move(adapted);
      size = static_cast<uint32_t>(pcm.size());
    }
  } catch (const std::bad_alloc&) {
    g_log.Write("CSoundBuffer::Acmでの変換に失敗");
    return 9;
  }
  int hr = kDsOk;
  dsb_ = device->CreateSoundBuffer(format, size, kDsbGlobalFocus | kDsbCtrlVolume | kDsbCtrlPan | kDsbCtrlFrequency, &hr);
  if (!dsb_) dsb_ = device->CreateSoundBuffer(format, size, kDsbGlobalFocus | kDsbCtrlVolume, &hr);
  if (!dsb_) {
    g_log.Write("CSoundBuffer::CreateStatocSoundBufferのCreateSoundBuffer()で失敗");
    return 7;
  }
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  hr = dsb_->Lock(0, 0, &p1, &n1, &p2, &n2, kDsbLockEntireBuffer);
  if (hr == kDsErrBufferLost) {
    Restore();
    hr = dsb_->Lock(0, 0, &p1, &n1, &p2, &n2, kDsbLockEntireBuffer);
  }
  if (hr != kDsOk) {
    g_log.Write("CSoundBuffer::CreateStaticSoundBufferのLock()に失敗");
    DestroyLocked();
    return 8;
  }
  std::memcpy(p1, pcm.data(), n1);
  if (p2) std::memcpy(p2, pcm.data() + n1, n2);
  if (dsb_->Unlock(p1, n1, p2, n2) != kDsOk) {
    g_log.Write("CSoundBuffer::CreateStaticSoundBufferのUnlock()に失敗");
    DestroyLocked();
    return 10;
  }
  dsb_->SetVolume(muted_ ? kDsbVolumeMin : volume_);
  kind_ = 1;
  return 0;
}

int CSoundBuffer::CreateStreamSoundBuffer(CSoundDeviceStandIn* device, const uint8_t* image, size_t length) {
  Destroy();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  device_ = device;
  useOgg_ = false;
  SoundFormat format;
  if (device && ogg_.OpenStream(image, length) == 0) {
    useOgg_ = true;
    format = ogg_.Format();
  } else if (device && mp3_.Open(image, length) == 0) {
    format = mp3_.Format();
  } else {
    g_log.Write("CSoundBuffer::CreateStreamSoundBuffer m_Mp3.Open error\n");
    return 1;
  }
  SpeakerLayout layout = useOgg_ ? ogg_.Layout() : mp3_.Layout();
  if (!adapter_.Open(format, layout, [this](uint8_t* p, size_t n, int loop, size_t* produced) {
        return ReadDecoder(p, n, loop, produced);
      })) {
    g_log.Write("CSoundBuffer::CreateStreamSoundBuffer m_Mp3.Open error\n");
    ogg_.Close();
    mp3_.Close();
    return 1;
  }
  format = adapter_.Format();
  // One second of sound, for example 44100 frames of 4 bytes, 176400 in all, for 16-bit stereo.
  // With a refill every 500 ms about half the ring is rewritten each time.
  size_ = format.avgBytesPerSec;
  int hr = kDsOk;
  const uint32_t base = kDsbGetCurrentPosition2 | kDsbGlobalFocus | kDsbCtrlPositionNotify | kDsbCtrlVolume;
  dsb_ = device->CreateSoundBuffer(format, size_, base | kDsbCtrlPan | kDsbCtrlFrequency, &hr);
  if (!dsb_) dsb_ = device->CreateSoundBuffer(format, size_, base, &hr);
  if (!dsb_) {
    g_log.Write("CSoundBuffer::CreateStreamSoundBufferのCreateSoundBuffer()で失敗");
    ogg_.Close();
    mp3_.Close();
    return 7;
  }
  size_ = dsb_->Size();
  // kind_ is still 0 here after Destroy, so a Restore during this first fill brings back the
  // memory without drawing any PCM, and the sound keeps its beginning.
  int rc = FillWhole(true, "CSoundBuffer::CreateStreamSoundBufferのLock()に失敗",
                     "CSoundBuffer::CreateSteramSoundBufferのUnlock()に失敗");
  if (rc != 0) {
    DestroyLocked();
    return rc;
  }
  dsb_->SetVolume(muted_ ? kDsbVolumeMin : volume_);
  kind_ = 2;
  writeOffset_ = 0;
  silentRefills_ = 0;
  return 0;
}

int CSoundBuffer::Play(int loop) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!dsb_) return 1;
  if (paused_) {
    paused_ = 0;
  } else {
    if (IsPlaying()) return 2;
    dsb_->SetCurrentPosition(0);
    // A looped sound shorter than the buffer would otherwise play once with silence behind it
    // before the first refill brings it round again: fill the buffer looped from the start.
    if (kind_ == 2 && loop && fillReachedEnd_) {
      // The earlier fill ran without loop, so the decoder stands at its end and must go back
      // first. A sound of 0.3 s then fills the one-second ring a little over three times.
      RewindDecoder();
      FillWhole(true, nullptr, nullptr, 1);
      writeOffset_ = 0;
    }
  }
  loop_ = loop;
  if (kind_ == 1) {
    // A static sound ends where the buffer does, unless it loops.
    uint32_t position = 0;
    dsb_->GetCurrentPosition(&position, nullptr);
    // With a size of 100000 and a position of 40000, the end comes 60000 played bytes from now.
    // The position is nonzero only on a resume.
    endAt_ = loop ? kNoEnd : PlayedBytes() + (dsb_->Size() - position);
  }
  dsb_->SetVolume(muted_ ? kDsbVolumeMin : volume_);
  // The ring of a stream runs in a loop whatever the caller asked, since the refills depend on it;
  // whether the sound itself repeats is decided by the loop_ value handed to the decoder.
  uint32_t flags = (loop || kind_ == 2) ? kDsbPlayLooping : 0;
  int hr = dsb_->Play(flags);
  if (hr == kDsErrBufferLost) {
    int rc = Restore();
    if (rc != 0) return rc;
    hr = dsb_->Play(flags);
  }
  if (hr != kDsOk) return 3;
  if (kind_ == 2) ArmTimer();
  return 0;
}

int CSoundBuffer::Stop() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!dsb_ || !IsPlaying()) return 1;
  // The refill timer stays armed: while paused_ is set ReadStream answers 13 and writes nothing,
  // and OnTimer just arms the next event.
  paused_ = 1;
  dsb_->Stop();
  return 0;
}

int CSoundBuffer::SetVolume(int volume) {
  if (volume > 0 || volume < -10000) return 1;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  volume_ = volume;
  if (!muted_ && dsb_) dsb_->SetVolume(volume);
  return 0;
}

void CSoundBuffer::SetMute(int flag) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  muted_ = flag ? 1 : 0;
  if (dsb_) dsb_->SetVolume(muted_ ? kDsbVolumeMin : volume_);
}

int CSoundBuffer::IsPlaying() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  uint32_t status = 0;
  if (!dsb_ || dsb_->GetStatus(&status) != kDsOk) return 0;
  return (status & kDsbStatusPlaying) ? 1 : 0;
}

int CSoundBuffer::PlayedToEnd(uint32_t* msAgo) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!dsb_ || endAt_ == kNoEnd) return 0;
  uint64_t played = 0, idleFrames = 0;
  dsb_->GetPlayedBytes(&played, &idleFrames);
  if (played < endAt_) return 0;
  if (msAgo) {
    // Adds the bytes played past the end, at the buffer's byte rate, to the idle frames, at the
    // device's rate. With 88200 bytes at 176400 a second the first part gives 500 ms. The max
    // guards against a rate of 0.
    uint64_t ms = (played - endAt_) * 1000 / std::max<uint32_t>(dsb_->Format().avgBytesPerSec, 1) +
                  idleFrames * 1000 / CSoundDeviceStandIn::kRate;
    *msAgo = static_cast<uint32_t>(std::min<uint64_t>(ms, 0xFFFFFFFFu));
  }
  return 1;
}

void CSoundBuffer::ResetLocked() {
  if (!dsb_) return;
  if (!IsPlaying() && !paused_) return;
  if (kind_ == 2) RewindDecoder();
  writeOffset_ = 0;
  silentRefills_ = 0;
  endAt_ = kNoEnd;
  CancelTimer();
  dsb_->Stop();
  dsb_->SetCurrentPosition(0);
  paused_ = 0;
  if (kind_ == 2) FillWhole(true, nullptr, nullptr);
}

void CSoundBuffer::Reset() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ResetLocked();
}

int CSoundBuffer::Restore() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!dsb_) return 1;
  uint32_t status = 0;
  dsb_->GetStatus(&status);
  if (!(status & kDsbStatusBufferLost)) return 0;
  // Whether the sound was running when the device took the buffer away.
  bool wasRunning = kind_ == 2 && timerId_ != 0 && !paused_;
  int attempts = 0;
  while (dsb_->Restore() == kDsErrBufferLost) {
    if (++attempts >= kRestoreAttempts) return 8;
    WaitMs(10);
  }
  // The device cleared the memory: a streamed buffer goes on with what its decoder holds next.
  if (kind_ == 2) {
    writeOffset_ = 0;
    dsb_->SetCurrentPosition(0);
    FillWhole(false, nullptr, nullptr);
    if (wasRunning && dsb_->Play(kDsbPlayLooping) == kDsOk) ArmTimer();
  }
  return 0;
}

void CSoundBuffer::DestroyLocked() {
  // Order matters: ResetLocked needs dsb_ and kind_, so it comes before they are cleared. It
  // returns early for a buffer neither playing nor paused, with the timer untouched, hence the
  // second cancel. volume_, muted_ and loop_ keep their values, and the Create methods apply the
  // first two to the next buffer.
  ResetLocked();
  CancelTimer();
  if (dsb_) dsb_->Release();
  dsb_ = nullptr;
  ogg_.Close();
  mp3_.Close();
  adapter_.Close();
  useOgg_ = false;
  fillReachedEnd_ = false;
  endAt_ = kNoEnd;
  kind_ = 0;
  size_ = 0;
  writeOffset_ = 0;
  paused_ = 0;
  silentRefills_ = 0;
}

void CSoundBuffer::Destroy() {
  if (registry_) registry_->Unregister(this);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  DestroyLocked();
}

int CSoundBuffer::ReadStream() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!dsb_) {
    g_log.Write("CSoundBuffer::ReadStream m_lpDSB がNULL");
    return 15;
  }
  if (paused_) return 13;
  uint32_t play = 0, write = 0;
  if (dsb_->GetCurrentPosition(&play, &write) != kDsOk) g_log.Write("CSoundBuffer::ReadStream GetCurrentPositionが変");
  if (play == 0 && write == 0) return 16;
  if (writeOffset_ >= size_) writeOffset_ = 0;
  uint32_t offset = writeOffset_;
  // The stretch to refill runs from the last write up to the play cursor, across the wrap if need
  // be. With size 176400, an offset of 0 and play at 88200 give 88200 bytes; if play is at 1000
  // next time, the length is 1000 + 176400 - 88200 = 89200 and the offset wraps from 177400 to
  // 1000. An offset equal to play means the whole ring.
  uint32_t length = play + (writeOffset_ < play ? 0 : size_) - writeOffset_;
  writeOffset_ += length;
  if (writeOffset_ > size_) writeOffset_ -= size_;
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  int hr = dsb_->Lock(offset, length, &p1, &n1, &p2, &n2, 0);
  if (hr == kDsErrBufferLost) {
    Restore();
    hr = dsb_->Lock(offset, length, &p1, &n1, &p2, &n2, 0);
  }
  if (hr != kDsOk) {
    g_log.Printf("CSoundBuffer::ReadStreamのLock()に失敗 hr = %d offset %d size %d", hr, static_cast<int>(offset),
                 static_cast<int>(length));
    return 8;
  }
  size_t produced = 0, produced2 = 0;
  int result = FillFromDecoder(static_cast<uint8_t*>(p1), n1, loop_, &produced);
  if (p2) {
    int second = FillFromDecoder(static_cast<uint8_t*>(p2), n2, loop_, &produced2);
    // Once the first part has met the end, the second is still filled, so that silence replaces
    // the old sound there, but its count no longer matters.
    if (result != 99) {
      result = second;
      produced += produced2;
    }
  }
  // The first refill that meets the end knows where the sound stops: after what was ahead of
  // the play cursor and the sound written now.
  if (result == 99 && endAt_ == kNoEnd) endAt_ = PlayedBytes() + (size_ - length) + produced;
  if (dsb_->Unlock(p1, n1, p2, n2) != kDsOk) {
    g_log.Write("CSoundBuffer::ReadStreamのUnlock()に失敗");
    return 10;
  }
  return result;
}

void CSoundBuffer::OnTimer(uint32_t timerId, void* self) {
  auto* b = static_cast<CSoundBuffer*>(self);
  std::lock_guard<std::recursive_mutex> guard(b->lock_);
  if (b->timerId_ == 0 || b->timerId_ != timerId) return;
  b->timerId_ = 0;
  int r = b->ReadStream();
  if (r == 99) {
    // The first two results of 99 in a row only raise the count; the third resets the buffer. The
    // two extra intervals of 500 ms give the second of sound the ring can hold time to play out.
    if (b->silentRefills_ > 1) {
      uint32_t play = 0, write = 0;
      if (b->dsb_) b->dsb_->GetCurrentPosition(&play, &write);
      g_log.Printf("CSoundBufferStream SILENCE!! but... a = %d b = %d", static_cast<int>(play), static_cast<int>(write));
      b->ResetLocked();
      return;
    }
    ++b->silentRefills_;
  } else {
    b->silentRefills_ = 0;
  }
  b->ArmTimer();
}
