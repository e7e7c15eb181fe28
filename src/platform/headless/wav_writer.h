// Offline sound for the headless host: CVirtualSoundPump pulls the device's mix as virtual time
// passes (44100 frames per virtual second, no drift), firing the virtual one-shot timers at
// their due times in between, and can write what it mixed as a 16-bit stereo WAV file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CSoundDeviceStandIn;

// A 44100 Hz 16-bit stereo PCM WAV file, written to "<path>.tmp" and renamed over path on Close.
class CWavWriter {
 public:
  ~CWavWriter();
  bool Open(const std::string& path);
  void Append(const int16_t* frames, size_t count);
  // Completes the header and puts the file in place. True on success.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  FILE* file_ = nullptr;
  std::string path_;
  uint64_t dataBytes_ = 0;
  bool failed_ = false;
};

class CVirtualSoundPump {
 public:
  CVirtualSoundPump(CSoundDeviceStandIn& device, uint32_t startMs);
  ~CVirtualSoundPump();

  // Brings the mix up to virtual time nowMs.
  void AdvanceTo(uint32_t nowMs);
  // Makes this pump follow the virtual clock by itself (SetVirtualClockListener); hosts that own
  // the listener call AdvanceTo from theirs instead.
  void InstallClockListener();

  bool WriteWav(const std::string& path) { return wav_.Open(path); }
  bool CloseWav() { return wav_.Close(); }
  // Keeps every mixed frame in memory (tests read it with Captured()).
  void SetCapture(bool on) { capture_ = on; }
  const std::vector<int16_t>& Captured() const { return captured_; }
  void ClearCaptured() { captured_.clear(); }
  uint64_t FramesMixed() const { return framesMixed_; }

 private:
  void MixUntil(uint64_t ms);

  CSoundDeviceStandIn& device_;
  uint32_t lastMs_;
  uint64_t elapsedMs_ = 0;
  uint64_t framesMixed_ = 0;
  bool capture_ = false;
  bool listening_ = false;
  std::vector<int16_t> captured_;
  std::vector<int16_t> scratch_;
  CWavWriter wav_;
};
