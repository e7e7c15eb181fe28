// CAcm: conversion of compressed sound to 16-bit PCM, in place of the system's compression
// manager. MP3 (format tag 0x55) is decoded by libmpg123 fed from memory; WAVE formats other than
// PCM (ADPCM, µ-law, ...) by libsndfile reading the image through virtual I/O; PCM passes
// through. A conversion converts all at once (static buffers) or chunk by chunk (CMp3).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/channel_downmix.h"
#include "audio/mp3_header.h"
#include "platform/sound_device.h"

class CPcmConverter;

class CAcm {
 public:
  CAcm();
  virtual ~CAcm();
  CAcm(const CAcm&) = delete;
  CAcm& operator=(const CAcm&) = delete;

  // A static MP3: the header rules, then a conversion of the whole audio. 0 or the header's code.
  virtual int Open(const uint8_t* image, size_t length);
  // format: the raw format record (a WAVEFORMATEX or the layer-3 record), data: the coded bytes,
  // which are read where they are and must stay until the conversion is closed.
  // 0 open; 1 no decoder for the format; 2 the decoder refused the data; 3/4 nothing to convert.
  // factSamples: the sound's length in samples per channel from a WAVE file's "fact" chunk (0:
  // unknown); a coded format's last block is padded, and the padding is not part of the sound.
  virtual int OpenConversion(const uint8_t* format, uint32_t formatSize, const uint8_t* data, size_t length,
                             uint32_t factSamples = 0);
  // Converts the whole source into destination (DestSize() bytes); 0 on success.
  virtual int ConvertAll(uint8_t* destination);

  // The most PCM a whole-source conversion keeps (default a gigabyte): the decoding stops there
  // and the sound is cut.
  static constexpr size_t kDefaultDecodeLimit = size_t{1} << 30;
  void SetDecodeLimit(size_t bytes) { decodeLimit_ = bytes; }

  void CloseConversion();
  bool IsConversionOpen() const { return converter_ != nullptr; }
  const SoundFormat& DestFormat() const { return destFormat_; }
  uint32_t DestSize() const { return destSize_; }
  const Mp3Header& Header() const { return header_; }
  // Where the channels of the result play (a WAVE file's order; MPEG audio is mono or stereo).
  SpeakerLayout Layout() const { return WaveLayout(destFormat_.channels, channelMask_); }

 protected:
  // For chunked use: converts the next part of the source into dst (at most cap bytes).
  // *atEnd is set once the source is used up; *failed when the decoder met an error.
  size_t ConvertNext(uint8_t* dst, size_t cap, bool* atEnd, bool* failed);
  void RewindConversion();
  // Opens a chunked conversion (no whole-source decode).
  int OpenChunked(const uint8_t* format, uint32_t formatSize, const uint8_t* data, size_t length,
                  uint32_t factSamples = 0);

  Mp3Header header_;
  SoundFormat destFormat_;
  uint32_t destSize_ = 0;
  uint32_t channelMask_ = 0;
  std::unique_ptr<CPcmConverter> converter_;
  std::vector<uint8_t> converted_;  // whole-source result of a static conversion
  size_t decodeLimit_ = kDefaultDecodeLimit;
};

// PCM bytes of ten frames of the stream the header describes.
uint32_t Mp3DestChunkBytes(const Mp3Header& h);

// The layer-3 record as bytes, the form OpenConversion takes.
std::vector<uint8_t> SerialiseLayer3Format(const MpegLayer3Format& f);
