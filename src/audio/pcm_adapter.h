// CPcmAdapter: turns the PCM a decoder gives (any rate, 1 to 8 channels, 8 or 16 bit) into what
// a device buffer holds. A 44100 Hz mono or stereo source passes through untouched; anything else
// becomes 16-bit at 44100 Hz, with more than two channels mixed down to stereo and other rates
// resampled by libsoxr (its "high quality" filter: linear phase, pass band flat to 91 % of the
// output's Nyquist frequency, images and aliases below the 16-bit floor). The resampler runs as
// the decoder is pulled, so its filter state carries on across every refill and across the seam
// of a looped sound; only Reset starts a fresh signal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "audio/channel_downmix.h"
#include "platform/sound_device.h"

struct soxr;

class CPcmAdapter {
 public:
  // Fills dest with up to `bytes` bytes of the source's PCM; *produced is how many of them are
  // sound (the rest is silence). Results as the decoders': 99 when the source has ended.
  using Source = std::function<int(uint8_t* dest, size_t bytes, int loop, size_t* produced)>;

  CPcmAdapter();
  ~CPcmAdapter();
  CPcmAdapter(const CPcmAdapter&) = delete;
  CPcmAdapter& operator=(const CPcmAdapter&) = delete;

  // False when the format cannot be adapted (or the resampler cannot be made).
  bool Open(const SoundFormat& source, const SpeakerLayout& layout, Source pull);
  void Close();
  // The format of what Read gives.
  const SoundFormat& Format() const { return output_; }
  bool PassesThrough() const { return passThrough_; }

  // 1 filled; 99 the source has ended, *produced bytes are sound and the rest is silence.
  int Read(uint8_t* dest, size_t bytes, int loop, size_t* produced);
  // For a source that starts again from its beginning.
  void Reset();

  // Converts a whole sound held in memory. False on failure, and when the result would be longer
  // than `limit` bytes (the conversion stops soon after that point).
  static bool ConvertAll(const SoundFormat& source, const SpeakerLayout& layout, const std::vector<uint8_t>& pcm,
                         size_t bytes, SoundFormat* format, std::vector<uint8_t>* out,
                         size_t limit = size_t{1} << 30);

 private:
  // Up to `frames` frames of 16-bit PCM with output_.channels channels into shaped_, from the
  // source; sets sourceEnded_ at its end.
  size_t PullShaped(size_t frames);
  static size_t SoxrInput(void* self, const void** data, size_t requested);

  Source pull_;
  SoundFormat source_;
  SoundFormat output_;
  bool passThrough_ = true;
  bool downmix_ = false;
  DownmixMatrix matrix_;
  soxr* soxr_ = nullptr;
  int loop_ = 0;
  bool sourceEnded_ = false;
  bool outputEnded_ = false;
  std::vector<uint8_t> raw_;
  std::vector<int16_t> wide_;
  std::vector<int16_t> shaped_;
};
