// Writing synthesised sound in the formats the engine decodes: Ogg Vorbis (libvorbisenc),
// RIFF WAV as 16-bit PCM or 32-bit float, and MP3 through the `lame` encoder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Pcm {
  int rate = 44100;
  int channels = 2;
  std::vector<float> samples;  // interleaved, nominally -1..1
  size_t Frames() const { return samples.size() / channels; }
};

// Quality as libvorbisenc's VBR quality (-0.1 … 1). The stream serial is fixed per file so that
// the same input always gives the same bytes.
bool WriteOgg(const std::string& path, const Pcm& pcm, float quality, int serial);
bool WriteWav16(const std::string& path, const Pcm& pcm);
bool WriteWavFloat(const std::string& path, const Pcm& pcm);
// Encodes through a temporary WAV beside the target; false when lame is missing or fails.
bool WriteMp3(const std::string& path, const Pcm& pcm, int kbps);
