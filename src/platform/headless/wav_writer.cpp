/*
 * Records the game's sound against the virtual clock. CVirtualSoundPump turns elapsed milliseconds
 * into a number of frames, has the device mix them, and passes them to CWavWriter and, if asked,
 * to a buffer in memory. Due timers fire between the mixes, so a sound change made in a timer
 * starts at its proper frame. CWavWriter fills a temporary file that takes its final name only in
 * Close.
 */
#include "platform/headless/wav_writer.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "platform/sound_device.h"
#include "platform/timer.h"

namespace {

// Writes the low byte first whatever the host's order, as WAV requires: 0x1234 becomes 34 12.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Describes 16-bit stereo PCM: 4 bytes a frame, so 44100 frames make 176400 bytes a second. The
// RIFF size leaves out its own first 8 bytes, hence 36 of the header's 44 plus the data.
void MakeHeader(uint8_t* h, uint32_t dataBytes) {
  std::copy_n("RIFF", 4, h);
  Put32(h + 4, 36 + dataBytes);
  std::copy_n("WAVEfmt ", 8, h + 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, 2);
  Put32(h + 24, 44100);
  Put32(h + 28, 176400);
  Put16(h + 32, 4);
  Put16(h + 34, 16);
  std::copy_n("data", 4, h + 36);
  Put32(h + 40, dataBytes);
}

void OnVirtualClock(uint32_t nowMs, void* context) { static_cast<CVirtualSoundPump*>(context)->AdvanceTo(nowMs); }

}  // namespace

CWavWriter::~CWavWriter() { Close(); }

bool CWavWriter::Open(const std::string& path) {
  Close();
  path_ = path;
  file_ = std::fopen((path + ".tmp").c_str(), "wb");
  if (!file_) return false;
  uint8_t header[44];
  // The size is not known yet; this header holds the place and Close writes over it.
  MakeHeader(header, 0);
  dataBytes_ = 0;
  failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
  return !failed_;
}

// count is in frames of two samples, so the loop runs to count * 2 and the size grows by count *
// 4.
void CWavWriter::Append(const int16_t* frames, size_t count) {
  if (!file_ || failed_) return;
  // The RIFF sizes are 32-bit: stop writing rather than produce a corrupt header.
  if (dataBytes_ + count * 4 > 0xFFFFFFFFull - 36) return;
  uint8_t bytes[4096];
  size_t i = 0;
  while (i < count * 2) {
    size_t n = 0;
    for (; n < sizeof bytes && i < count * 2; n += 2, ++i) Put16(bytes + n, static_cast<uint16_t>(frames[i]));
    if (std::fwrite(bytes, 1, n, file_) != n) failed_ = true;
  }
  dataBytes_ += count * 4;
}

bool CWavWriter::Close() {
  if (!file_) return false;
  uint8_t header[44];
  MakeHeader(header, static_cast<uint32_t>(dataBytes_));
  bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header, 1, 44, file_) == 44;
  // fclose stands before ok so that the file is closed even after an earlier failure. The rename
  // must wait for it.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  std::string tmp = path_ + ".tmp";
  if (ok) ok = std::rename(tmp.c_str(), path_.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

CVirtualSoundPump::CVirtualSoundPump(CSoundDeviceStandIn& device, uint32_t startMs)
    : device_(device), lastMs_(startMs) {}

CVirtualSoundPump::~CVirtualSoundPump() {
  // The clock holds a bare pointer to this object and must let go of it before the object is gone.
  if (listening_) SetVirtualClockListener(nullptr, nullptr);
  wav_.Close();
}

void CVirtualSoundPump::InstallClockListener() {
  SetVirtualClockListener(OnVirtualClock, this);
  listening_ = true;
}

void CVirtualSoundPump::MixUntil(uint64_t ms) {
  // Worked out from the total time so that rounding does not add up: 1 ms gives 44 frames and 10
  // ms gives 441, where ten separate steps of 44 would give 440.
  uint64_t target = ms * 44100 / 1000;
  if (target <= framesMixed_) return;
  size_t frames = static_cast<size_t>(target - framesMixed_);
  scratch_.resize(frames * 2);
  device_.Mix(scratch_.data(), frames);
  framesMixed_ = target;
  if (capture_) captured_.insert(captured_.end(), scratch_.begin(), scratch_.end());
  wav_.Append(scratch_.data(), frames);
}

void CVirtualSoundPump::AdvanceTo(uint32_t nowMs) {
  // Unsigned subtraction survives the wrap of the 32-bit clock: from 0xFFFFFFF0 to 0x10 is 32 ms.
  // elapsedMs_ has 64 bits and keeps counting.
  uint32_t step = nowMs - lastMs_;
  if (static_cast<int32_t>(step) < 0) step = 0;  // the clock never runs backwards here
  uint64_t endMs = elapsedMs_ + step;
  for (;;) {
    uint32_t due;
    if (!NextVirtualTimerDue(&due)) break;
    int32_t ahead = static_cast<int32_t>(due - lastMs_);
    // An overdue timer fires at the present time, without moving the clock back.
    if (ahead < 0) ahead = 0;
    if (elapsedMs_ + static_cast<uint64_t>(ahead) > endMs) break;
    elapsedMs_ += static_cast<uint64_t>(ahead);
    lastMs_ += static_cast<uint32_t>(ahead);
    // Mixing up to the timer's moment comes before firing it; the other way round, its changes
    // would be heard in sound that belongs before it.
    MixUntil(elapsedMs_);
    FireVirtualTimers(lastMs_);
  }
  lastMs_ = nowMs;
  elapsedMs_ = endMs;
  MixUntil(elapsedMs_);
}
