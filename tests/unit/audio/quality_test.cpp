// Sound quality, measured on the mixed output: resampling of other rates, the silence after an
// 8-bit sound, MPEG-2 and 2.5 layer III, looped IMA ADPCM, float WAVs, mixing down multichannel
// sources, the end of a voice to the millisecond and the music lowering with muted voices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/mp3_header.h"
#include "audio/sound_buffer.h"
#include "platform/clock.h"
#include "platform/sound_device.h"
#include "sound_fixtures.h"

using namespace soundtest;

namespace {

constexpr int kStatic = 1;
constexpr int kStream = 2;

// Plays one file alone for ms milliseconds (looped or not) and returns the mix.
std::vector<int16_t> PlayAlone(const Bytes& file, int kind, int loop, uint32_t ms, CSoundBuffer* keep = nullptr) {
  SoundRig rig;
  CSoundBuffer own;
  CSoundBuffer& b = keep ? *keep : own;
  if (rig.manager.CreateBuffer(b, file.data(), file.size(), kind) != 0) return {};
  b.Play(loop);
  rig.Run(ms, 33);
  std::vector<int16_t> mix = rig.Mix();
  b.Destroy();
  return mix;
}

// A tone with noise-free samples at any rate, as 16-bit mono.
std::vector<int16_t> MonoTone(uint32_t rate, double hz, double seconds, double amplitude) {
  return Tone(static_cast<uint32_t>(rate * seconds), 1, rate, hz, amplitude);
}

}  // namespace

TEST(Resampling, ImagesAndAliasesStayFarBelowTheToneAndThePassBandIsFlat) {
  // A linear interpolation leaves the image of a 9 kHz tone at 22050 Hz at 13.05 kHz only about
  // 5 dB down, and folds a 15 kHz tone at 48 kHz to 11.1 kHz at about −14 dB.
  struct Case {
    uint32_t rate;
    double hz;
  } cases[] = {{22050, 9000}, {48000, 15000}, {48000, 18000}, {32000, 12000}, {48000, 1000}};
  const double amplitude = 16000;
  for (const Case& c : cases) {
    Bytes wav = Wav(MonoTone(c.rate, c.hz, 1.5, amplitude), 1, c.rate);
    for (int kind : {kStatic, kStream}) {
      std::vector<int16_t> mix = PlayAlone(wav, kind, 0, 1400);
      ASSERT_GT(mix.size(), 2u * 44100) << c.rate;
      // A steady part that holds the seam between the first fill of the stream and its first refill.
      const size_t from = 39690, n = 16384;
      double tone = ToneAmplitude(mix, 0, from, n, c.hz);
      double at = 0;
      double other = StrongestOther(mix, 0, from, n, {c.hz}, &at);
      std::printf("%5u Hz source, %5.0f Hz tone, %s: tone %+.2f dB, strongest other %.1f dB below it at %.0f Hz\n",
                  c.rate, c.hz, kind == kStatic ? "static  " : "streamed", Db(tone / amplitude), Db(tone / other), at);
      EXPECT_NEAR(Db(tone / amplitude), 0.0, 0.5) << c.rate << " " << c.hz << " " << kind;
      EXPECT_GT(Db(tone / other), 70.0) << c.rate << " " << c.hz << " " << kind << " at " << at;
      // The right side carries the same (mono source).
      EXPECT_NEAR(ToneAmplitude(mix, 1, from, n, c.hz), tone, 1.0);
    }
  }
}

TEST(Resampling, StreamedSoundIsResampledAsOneSignalAcrossRefillsAndLoops) {
  // Noise at 22050 Hz: the streamed mix, made refill by refill, equals the static one, made in
  // one go.
  std::vector<int16_t> noise(22050 * 3);
  uint32_t seed = 11;
  for (int16_t& v : noise) v = static_cast<int16_t>(static_cast<int32_t>((seed = seed * 1664525u + 1013904223u) >> 19) - 4096);
  Bytes wav = Wav(noise, 1, 22050);
  std::vector<int16_t> whole = PlayAlone(wav, kStatic, 0, 2800);
  std::vector<int16_t> streamed = PlayAlone(wav, kStream, 0, 2800);
  ASSERT_EQ(whole.size(), streamed.size());
  size_t differ = 0;
  for (size_t i = 0; i < whole.size(); ++i) differ += whole[i] != streamed[i];
  EXPECT_EQ(differ, 0u);
  // A looped 1 kHz tone of exactly 300 periods: the loop seams, once a third of a second, leave
  // no click, for a looped Ogg Vorbis stream as for a WAV.
  std::vector<int16_t> tone = MonoTone(22050, 1000, 0.3, 12000);
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {{"wav", Wav(tone, 1, 22050)}, {"ogg", Ogg(tone, 1, 22050)}};
  for (const Case& c : cases) {
    std::vector<int16_t> mix = PlayAlone(c.file, kStream, 1, 3000);
    ASSERT_GT(mix.size(), 2u * 44100 * 2);
    double at = 0;
    double level = ToneAmplitude(mix, 0, 44100, 32768, 1000);
    double other = StrongestOther(mix, 0, 44100, 32768, {1000}, &at);
    std::printf("looped %s: tone %.0f, strongest other %.1f dB below at %.0f Hz\n", c.name, level, Db(level / other), at);
    EXPECT_NEAR(level, 12000, 150) << c.name;
    // Vorbis coding noise is far above the resampler's; the seams must not add a click.
    EXPECT_GT(Db(level / other), std::string(c.name) == "wav" ? 70.0 : 40.0) << c.name << " at " << at;
  }
}

TEST(EightBitSound, IsFollowedBySilenceNotByAFullScaleOffset) {
  // 0.2 s of a constant 8-bit level, streamed and not looped, at the device rate and at 22050 Hz.
  for (uint32_t rate : {44100u, 22050u}) {
    Bytes data(rate / 5, 0xC0);
    Bytes wav = WavRaw(1, 1, rate, 1, 8, data);
    std::vector<int16_t> mix = PlayAlone(wav, kStream, 0, 2500);
    ASSERT_GT(mix.size(), 2u * 44100 * 2);
    EXPECT_NEAR(mix[2 * 4410], 64 << 8, 2) << rate;
    size_t loud = 0;
    for (size_t f = 44100 / 4; f < mix.size() / 2; ++f) loud += mix[2 * f] != 0 || mix[2 * f + 1] != 0;
    EXPECT_EQ(loud, 0u) << rate;
  }
}

TEST(Mp3, Mpeg2AndMpeg25LayerThreeFilesPlayAtTheirPitch) {
  // lame writes MPEG-2 for 16, 22.05 and 24 kHz and MPEG-2.5 for 8, 11.025 and 12 kHz.
  if (!HaveLame()) GTEST_SKIP() << "the lame command is not installed; MP3 decoding not tested";
  for (uint32_t rate : {22050u, 24000u, 16000u, 11025u, 12000u, 8000u}) {
    Bytes mp3 = Mp3(MonoTone(rate, 1000, 2.0, 12000), 1, rate);
    ASSERT_FALSE(mp3.empty());
    Mp3Header h;
    ASSERT_EQ(ReadMp3Header(mp3.data(), mp3.size(), &h), kMp3Ok) << rate;
    EXPECT_EQ(h.format.samplesPerSec, rate);
    EXPECT_EQ(h.mpeg1, 0);
    EXPECT_EQ(h.mpeg25, rate <= 12000 ? 1 : 0);
    for (int kind : {kStatic, kStream}) {
      std::vector<int16_t> mix = PlayAlone(mp3, kind, 0, 1500);
      ASSERT_GT(mix.size(), 2u * 44100) << rate << " " << kind;
      double tone = ToneAmplitude(mix, 0, 22050, 16384, 1000);
      EXPECT_GT(tone, 9000) << rate << " " << kind;
      // At its pitch: nothing of it a semitone away.
      EXPECT_LT(ToneAmplitude(mix, 0, 22050, 16384, 1059.5), tone / 100) << rate << " " << kind;
    }
  }
}

TEST(ImaAdpcm, ALoopedFilePlaysExactlyItsSamplesWithoutAGapAtTheSeam) {
  // 0.2 s of a 500 Hz tone: 100 whole periods, 8820 samples, which do not fill the last block.
  std::vector<int16_t> tone = MonoTone(44100, 500, 0.2, 12000);
  Bytes wav = ImaAdpcmWav(tone, 1, 44100);
  ASSERT_FALSE(wav.empty());
  for (int kind : {kStatic, kStream}) {
    std::vector<int16_t> mix = PlayAlone(wav, kind, 1, 2000);
    ASSERT_GT(mix.size(), 2u * 44100 * 3 / 2);
    // The longest run of near-silence: a padded last block would leave one of several
    // milliseconds at every seam.
    size_t run = 0, longest = 0;
    for (size_t f = 100; f < mix.size() / 2; ++f) {
      run = std::abs(mix[2 * f]) < 300 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 8u) << kind;
    // The loop is 8820 samples long: a frame and the one 8820 frames later agree.
    size_t far = 0;
    for (size_t f = 10000; f < 10000 + 8820; ++f) far += std::abs(mix[2 * f] - mix[2 * (f + 8820)]) > 2;
    EXPECT_EQ(far, 0u) << kind;
  }
}

TEST(FloatWav, PlaysRoundedToSixteenBitsAndSoDoesWidePcm) {
  // 24-bit PCM: the top 16 bits of each sample, rounded.
  Bytes wide;
  for (int i = 0; i < 44100; ++i)
    for (int32_t v : {0x123480, -0x200000}) {
      wide.push_back(static_cast<uint8_t>(v));
      wide.push_back(static_cast<uint8_t>(v >> 8));
      wide.push_back(static_cast<uint8_t>(v >> 16));
    }
  Bytes wav24 = WavRaw(1, 2, 44100, 6, 24, wide);
  for (int kind : {kStatic, kStream}) {
    std::vector<int16_t> mix = PlayAlone(wav24, kind, 0, 500);
    ASSERT_GT(mix.size(), 2u * 20000) << kind;
    EXPECT_NEAR(mix[2 * 10000], 0x1235, 1) << kind;
    EXPECT_EQ(mix[2 * 10000 + 1], -0x2000) << kind;
  }

  // Half of full scale at 44100 and 48000 Hz (the second resampled), a constant on the right.
  for (uint32_t rate : {44100u, 48000u}) {
    std::vector<float> samples;
    for (uint32_t i = 0; i < rate; ++i) {
      samples.push_back(static_cast<float>(0.5 * std::sin(2 * M_PI * 1000.0 * i / rate)));
      samples.push_back(-0.25f);
    }
    Bytes wav = FloatWav(samples, 2, rate);
    for (int kind : {kStatic, kStream}) {
      std::vector<int16_t> mix = PlayAlone(wav, kind, 0, 800);
      ASSERT_GT(mix.size(), 2u * 30000) << rate << " " << kind;
      EXPECT_NEAR(ToneAmplitude(mix, 0, 8000, 16384, 1000), 16384, 60) << rate << " " << kind;
      EXPECT_NEAR(mix[2 * 20000 + 1], -8192, 2) << rate << " " << kind;
    }
  }
}

TEST(Multichannel, SourcesAreMixedDownToStereoWithTheUsualCoefficients) {
  // One tone per channel. Each side gets its front channel at 1, the centre and its surround
  // channel at 0.707, nothing of the other side or of the low-frequency channel, all scaled by
  // 1 / 2.414 so that nothing can clip.
  const double a = 8000;
  const double front = a / (1 + 2 * std::sqrt(0.5)), mixed = front * std::sqrt(0.5);
  struct Speaker {
    double hz, left, right;
  };
  // Vorbis order: FL C FR RL RR LFE; WAVE order: FL FR C LFE BL BR.
  const Speaker vorbis[6] = {{500, front, 0}, {700, mixed, mixed}, {900, 0, front},
                             {1100, mixed, 0}, {1300, 0, mixed}, {1500, 0, 0}};
  const Speaker wave[6] = {{500, front, 0}, {900, 0, front}, {700, mixed, mixed},
                           {1500, 0, 0}, {1100, mixed, 0}, {1300, 0, mixed}};
  auto sixTones = [&](const Speaker* order, uint32_t rate) {
    std::vector<int16_t> pcm(static_cast<size_t>(rate) * 6);
    for (uint32_t i = 0; i < rate; ++i)
      for (int c = 0; c < 6; ++c)
        pcm[6 * i + c] = static_cast<int16_t>(std::lround(a * std::sin(2 * M_PI * order[c].hz * i / rate)));
    return pcm;
  };
  struct Case {
    const char* name;
    Bytes file;
    const Speaker* order;
    double tolerance;
  } cases[] = {
      {"5.1 ogg", Ogg(sixTones(vorbis, 44100), 6, 44100), vorbis, 250},
      {"5.1 wav", ExtensibleWav(sixTones(wave, 44100), 6, 44100, 0x3F), wave, 3},
      {"5.1 wav at 48 kHz", ExtensibleWav(sixTones(wave, 48000), 6, 48000, 0x3F), wave, 3},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.file.empty()) << c.name;
    for (int kind : {kStatic, kStream}) {
      std::vector<int16_t> mix = PlayAlone(c.file, kind, 0, 800);
      ASSERT_GT(mix.size(), 2u * 30000) << c.name << " " << kind;
      for (int s = 0; s < 6; ++s) {
        EXPECT_NEAR(ToneAmplitude(mix, 0, 8000, 16384, c.order[s].hz), c.order[s].left, c.tolerance)
            << c.name << " " << kind << " left " << c.order[s].hz;
        EXPECT_NEAR(ToneAmplitude(mix, 1, 8000, 16384, c.order[s].hz), c.order[s].right, c.tolerance)
            << c.name << " " << kind << " right " << c.order[s].hz;
      }
    }
  }
}

TEST(VoiceEnd, IsKnownToTheMillisecond) {
  // A 300 ms voice, streamed (a buffer of one second) and static, at 44100 and 22050 Hz: it
  // stops sounding 300 ms after it started, and says how long ago that was.
  struct Case {
    const char* name;
    Bytes file;
    int kind;
  } cases[] = {
      {"wav stream", Wav(Constant(13230, 2, 5000), 2, 44100), kStream},
      {"wav static", Wav(Constant(13230, 2, 5000), 2, 44100), kStatic},
      {"22050 Hz stream", Wav(Constant(6615, 1, 5000), 1, 22050), kStream},
      {"ogg stream", Ogg(Tone(13230, 2, 44100, 440, 5000), 2, 44100), kStream},
  };
  for (const Case& c : cases) {
    SoundRig rig;
    CSoundBuffer b;
    ASSERT_EQ(rig.manager.CreateBuffer(b, c.file.data(), c.file.size(), c.kind), 0) << c.name;
    uint32_t start = TimeGetTime();
    ASSERT_EQ(b.Play(0), 0);
    uint32_t ended = 0;
    for (int t = 0; t < 1000 && !ended; ++t) {
      rig.Run(1, 1);
      if (!b.IsSounding()) ended = TimeGetTime() - start;
    }
    EXPECT_GE(ended, 300u) << c.name;
    EXPECT_LE(ended, 302u) << c.name;
    rig.Run(500, 10);
    uint32_t ago = 0;
    EXPECT_EQ(b.PlayedToEnd(&ago), 1) << c.name;
    EXPECT_NEAR(static_cast<double>(ago), 500.0 + ended - 300, 2.0) << c.name;
    // A looped sound never ends; a rewound one is sounding again.
    b.Reset();
    b.Play(1);
    rig.Run(900, 10);
    EXPECT_TRUE(b.IsSounding()) << c.name;
  }
}

TEST(LowerMusicDuringVoice, MutedVoicesLeaveTheMusicAloneAndTheMusicReturnsAtTheVoicesEnd) {
  Bytes music = Wav(Constant(44100 * 4, 2, 8000), 2, 44100);
  Bytes voice = Wav(Constant(44100 / 2, 2, 0), 2, 44100);  // 0.5 s, silent, so that the mix is the music
  for (int muted : {1, 0}) {
    SoundRig rig;
    rig.SetFiles({{"m.wav", music}, {"v.wav", voice}});
    SoundSettings settings;
    settings.voiceMute = muted;
    rig.sound.ApplySoundSettings(settings);
    ASSERT_EQ(rig.sound.Channel(0).LoadPlay(2, "m.wav", 1), 0);
    rig.Run(100, 10);
    ASSERT_EQ(rig.sound.Channel(5).LoadPlay(2, "v.wav", 0), 0);
    size_t voiceStart = rig.Frames();
    rig.Run(1000, 10);
    int during = rig.Left(voiceStart + 44100 / 4);
    EXPECT_EQ(during, muted ? 8000 : 3573) << muted;  // 8000 × 10^(−700 / 2000)
    // Back at full level within a frame's step of the voice's end, not a second later.
    EXPECT_EQ(rig.Left(voiceStart + 44100 / 2 + 441 * 2), 8000) << muted;
    EXPECT_FALSE(rig.sound.MusicLowered());
  }
}
