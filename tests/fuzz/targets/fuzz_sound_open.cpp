// Sound files, the opening alone: the RIFF WAVE chunk walk, the MP3 header rules, the chunked
// conversion that the streaming open sets up for a WAV or MP3 (the decoder chosen and opened on
// the chunks found, and a first small piece converted) and the Ogg Vorbis open through our memory
// callbacks (the library reads the headers and the page layout, nothing is decoded). Any image
// opens or is refused, and what opens describes a sound that can play, from parts that lie inside
// the image. fuzz_sound does all of it through the real buffers and decodes, resamples and mixes
// whole sounds, at a small fraction of this speed; this one leaves out the stream's two-second
// ring, which is allocated and filled afresh for every input (1.4 MB for an MP3).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/channel_downmix.h"
#include "audio/mp3_header.h"
#include "audio/acm.h"
#include "audio/ogg_vorbis.h"
#include "audio/riff_reader.h"
#include "fuzz_support.h"

namespace {

// The conversion as the streaming reader opens it, without the reader's copy and ring.
class ChunkedOpen : public CAcm {
 public:
  using CAcm::ConvertNext;
  using CAcm::OpenChunked;
  // Into the conversion's own header, which sets the MP3 decoder's feed, as the reader does.
  int ReadHeader(const uint8_t* image, size_t length) { return ReadMp3Header(image, length, &header_); }
};

bool Inside(const uint8_t* image, size_t size, const uint8_t* part, size_t length) {
  return part >= image && part <= image + size && length <= static_cast<size_t>(image + size - part);
}

void CheckPlayable(const SoundFormat& f, const char* what) {
  if (f.channels < 1 || f.channels > SpeakerLayout::kMaxChannels || f.samplesPerSec == 0 || f.blockAlign == 0)
    fuzz::Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint8_t piece[4096];
  bool atEnd = false, failed = false;
  RiffWave wave;
  if (ParseRiffWave(data, size, &wave) == kRiffOk) {
    if (!Inside(data, size, wave.fmt, wave.fmtSize) || wave.fmtSize < 16) fuzz::Fail("a fmt chunk outside the image");
    if (!Inside(data, size, wave.data, wave.dataSize)) fuzz::Fail("a data chunk outside the image");
    const SpeakerLayout layout = WaveLayout(wave.channels, wave.channelMask);
    if (layout.channels > SpeakerLayout::kMaxChannels) fuzz::Fail("a speaker layout of too many channels");
    MakeDownmix(layout);
    ChunkedOpen conversion;
    if (wave.dataSize > 0 &&
        conversion.OpenChunked(wave.fmt, wave.fmtSize, wave.data, wave.dataSize, wave.factSamples) == 0) {
      CheckPlayable(conversion.DestFormat(), "an opened WAV conversion that cannot play");
      if (conversion.ConvertNext(piece, sizeof piece, &atEnd, &failed) > sizeof piece)
        fuzz::Fail("a conversion wrote more than it was given");
    }
  }
  ChunkedOpen mp3;
  if (mp3.ReadHeader(data, size) == kMp3Ok) {
    const Mp3Header& header = mp3.Header();
    if (header.frameStart + 4 >= header.audioEnd || header.audioEnd > size) fuzz::Fail("MP3 audio outside the image");
    if (header.frameLength == 0 || header.format.samplesPerSec == 0) fuzz::Fail("an MP3 header without a frame length");
    const std::vector<uint8_t> format = SerialiseLayer3Format(header.format);
    if (mp3.OpenChunked(format.data(), static_cast<uint32_t>(format.size()), data + header.frameStart,
                        header.audioEnd - header.frameStart) == 0) {
      CheckPlayable(mp3.DestFormat(), "an opened MP3 conversion that cannot play");
      if (mp3.ConvertNext(piece, sizeof piece, &atEnd, &failed) > sizeof piece)
        fuzz::Fail("a conversion wrote more than it was given");
    }
  }
  COggVorbis ogg;
  if (ogg.OpenStatic(data, size) == 0) {
    CheckPlayable(ogg.Format(), "an opened Ogg stream that cannot play");
    MakeDownmix(ogg.Layout());
    ogg.Close();
  }
  return 0;
}
