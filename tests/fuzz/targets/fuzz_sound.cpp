// Sound files (RIFF WAVE of any format tag, MP3 with or without tags, Ogg Vorbis): any image
// loads as a static or streamed buffer or is refused, plays and mixes; the streaming decoders
// run on with looping.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/mp3_stream.h"
#include "audio/ogg_vorbis.h"
#include "audio/sound_buffer.h"
#include "platform/sound_device.h"

namespace {
// The stream readers are read in kChunks chunks (looping past the end), then once more after a
// seek or rewind: each chunk is at most kChunk bytes and a quarter of a second of the sound, so
// that a stream of a low rate is not decoded for minutes.
constexpr size_t kChunk = 16384;
constexpr int kChunks = 6;
size_t ChunkBytes(const SoundFormat& format) {
  const size_t block = format.blockAlign ? format.blockAlign : 1;
  const size_t quarter = format.avgBytesPerSec / 4 / block * block;
  return quarter < block ? block : quarter < kChunk ? quarter : kChunk;
}
// The static buffer decodes and resamples the whole sound, so its cost follows the sound's
// length, not the input's: a few kilobytes of WAV declaring 128 Hz are minutes at 44.1 kHz. With
// two seconds of stereo at 44.1 kHz the corpus reaches every edge it reached with whole sounds
// (the streams below read no more than that either), and longer sounds meet the limit's own
// refusal or cut.
constexpr size_t kStaticLimit = 2 * 176400;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CSoundDeviceStandIn device;
  static std::vector<int16_t> mix(2 * 4096);
  {
    CSoundBuffer buffer;
    buffer.SetStaticLimit(kStaticLimit);
    if (buffer.CreateStaticSoundBuffer(&device, data, size) == 0) {
      buffer.Play(1);
      device.Mix(mix.data(), mix.size() / 2);
      buffer.Stop();
    }
    buffer.CreateStreamSoundBuffer(&device, data, size);
    buffer.Destroy();
  }
  std::vector<uint8_t> pcm(kChunk);
  COggVorbis ogg;
  if (ogg.OpenStream(data, size) == 0) {
    const size_t chunk = ChunkBytes(ogg.Format());
    for (int i = 0; i < kChunks; ++i) ogg.Read(pcm.data(), chunk, 1);
    ogg.SeekTime(10);
    ogg.Read(pcm.data(), chunk, 0);
    ogg.Close();
  }
  CMp3 mp3;
  if (mp3.Open(data, size) == 0) {
    const size_t chunk = ChunkBytes(mp3.Format());
    for (int i = 0; i < kChunks; ++i) mp3.CopyPcm(pcm.data(), chunk, 1);
    mp3.Rewind();
    mp3.CopyPcm(pcm.data(), chunk, 0);
    mp3.Close();
  }
  return 0;
}
