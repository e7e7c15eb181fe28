/*
 * Streams decoded sound through a looping buffer. written_ and played_ are running byte totals
 * that do not wrap, while writeOffset_ and lastPlay_ are places inside the buffer. Refill moves
 * played_ on from the device's cursor and has Write restore the lead; sourceFrames_ counts the
 * frames taken from the decoder, dropped ones included, and so gives the length.
 */
#include "screens/movie_sound.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sound_device.h"
#include "resources/movie_decoder.h"

namespace {
constexpr uint32_t kBytesPerFrame = 4;  // 16-bit stereo
constexpr uint32_t kRate = CMovieDecoder::kSoundRate;
}  // namespace

bool CMovieSound::Start(CSoundDeviceStandIn* device, CMovieDecoder* decoder, bool muted) {
  Stop();
  decoder_ = decoder;
  sourceFrames_ = 0;
  sourceEnded_ = !decoder || !decoder->HasSound();
  if (!device || sourceEnded_) return false;
  size_ = kRate * kBytesPerFrame * kBufferMs / 1000;
  buffer_ = device->CreateSoundBuffer(SoundFormat::Pcm(2, kRate, 16), size_, kDsbCtrlVolume | kDsbGlobalFocus);
  if (!buffer_) return false;
  buffer_->SetVolume(muted ? kDsbVolumeMin : kDsbVolumeMax);
  writeOffset_ = lastPlay_ = 0;
  written_ = played_ = 0;
  // The lead is written before Play, so the cursor starts on sound.
  Write(kRate * kBytesPerFrame * kLeadMs / 1000);
  buffer_->Play(kDsbPlayLooping);
  return true;
}

void CMovieSound::Refill(uint32_t elapsedMs) {
  if (!buffer_) return;
  uint32_t play = 0, write = 0;
  if (buffer_->GetCurrentPosition(&play, &write) != kDsOk) return;
  // Adding size_ keeps the unsigned difference right across the buffer's end: with size 1000, a
  // cursor going from 900 to 100 has moved 200 bytes.
  played_ += (play + size_ - lastPlay_) % size_;
  lastPlay_ = play;
  // A stall longer than the buffer lets the cursor go round more than once unseen; the movie's
  // clock tells how many times.
  const uint64_t byClock = uint64_t(elapsedMs) * kRate / 1000 * kBytesPerFrame;
  while (byClock > played_ + size_ / 2) played_ += size_;
  if (played_ > written_) {
    // The frame loop stalled for longer than the lead: what the cursor passed is lost, and the
    // sound skips ahead with it so that it stays with the pictures.
    uint64_t behind = (played_ - written_) / kBytesPerFrame;
    int16_t scrap[2048];
    while (behind > 0 && !sourceEnded_) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(behind, 1024));
      const size_t got = decoder_->ReadSound(scrap, want);
      sourceFrames_ += got;
      behind -= got;
      // A short read means the sound is over, here and in Write.
      if (got < want) sourceEnded_ = true;
    }
    written_ = played_;
    writeOffset_ = play;
  }
  // Normally this writes just what was played since the last call, about 16 ms of sound after a 16
  // ms frame.
  const uint64_t target = played_ + kRate * kBytesPerFrame * kLeadMs / 1000;
  if (target > written_) Write(static_cast<uint32_t>(target - written_));
}

void CMovieSound::Write(uint32_t bytes) {
  // Only whole frames are written, or left and right would change places.
  bytes -= bytes % kBytesPerFrame;
  while (bytes > 0) {
    // A piece stops at the buffer's end, so the lock needs no second part; the rest follows from
    // offset 0 in the next round.
    const uint32_t chunk = std::min(bytes, size_ - writeOffset_);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t b1 = 0, b2 = 0;
    if (buffer_->Lock(writeOffset_, chunk, &p1, &b1, &p2, &b2, 0) != kDsOk) return;
    auto* out = static_cast<int16_t*>(p1);
    const size_t frames = b1 / kBytesPerFrame;
    size_t got = 0;
    if (!sourceEnded_) {
      got = decoder_->ReadSound(out, frames);
      sourceFrames_ += got;
      if (got < frames) sourceEnded_ = true;
    }
    // Silence must overwrite the old bytes, since the looping buffer would play them again.
    std::memset(out + got * 2, 0, (frames - got) * kBytesPerFrame);
    buffer_->Unlock(p1, b1, p2, b2);
    writeOffset_ = (writeOffset_ + b1) % size_;
    written_ += b1;
    bytes -= b1;
    // A lock that gives no bytes would otherwise keep this loop running forever.
    if (b1 == 0) return;
  }
}

void CMovieSound::Pause() {
  if (buffer_) buffer_->Stop();
}

void CMovieSound::Resume() {
  if (buffer_) buffer_->Play(kDsbPlayLooping);
}

void CMovieSound::Stop() {
  if (buffer_) {
    buffer_->Stop();
    buffer_->Release();
    buffer_ = nullptr;
  }
  decoder_ = nullptr;
}

uint32_t CMovieSound::EndMs() const { return static_cast<uint32_t>(sourceFrames_ * 1000 / kRate); }
