// The rules by which an MP3 image is accepted: an ID3v2 tag in front is skipped, the first frame
// header must be an MPEG-1, MPEG-2 or MPEG-2.5 audio header whose layer, bitrate and sample rate
// are valid, and a 128-byte "TAG" block at the end is not part of the audio.
#pragma once
#include <cstddef>
#include <cstdint>

// The MPEG layer-3 format record handed to the converter.
struct MpegLayer3Format {
  uint16_t formatTag = 0x55;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 1;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 12;
  uint16_t id = 1;        // MPEG
  uint32_t flags = 2;     // padding off
  uint16_t blockSize = 0;  // one frame
  uint16_t framesPerBlock = 1;
  uint16_t codecDelay = 1393;
};

struct Mp3Header {
  MpegLayer3Format format;
  int mpeg1 = 1;       // 1 = MPEG-1, 0 = MPEG-2 or MPEG-2.5
  int mpeg25 = 0;      // 1 = MPEG-2.5 (the lowest rates)
  int layer = 3;       // 1, 2 or 3
  int bitrateKbps = 0;
  uint32_t frameLength = 0;  // bytes: bitrate × 144000 / rate (MPEG-2 and 2.5 layer III: 72000)
  size_t frameStart = 0;     // offset of the first frame in the image
  size_t audioEnd = 0;       // end of the audio data (before a "TAG" trailer)
};

// Result codes (those of a static open).
enum Mp3HeaderResult : int {
  kMp3Ok = 0,
  kMp3BadHeader = 1,  // invalid layer, bitrate or sample rate
  kMp3TooShort = 5,
  kMp3TagTooLong = 6,
  kMp3NoSync = 7,
  kMp3BadSecondByte = 8,
};

int ReadMp3Header(const uint8_t* image, size_t length, Mp3Header* out);
