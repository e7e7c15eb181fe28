// Our RIFF WAVE reader over a file image in memory: finds the "fmt " and "data" chunks of the
// top-level WAVE form, with every chunk size checked against what is really there.
#pragma once
#include <cstddef>
#include <cstdint>

struct RiffWave {
  const uint8_t* fmt = nullptr;  // the fmt chunk's bytes (a WAVEFORMATEX, possibly with extra bytes)
  uint32_t fmtSize = 0;
  const uint8_t* data = nullptr;  // the data chunk's bytes, cut to what the image holds
  uint32_t dataSize = 0;
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  // WAVE_FORMAT_EXTENSIBLE: the speaker mask (0 when the file gives none).
  uint32_t channelMask = 0;
  // The "fact" chunk: the length of the sound in samples per channel (0 when there is none).
  uint32_t factSamples = 0;
};

enum RiffResult : int {
  kRiffOk = 0,
  kRiffNotWave = 1,  // not a RIFF WAVE image
  kRiffNoFmt = 4,    // no usable fmt chunk
  kRiffNoData = 5,   // no data chunk
};

bool IsRiffWave(const uint8_t* image, size_t length);
int ParseRiffWave(const uint8_t* image, size_t length, RiffWave* out);
