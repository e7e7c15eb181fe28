// Sources with more than two channels are mixed down to stereo with the usual coefficients:
// centre and surround channels enter each side at −3 dB, the back centre at −6 dB, the
// low-frequency channel is left out, and each side is scaled so that it can never clip.
#pragma once
#include <cstddef>
#include <cstdint>

enum Speaker : uint8_t {
  kSpeakerFrontLeft,
  kSpeakerFrontRight,
  kSpeakerFrontCentre,
  kSpeakerLowFrequency,
  kSpeakerBackLeft,
  kSpeakerBackRight,
  kSpeakerFrontLeftOfCentre,
  kSpeakerFrontRightOfCentre,
  kSpeakerBackCentre,
  kSpeakerSideLeft,
  kSpeakerSideRight,
  kSpeakerOther,
};

// Where each channel of a source plays, in the order its samples are interleaved.
struct SpeakerLayout {
  static constexpr int kMaxChannels = 8;
  int channels = 0;
  Speaker speakers[kMaxChannels] = {};
};

// The order of the Ogg Vorbis channel mapping for 1 to 8 channels.
SpeakerLayout VorbisLayout(int channels);
// A WAVE file's order: the set bits of its speaker mask (WAVE_FORMAT_EXTENSIBLE) from the lowest,
// or the customary mask for the channel count when the file gives none (mask 0).
SpeakerLayout WaveLayout(int channels, uint32_t mask);

// The two rows of the mix (left, right), as 1.15 fixed-point factors per source channel.
struct DownmixMatrix {
  int channels = 0;
  int32_t left[SpeakerLayout::kMaxChannels] = {};
  int32_t right[SpeakerLayout::kMaxChannels] = {};
};
DownmixMatrix MakeDownmix(const SpeakerLayout& layout);

// frames of interleaved 16-bit samples with matrix.channels channels into stereo frames.
void Downmix(const DownmixMatrix& matrix, const int16_t* in, size_t frames, int16_t* out);
