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
constexpr size_t kChunk = 16384;
constexpr int kChunks = 6;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CSoundDeviceStandIn device;
  static std::vector<int16_t> mix(2 * 4096);
  {
    CSoundBuffer buffer;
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
    for (int i = 0; i < kChunks; ++i) ogg.Read(pcm.data(), pcm.size(), 1);
    ogg.SeekTime(10);
    ogg.Read(pcm.data(), pcm.size(), 0);
    ogg.Close();
  }
  CMp3 mp3;
  if (mp3.Open(data, size) == 0) {
    for (int i = 0; i < kChunks; ++i) mp3.CopyPcm(pcm.data(), pcm.size(), 1);
    mp3.Rewind();
    mp3.CopyPcm(pcm.data(), pcm.size(), 0);
    mp3.Close();
  }
  return 0;
}
