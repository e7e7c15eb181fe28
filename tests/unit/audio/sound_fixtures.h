// Test sounds made by the tests themselves, and a rig that plays them on the virtual clock and
// keeps the mixed output.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "audio/game_sound.h"
#include "audio/sound_manager.h"
#include "platform/headless/wav_writer.h"
#include "resources/archive.h"

namespace soundtest {

using Bytes = std::vector<uint8_t>;

// Interleaved 16-bit PCM in which every frame tells its own index: left = index & 0x7FFF,
// right = index >> 15. The mixed output then shows which source frame plays when.
std::vector<int16_t> Ramp(uint32_t frames);
// A sine tone.
std::vector<int16_t> Tone(uint32_t frames, int channels, uint32_t rate, double hz, double amplitude);
// Every sample the same value.
std::vector<int16_t> Constant(uint32_t frames, int channels, int16_t value);

Bytes Wav(const std::vector<int16_t>& pcm, int channels, uint32_t rate);
// A WAVE file with any format record and data bytes.
Bytes WavRaw(uint16_t tag, int channels, uint32_t rate, uint16_t blockAlign, uint16_t bits, const Bytes& data);
Bytes Ogg(const std::vector<int16_t>& pcm, int channels, uint32_t rate);
// What is done to the header packets of an Ogg Vorbis link (its pages keep good checksums): a
// first packet that is no Vorbis header, an identification header of rate 0, comment or setup
// headers of a wrong signature, or a link that ends after its first page.
enum class OggHeaderDamage { kNone, kNotVorbis, kIdentification, kComment, kSetup, kOnlyFirstPage };
// One link for a chained stream: an Ogg Vorbis stream of its own serial number, headers damaged as
// asked. Ogg() is the link of serial number 12345, undamaged.
Bytes OggLink(const std::vector<int16_t>& pcm, int channels, uint32_t rate, int serial,
              OggHeaderDamage damage = OggHeaderDamage::kNone);
// WAVE files in other codings, written by libsndfile: IMA ADPCM (its "fact" chunk giving the
// sound's length), and
// WAVE_FORMAT_EXTENSIBLE PCM with the given speaker mask.
Bytes ImaAdpcmWav(const std::vector<int16_t>& pcm, int channels, uint32_t rate);
Bytes ExtensibleWav(const std::vector<int16_t>& pcm, int channels, uint32_t rate, uint32_t mask);
// A 32-bit float WAVE file (format 3) of samples in ±1.
Bytes FloatWav(const std::vector<float>& samples, int channels, uint32_t rate);
// Full decode of an Ogg image through libvorbisfile (the reference).
std::vector<int16_t> DecodeOgg(const Bytes& ogg);
// Full decode of a WAVE image by libsndfile reading it as a file on disk (the reference for the
// converter, which reads from memory), at most `frames` frames.
std::vector<int16_t> DecodeWithSndfile(const Bytes& wav, size_t frames);
// An MP3 made with the lame command; empty when lame is not installed.
Bytes Mp3(const std::vector<int16_t>& pcm, int channels, uint32_t rate);
bool HaveLame();

std::string TempDir();

// Spectral analysis of a mix (interleaved stereo at 44100 Hz): the amplitude of the component at
// hz in `frames` frames of one channel from frame `from` (Hann window, so that a sine of
// amplitude A reads A), and the strongest component from 50 Hz to 22 kHz that lies more than
// 150 Hz away from every frequency of `exclude`, with where it is.
double ToneAmplitude(const std::vector<int16_t>& mix, int channel, size_t from, size_t frames, double hz);
double StrongestOther(const std::vector<int16_t>& mix, int channel, size_t from, size_t frames,
                      const std::vector<double>& exclude, double* atHz = nullptr);
double Db(double ratio);

// Collects what goes to the diagnostics log while it lives (the log is switched to its file).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> Lines() const;
  bool Contains(const std::string& text) const;

 private:
  std::string path_;
};

// Where the frame with a Ramp index sits: -1 when the frame is not a ramp frame (silence).
long RampIndex(const std::vector<int16_t>& mix, size_t frame);

// Sound on the virtual clock: a manager with its device, a pump capturing every mixed frame,
// tasks and receivers for fades, and archives of test files for the three classes.
class SoundRig {
 public:
  SoundRig();
  ~SoundRig();

  // Puts the files into the music, effect and voice archives (all three get all of them).
  void SetFiles(const std::vector<std::pair<std::string, Bytes>>& files);
  // Advances the virtual clock in steps of stepMs, running the task list each step (fades) and
  // the music lowering.
  void Run(uint32_t ms, uint32_t stepMs = 1);
  // Mixed frames so far.
  size_t Frames() const { return pump->Captured().size() / 2; }
  const std::vector<int16_t>& Mix() const { return pump->Captured(); }
  int16_t Left(size_t frame) const { return pump->Captured()[2 * frame]; }

  CSoundManager manager;
  CTaskManager tasks;
  CMsgReceiverList receivers;
  CGameSound sound;
  std::unique_ptr<CVirtualSoundPump> pump;
  CArchive bgm, se, voice;
  bool lowerMusic = true;

 private:
  std::string dir_;
};

}  // namespace soundtest
