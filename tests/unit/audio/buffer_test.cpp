// Sound buffers and decoders, observed on the mixed output of the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/log.h"
#include "audio/acm.h"
#include "audio/mp3_header.h"
#include "audio/mp3_stream.h"
#include "audio/riff_reader.h"
#include "audio/sound_buffer.h"
#include "platform/clock.h"
#include "platform/sound_device.h"
#include "sound_fixtures.h"

using namespace soundtest;

namespace {

// The values of CreateBuffer's last argument. A static buffer gets the whole sound at creation; a
// stream is refilled from its decoder while it plays.
constexpr int kStatic = 1;
constexpr int kStream = 2;

// Frames of the rig's mix from frame `from` on, as ramp indices.
std::vector<long> Indices(const SoundRig& rig, size_t from, size_t count) {
  // A range that runs past the end of the mix is cut short, so the result may hold fewer than
  // count entries.
  std::vector<long> v;
  for (size_t f = from; f < from + count && f < rig.Frames(); ++f) v.push_back(RampIndex(rig.Mix(), f));
  return v;
}

}  // namespace

TEST(SoundBuffer, PlayOnAPlayingBufferReturnsTwoAndStopThenPlayResumes) {
  for (int kind : {kStatic, kStream}) {
    SoundRig rig;
    CSoundBuffer b;
    // Each frame of a ramp carries its own index, so RampIndex can tell from the mix which source
    // frame is being heard.
    Bytes wav = Wav(Ramp(44100 * 3), 2, 44100);
    ASSERT_EQ(rig.manager.CreateBuffer(b, wav.data(), wav.size(), kind), 0);
    EXPECT_EQ(b.Kind(), kind);
    ASSERT_EQ(b.Play(0), 0);
    rig.Run(300, 10);
    EXPECT_EQ(b.Play(0), 2);  // does not rewind
    rig.Run(300, 10);
    // Playing began with the mix, so the last mixed frame must hold the source frame of the same
    // number. After 600 ms that is about 26460; had the second Play rewound, it would be about
    // half.
    size_t at = rig.Frames();
    EXPECT_EQ(RampIndex(rig.Mix(), at - 1), static_cast<long>(at - 1)) << kind;
    EXPECT_EQ(b.Stop(), 0);
    EXPECT_EQ(b.Stop(), 1);  // not playing any more
    rig.Run(200, 10);
    // A silent frame reads as index 0.
    EXPECT_EQ(RampIndex(rig.Mix(), rig.Frames() - 1), 0);  // silence while stopped
    size_t resume = rig.Frames();
    ASSERT_EQ(b.Play(0), 0);
    rig.Run(100, 10);
    // Nothing is lost or repeated over the pause: the first frame after it is source frame at, the
    // one that would have come next.
    EXPECT_EQ(RampIndex(rig.Mix(), resume), static_cast<long>(at)) << kind;
    EXPECT_EQ(RampIndex(rig.Mix(), resume + 1000), static_cast<long>(at + 1000)) << kind;
  }
}

TEST(SoundBuffer, SetVolumeAcceptsOnlyMinusTenThousandToZero) {
  SoundRig rig;
  CSoundBuffer b;
  Bytes wav = Wav(Constant(44100, 2, 20000), 2, 44100);
  ASSERT_EQ(rig.manager.CreateBuffer(b, wav.data(), wav.size(), kStream), 0);
  ASSERT_EQ(b.SetVolume(-2000), 0);
  // The rows run in order on one buffer. The three refused values come first and must leave −2000
  // in place; the last row leaves −600 for the mute check below.
  struct Case {
    int volume, result, stored;
  } cases[] = {{1, 1, -2000}, {-10001, 1, -2000}, {100000, 1, -2000}, {0, 0, 0}, {-10000, 0, -10000}, {-600, 0, -600}};
  for (const Case& c : cases) {
    EXPECT_EQ(b.SetVolume(c.volume), c.result) << c.volume;
    EXPECT_EQ(b.Volume(), c.stored) << c.volume;
  }
  // Muting gives the device −10000 and keeps the stored volume for the unmute.
  b.Play(1);
  b.SetMute(1);
  rig.Run(20, 10);
  EXPECT_EQ(rig.Left(rig.Frames() - 1), 0);
  b.SetMute(0);
  rig.Run(20, 10);
  // Volumes are hundredths of a decibel, so −600 is −6 dB, a little over half the amplitude.
  EXPECT_NEAR(rig.Left(rig.Frames() - 1), 10024, 1);  // 20000 × 10^(−600/2000)
}

TEST(SoundBuffer, StreamedOggLoopsSeamlesslyFromSampleZero) {
  SoundRig rig;
  Bytes ogg = Ogg(Tone(44100 * 3 / 2, 2, 44100, 441.0, 12000), 2, 44100);
  // The reference is decoded from the same Ogg, because a lossy coder does not give back the tone
  // that went into it.
  std::vector<int16_t> ref = DecodeOgg(ogg);
  ASSERT_GT(ref.size(), 44100u * 2);
  CSoundBuffer b;
  ASSERT_EQ(rig.manager.CreateBuffer(b, ogg.data(), ogg.size(), kStream), 0);
  ASSERT_EQ(b.Play(1), 0);
  // Four seconds of a 1.5 s sound take in two full rounds and part of a third.
  rig.Run(4000, 33);
  const auto& mix = rig.Mix();
  size_t frames = ref.size() / 2;
  size_t mismatches = 0;
  // Mix frame f must be reference frame f modulo the length: with 66150 frames, mix frame 66150 is
  // sample zero again. One frame dropped or doubled at the wrap would shift all that follow and
  // show up as a mass of mismatches.
  for (size_t f = 0; f < rig.Frames(); ++f)
    if (mix[2 * f] != ref[2 * (f % frames)] || mix[2 * f + 1] != ref[2 * (f % frames) + 1]) ++mismatches;
  EXPECT_EQ(mismatches, 0u);
  EXPECT_TRUE(b.IsPlaying());
}

TEST(SoundBuffer, ANonLoopedStreamStopsAndRewindsSoonAfterItsDataRanOut) {
  // 1.2 s of sound: the data runs out at 1200 ms of playing; the third refill that finds the
  // decoder at its end stops the buffer and rewinds it.
  struct Case {
    const char* name;
    Bytes image;
  } cases[] = {{"wav", Wav(Ramp(52920), 2, 44100)}, {"ogg", Ogg(Tone(52920, 2, 44100, 300, 9000), 2, 44100)}};
  for (Case& c : cases) {
    SoundRig rig;
    LogCapture log;
    CSoundBuffer b;
    ASSERT_EQ(rig.manager.CreateBuffer(b, c.image.data(), c.image.size(), kStream), 0) << c.name;
    uint32_t start = TimeGetTime();
    ASSERT_EQ(b.Play(0), 0);
    uint32_t stopped = 0;
    // stopped is 0 while the buffer plays and so also ends the loop. Steps of 10 ms give the time
    // of the stop to within one step.
    for (int t = 0; t < 4000 && !stopped; t += 10) {
      rig.Run(10, 10);
      if (!b.IsPlaying()) stopped = TimeGetTime() - start;
    }
    EXPECT_GE(stopped, 1200u) << c.name;
    // The allowance of 1500 ms is three refill periods of 500 ms, for the three refills that must
    // find the decoder at its end.
    EXPECT_LE(stopped, 1200u + 1500u) << c.name;
    // Refills fall on multiples of 500 ms after the start. A stop made anywhere else would show
    // here, as the loop looks every 10 ms.
    EXPECT_EQ(stopped % 500, 0u) << c.name;  // on a refill
    EXPECT_TRUE(log.Contains("CSoundBufferStream SILENCE!! but... a = ")) << c.name;
    // Everything after the data is silence, nothing of the sound comes round again.
    for (size_t f = 52920 + 50; f < rig.Frames(); ++f) ASSERT_EQ(rig.Mix()[2 * f], 0) << c.name << " " << f;
    // Rewound: the next Play starts from the beginning.
    if (std::string(c.name) == "wav") {
      // The WAV is the case that carries a ramp, so its mix can show from which frame the second
      // Play began.
      size_t from = rig.Frames();
      ASSERT_EQ(b.Play(0), 0);
      rig.Run(50, 10);
      EXPECT_EQ(RampIndex(rig.Mix(), from), 0);
      EXPECT_EQ(RampIndex(rig.Mix(), from + 100), 100);
    }
  }
}

TEST(SoundBuffer, StaticAndStreamedWavPlayTheSameFrames) {
  SoundRig rig;
  Bytes wav = Wav(Ramp(30000), 2, 44100);
  CSoundBuffer a, b;
  ASSERT_EQ(rig.manager.CreateBuffer(a, wav.data(), wav.size(), kStatic), 0);
  a.Play(0);
  rig.Run(800, 33);
  auto first = Indices(rig, 0, 30000);
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], static_cast<long>(i));
  // The run of 800 ms is 35280 frames, more than the 30000 of the sound, so the buffer has come to
  // its end without a Stop.
  EXPECT_FALSE(a.IsPlaying());
  ASSERT_EQ(rig.manager.CreateBuffer(b, wav.data(), wav.size(), kStream), 0);
  // The mix keeps growing across both sounds, so the streamed one is compared from its own first
  // frame.
  size_t from = rig.Frames();
  b.Play(0);
  rig.Run(800, 33);
  auto second = Indices(rig, from, 30000);
  for (size_t i = 0; i < second.size(); ++i) ASSERT_EQ(second[i], static_cast<long>(i));
}

TEST(SoundBuffer, NonPcmWaveGoesThroughTheConverter) {
  // µ-law (tag 7): each byte expands to a 16-bit sample.
  Bytes data(8000, 0x80);  // µ-law 0x80 is the loudest positive value
  // Mono at 8000 Hz with one byte a frame, so the 8000 bytes last one second.
  Bytes wav = WavRaw(7, 1, 8000, 1, 8, data);
  for (int kind : {kStatic, kStream}) {
    SoundRig rig;
    CSoundBuffer b;
    ASSERT_EQ(rig.manager.CreateBuffer(b, wav.data(), wav.size(), kind), 0) << kind;
    b.Play(0);
    rig.Run(200, 10);
    // Frame 4410 is 100 ms into the sound. The µ-law byte 0x80 stands for 32124, whereas read as
    // 8-bit PCM it would be silence, so a level above 30000 proves the conversion.
    EXPECT_GT(rig.Left(4410), 30000) << kind;
  }
}

TEST(SoundConverter, CodedWavesDecodeToWhatLibsndfileReadsFromTheFile) {
  // The converter hands libsndfile a header of its own followed by the caller's coded bytes; the
  // samples must be those of the same file read from disk, whole and streamed in small pieces
  // (reads that straddle the header's end and the data's), and the stream must not need the
  // image it was opened from.
  Bytes mulaw;
  // 7 and 256 have no common factor, so the steps run through all 256 byte values and each µ-law
  // code gets decoded.
  for (int i = 0; i < 20000; ++i) mulaw.push_back(static_cast<uint8_t>(i * 7));
  const std::vector<int16_t> tone = Tone(3 * 44100 + 123, 2, 44100, 440, 12000);
  struct Case {
    const char* name;
    Bytes wav;
    size_t frames;
  };
  const Case cases[] = {
      {"ima adpcm, stereo", ImaAdpcmWav(tone, 2, 44100), tone.size() / 2},
      {"mu-law, mono", WavRaw(7, 1, 8000, 1, 8, mulaw), mulaw.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int16_t> expected = DecodeWithSndfile(c.wav, c.frames);
    ASSERT_FALSE(expected.empty());

    RiffWave wave;
    ASSERT_EQ(ParseRiffWave(c.wav.data(), c.wav.size(), &wave), kRiffOk);
    CAcm whole;
    ASSERT_EQ(whole.OpenConversion(wave.fmt, wave.fmtSize, wave.data, wave.dataSize, wave.factSamples), 0);
    // DestSize counts bytes and expected counts 16-bit samples, hence the factor 2. It is asserted
    // before the conversion, which writes into a vector of just that size.
    ASSERT_EQ(whole.DestSize(), expected.size() * 2);
    std::vector<int16_t> decoded(expected.size());
    ASSERT_EQ(whole.ConvertAll(reinterpret_cast<uint8_t*>(decoded.data())), 0);
    EXPECT_EQ(decoded, expected);

    Bytes image = c.wav;
    CMp3 stream;
    ASSERT_EQ(stream.Open(image.data(), image.size()), 0);
    // The image is overwritten and then released, so a stream that still read from the caller's
    // memory would give wrong samples.
    std::fill(image.begin(), image.end(), uint8_t{0x5A});
    image = Bytes();
    std::vector<int16_t> streamed;
    uint8_t piece[1000];
    // The bound keeps a stream that never reports its end from hanging the test; the comparison
    // after the loop would then fail.
    for (int guard = 0; guard < 100000; ++guard) {
      size_t produced = 0;
      const int rc = stream.CopyPcm(piece, sizeof piece, 0, &produced);
      const int16_t* samples = reinterpret_cast<const int16_t*>(piece);
      // Samples are appended before rc is looked at, since the call that reports the end with 99
      // may still have delivered some.
      streamed.insert(streamed.end(), samples, samples + produced / 2);
      if (rc == 99) break;
      ASSERT_EQ(rc, 0);
    }
    EXPECT_EQ(streamed, expected);
  }
}

TEST(SoundBuffer, BadFilesFailWithTheirResultAndLogText) {
  Bytes tone = Wav(Tone(4410, 2, 44100, 440, 8000), 2, 44100);
  Bytes ogg = Ogg(Tone(22050, 2, 44100, 440, 8000), 2, 44100);
  Bytes riffOnly = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  // The first 36 bytes are the RIFF header (12) and the fmt chunk (8 + 16), so the cut falls just
  // before the data chunk.
  Bytes noData = Bytes(tone.begin(), tone.begin() + 36);
  noData[4] = 28;
  Bytes unknownTag = WavRaw(0x1234, 2, 44100, 4, 16, Bytes(400, 1));
  Bytes garbage(3000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7 + 3);
  // Two Oggs cut short at different lengths: 60 bytes give result 5, like the 100-byte MP3, and
  // 200 bytes give 7, like the garbage.
  Bytes tinyOgg(ogg.begin(), ogg.begin() + 60);
  Bytes truncatedOgg(ogg.begin(), ogg.begin() + 200);
  // The frame header is good but the file has 100 bytes in all; the header test below refuses even
  // 128.
  Bytes shortMp3 = {0xFF, 0xFB, 0x90, 0x64};
  shortMp3.resize(100);
  struct Case {
    const char* name;
    Bytes image;
    int staticResult;
    const char* staticLog;
  } cases[] = {
      {"empty", {}, 2, "CSoundBuffer::CreateStaticSoundBuffer : mmioOpenの失敗"},
      {"riff only", riffOnly, 4, "CSoundBuffer::CreateStaticSoundBuffer : fmtチャンクが指定できない"},
      {"no data", noData, 5, "CSoundBuffer::CreateStaticSoundBuffer : データチャンクなさげ"},
      {"unknown tag", unknownTag, 6, "CSoundBuffer::非対応のWAVE FORMAT"},
      {"garbage", garbage, 7, "CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない"},
      {"tiny ogg", tinyOgg, 5, "CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない"},
      {"truncated ogg", truncatedOgg, 7, "CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない"},
      {"short mp3", shortMp3, 5, "CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない"},
  };
  SoundRig rig;
  for (const Case& c : cases) {
    CSoundBuffer b;
    EXPECT_EQ(b.CreateStaticSoundBuffer(rig.manager.Device(), c.image.data(), c.image.size()), c.staticResult)
        << c.name;
    // GetLast gives the latest log line alone, so it has to be read before the next call that may
    // log.
    EXPECT_STREQ(g_log.GetLast(), c.staticLog) << c.name;
    EXPECT_EQ(b.Play(0), 1) << c.name;
    CSoundBuffer s;
    // For all of these files the stream path gives the same result and text; the static path is
    // where the reasons are told apart.
    EXPECT_EQ(s.CreateStreamSoundBuffer(rig.manager.Device(), c.image.data(), c.image.size()), 1) << c.name;
    EXPECT_STREQ(g_log.GetLast(), "CSoundBuffer::CreateStreamSoundBuffer m_Mp3.Open error\n") << c.name;
    EXPECT_EQ(s.Play(0), 1) << c.name;
  }
  // One rig serves all rows, so a device buffer left behind by any of the failed creations would
  // be counted here.
  EXPECT_EQ(rig.manager.Device()->BufferCount(), 0u);
  // Content decides, not the name: the effect archive's "x.ogg" holding a WAV plays.
  rig.SetFiles({{"x.ogg", tone}});
  EXPECT_EQ(rig.sound.Channel(2).LoadPlay(2, "x.ogg", 0), 0);
  // Without a device nothing loads.
  CSoundManager none;
  CSoundBuffer b;
  EXPECT_EQ(none.CreateBuffer(b, tone.data(), tone.size(), 2), 1);
}

TEST(SoundBuffer, ABrokenOggStreamEndsInSilence) {
  SoundRig rig;
  Bytes ogg = Ogg(Tone(44100 * 4, 2, 44100, 440, 9000), 2, 44100);
  size_t from = ogg.size() * 2 / 3;
  // The last third is overwritten but the length stays, so the decoder meets damage in mid-play
  // and not an early end of the file.
  for (size_t i = from; i < ogg.size(); ++i) ogg[i] = static_cast<uint8_t>(i * 131);
  CSoundBuffer b;
  ASSERT_EQ(rig.manager.CreateBuffer(b, ogg.data(), ogg.size(), kStream), 0);
  b.Play(0);
  rig.Run(6000, 33);
  EXPECT_FALSE(b.IsPlaying());
  // The run of 6 s is longer than the undamaged 4 s would be, so the last second must be silent
  // wherever the decoder gave up.
  size_t tail = rig.Frames() - 44100;
  for (size_t f = tail; f < rig.Frames(); ++f) ASSERT_EQ(rig.Left(f), 0);
  // Some of the sound before the damage was heard.
  int loud = 0;
  for (size_t f = 0; f < 22050; ++f) loud = std::max<int>(loud, std::abs(rig.Left(f)));
  EXPECT_GT(loud, 5000);
}

TEST(SoundBuffer, ALostBufferIsRestoredOnPlayAndOnActivation) {
  SoundRig rig;
  Bytes wav = Wav(Constant(44100 * 5, 2, 5000), 2, 44100);
  CSoundBuffer b;
  ASSERT_EQ(rig.manager.CreateBuffer(b, wav.data(), wav.size(), kStream), 0);
  // The manager has to know the buffer for the activation message further down to reach it.
  // Destroy must take it off the list again.
  EXPECT_EQ(rig.manager.RegisteredCount(), 1u);
  b.DeviceBuffer()->ForceLost(1);
  ASSERT_EQ(b.Play(1), 0);
  rig.Run(100, 10);
  EXPECT_TRUE(b.IsPlaying());
  EXPECT_EQ(rig.Left(rig.Frames() - 1), 5000);  // refilled from the decoder, not silence
  // Taken away while playing: the activation restores it and it plays on.
  b.DeviceBuffer()->ForceLost();
  rig.Run(50, 10);
  // Time alone does not bring the buffer back: it stays stopped until the activation message.
  EXPECT_FALSE(b.IsPlaying());
  rig.manager.WndProc(nullptr, WM_ACTIVATEAPP, 1, 0);
  rig.Run(50, 10);
  EXPECT_TRUE(b.IsPlaying());
  EXPECT_EQ(rig.Left(rig.Frames() - 1), 5000);
  b.Destroy();
  EXPECT_EQ(rig.manager.RegisteredCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
TEST(Mp3Header, AcceptsAndRefusesByTheHeaderRules) {
  // A frame header followed by zeros is enough, since ReadMp3Header is judged here by header
  // fields and sizes and decodes no sound.
  auto image = [](size_t size) {
    Bytes b(size, 0);
    b[0] = 0xFF, b[1] = 0xFB, b[2] = 0x90, b[3] = 0x44;  // MPEG-1 layer 3, 128 kbit/s, 44100, stereo
    return b;
  };
  auto withId3 = [&](uint32_t tagBody, size_t total) {
    Bytes b(total, 0);
    std::memcpy(b.data(), "ID3\x03\x00\x00", 6);
    // An ID3 size is stored as four groups of seven bits with the top bits clear: a body of 300
    // bytes becomes 0, 0, 2, 44, as 2 × 128 + 44 = 300.
    b[6] = (tagBody >> 21) & 0x7F, b[7] = (tagBody >> 14) & 0x7F, b[8] = (tagBody >> 7) & 0x7F, b[9] = tagBody & 0x7F;
    // The tag's own header takes 10 bytes, so a body of 300 puts the first frame at 310.
    size_t f = 10 + tagBody;
    if (f + 4 <= total) b[f] = 0xFF, b[f + 1] = 0xFB, b[f + 2] = 0x90, b[f + 3] = 0xC4;  // mono
    return b;
  };
  Bytes tagged = image(2000);
  // A TAG trailer is the last 128 bytes of a file, so the audio must end at 1872.
  std::memcpy(tagged.data() + 2000 - 128, "TAG", 3);
  Bytes layer0 = image(500);
  // Clears the two layer bits of 0xFB and leaves sync and version as they were.
  layer0[1] = 0xF9;
  Bytes second = image(500);
  second[1] = 0xEA;  // the reserved version
  Bytes mpeg2 = image(500);
  mpeg2[1] = 0xF3, mpeg2[2] = 0x80;  // MPEG-2 layer 3, 64 kbit/s, 22050 Hz
  Bytes mpeg25 = image(500);
  mpeg25[1] = 0xE3, mpeg25[2] = 0x44;  // MPEG-2.5 layer 3, 32 kbit/s, 12000 Hz
  Bytes noSync = image(500);
  // The sync runs on into the top three bits of the second byte, and 0xDB has one of them clear.
  // That is reported as a bad second byte, whereas 0xFE in the first byte below counts as no sync
  // at all.
  noSync[1] = 0xDB;
  Bytes nosync = image(500);
  nosync[0] = 0xFE;
  Bytes freeRate = image(500);
  // The upper four bits are the bitrate index and the next two the rate index. 0x00 gives bitrate
  // index 0, the free format; 0x9C below keeps bitrate index 9 but sets the rate index to the
  // reserved 3.
  freeRate[2] = 0x00;
  Bytes badRate = image(500);
  badRate[2] = 0x9C;
  // In the row with the overlong tag, the tag ends at byte 1872 and leaves 128 bytes, the same
  // amount that the next row refuses without a tag.
  struct Case {
    const char* name;
    Bytes image;
    int result;
    size_t frameStart, audioEnd;
    int channels;
  } cases[] = {
      {"plain", image(2000), kMp3Ok, 0, 2000, 2},
      {"tag trailer", tagged, kMp3Ok, 0, 2000 - 128, 2},
      {"id3", withId3(300, 2000), kMp3Ok, 310, 2000, 1},
      {"id3 too long", withId3(2000 - 128 - 10, 2000), kMp3TagTooLong, 0, 0, 0},
      {"128 bytes", image(128), kMp3TooShort, 0, 0, 0},
      {"no sync", nosync, kMp3NoSync, 0, 0, 0},
      {"second byte", second, kMp3BadSecondByte, 0, 0, 0},
      {"sync cut short", noSync, kMp3BadSecondByte, 0, 0, 0},
      {"layer 0", layer0, kMp3BadHeader, 0, 0, 0},
      {"free bitrate", freeRate, kMp3BadHeader, 0, 0, 0},
      {"reserved rate", badRate, kMp3BadHeader, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Mp3Header h;
    EXPECT_EQ(ReadMp3Header(c.image.data(), c.image.size(), &h), c.result) << c.name;
    if (c.result != kMp3Ok) continue;
    EXPECT_EQ(h.frameStart, c.frameStart) << c.name;
    EXPECT_EQ(h.audioEnd, c.audioEnd) << c.name;
    EXPECT_EQ(h.format.channels, c.channels) << c.name;
    EXPECT_EQ(h.format.samplesPerSec, 44100u);
    // The accepted rows all carry 128 kbit/s, and 128000 / 8 is 16000.
    EXPECT_EQ(h.format.avgBytesPerSec, 16000u);
    EXPECT_EQ(h.frameLength, 417u);  // 128 × 144000 / 44100
    EXPECT_EQ(h.format.formatTag, 0x55);
    EXPECT_EQ(h.format.blockSize, 417);
    EXPECT_EQ(h.format.codecDelay, 1393);
  }
  // The lower-rate versions: their rates, and layer III frames of 576 samples.
  struct Lower {
    const char* name;
    const Bytes& image;
    uint32_t rate;
    int bitrate, mpeg25;
  } lower[] = {{"mpeg-2", mpeg2, 22050, 64, 0}, {"mpeg-2.5", mpeg25, 12000, 32, 1}};
  for (const Lower& c : lower) {
    Mp3Header h;
    ASSERT_EQ(ReadMp3Header(c.image.data(), c.image.size(), &h), kMp3Ok) << c.name;
    EXPECT_EQ(h.mpeg1, 0) << c.name;
    EXPECT_EQ(h.mpeg25, c.mpeg25) << c.name;
    EXPECT_EQ(h.format.samplesPerSec, c.rate) << c.name;
    EXPECT_EQ(h.bitrateKbps, c.bitrate) << c.name;
    // 576 samples at one eighth of a byte per bit give the factor 72, times 1000 for kbit: 64 ×
    // 72000 / 22050 is 208 and 32 × 72000 / 12000 is 192, rounded down.
    EXPECT_EQ(h.frameLength, static_cast<uint32_t>(c.bitrate) * 72000u / c.rate) << c.name;
  }
  Bytes layer0Again = layer0;
  Mp3Header h;
  // Read once more for its log text, because other headers were read after this one and GetLast
  // gives the latest line.
  ReadMp3Header(layer0Again.data(), layer0Again.size(), &h);
  EXPECT_STREQ(g_log.GetLast(), "CAcm::Open MP3が無効なレイヤ");
}

TEST(Mp3, Id3TagAndTagTrailerAreSkippedAndTheSoundPlays) {
  Bytes mp3 = Mp3(Tone(44100 * 2, 2, 44100, 440, 10000), 2, 44100);
  if (mp3.empty()) GTEST_SKIP() << "the lame command is not installed; MP3 decoding not tested";
  Bytes tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 2, 0};  // 256-byte tag body
  tagged.resize(10 + 256, 0xFF);                        // sync-like bytes inside the tag
  tagged.insert(tagged.end(), mp3.begin(), mp3.end());
  Bytes trailer(128, 0xFF);
  std::memcpy(trailer.data(), "TAG", 3);
  tagged.insert(tagged.end(), trailer.begin(), trailer.end());
  std::vector<int16_t> plain, withTags;
  // Each version plays in a rig of its own from the start of the mix, so the two mixes can be
  // compared sample by sample.
  for (auto* pair : {&plain, &withTags}) {
    SoundRig rig;
    const Bytes& img = pair == &plain ? mp3 : tagged;
    CSoundBuffer b;
    ASSERT_EQ(rig.manager.CreateBuffer(b, img.data(), img.size(), kStatic), 0);
    EXPECT_EQ(b.DeviceBuffer()->Format().samplesPerSec, 44100u);
    b.Play(0);
    rig.Run(2500, 33);
    *pair = rig.Mix();
  }
  EXPECT_EQ(plain, withTags);
  int loud = 0;
  for (size_t i = 0; i < plain.size(); ++i) loud = std::max<int>(loud, std::abs(plain[i]));
  // Two silent mixes would be equal as well; this makes sure that there was sound.
  EXPECT_GT(loud, 8000);
}

TEST(Mp3, StreamsLoopedAndEndsWhenNotLooped) {
  Bytes mp3 = Mp3(Tone(44100 * 3 / 2, 2, 44100, 440, 10000), 2, 44100);
  if (mp3.empty()) GTEST_SKIP() << "the lame command is not installed; MP3 decoding not tested";
  for (int loop : {0, 1}) {
    SoundRig rig;
    CSoundBuffer b;
    ASSERT_EQ(rig.manager.CreateBuffer(b, mp3.data(), mp3.size(), kStream), 0);
    b.Play(loop);
    // In 5 s the 1.5 s sound is long over when not looped, and in its fourth round when looped.
    rig.Run(5000, 33);
    EXPECT_EQ(b.IsPlaying(), loop) << loop;
    // Loud in the last second only when looped.
    int loud = 0;
    for (size_t f = rig.Frames() - 44100; f < rig.Frames(); ++f) loud = std::max<int>(loud, std::abs(rig.Left(f)));
    if (loop)
      EXPECT_GT(loud, 8000);
    else
      EXPECT_EQ(loud, 0);
  }
}

TEST(Mp3, DamageInTheMiddleEndsTheSoundWithSilence) {
  Bytes mp3 = Mp3(Tone(44100 * 4, 2, 44100, 440, 10000), 2, 44100);
  if (mp3.empty()) GTEST_SKIP() << "the lame command is not installed; MP3 decoding not tested";
  // The file keeps its length, but from one third on its bytes are a pattern that has nothing to
  // do with the sound.
  for (size_t i = mp3.size() / 3; i < mp3.size(); ++i) mp3[i] = static_cast<uint8_t>(i * 37 + 1);
  SoundRig rig;
  CSoundBuffer b;
  ASSERT_EQ(rig.manager.CreateBuffer(b, mp3.data(), mp3.size(), kStream), 0);
  b.Play(0);
  rig.Run(7000, 33);
  EXPECT_FALSE(b.IsPlaying());
  // The last second alone is judged: where the decoder gives up, and what it makes of the damage
  // until then, is left open.
  for (size_t f = rig.Frames() - 44100; f < rig.Frames(); ++f) ASSERT_EQ(rig.Left(f), 0);
}

TEST(SoundBuffer, TruncatedFilesPlayWhatIsThere) {
  Bytes wav = Wav(Ramp(20000), 2, 44100);
  // 44 bytes of header and 4 bytes for each stereo frame, so 5000 frames remain.
  Bytes cut(wav.begin(), wav.begin() + 44 + 4 * 5000);  // the data chunk still claims 20000 frames
  // Noise, so that half of the file holds audio pages and not only the headers.
  std::vector<int16_t> noise(44100 * 2 * 2);
  uint32_t seed = 5;
  // The fixed seed gives the same noise on each run. The shift leaves the top 12 bits, 0 to 4095,
  // and taking off 2048 centres them on zero.
  for (int16_t& v : noise) v = static_cast<int16_t>((seed = seed * 1664525u + 1013904223u) >> 20) - 2048;
  Bytes ogg = Ogg(noise, 2, 44100);
  Bytes cutOgg(ogg.begin(), ogg.begin() + ogg.size() / 2);
  Bytes mp3 = Mp3(Tone(44100 * 2, 2, 44100, 440, 9000), 2, 44100);
  // Without the encoder mp3 is empty and so is its half, which the loop below passes over.
  Bytes cutMp3(mp3.begin(), mp3.begin() + mp3.size() / 2);
  struct Case {
    const char* name;
    Bytes image;
  } cases[] = {{"wav", cut}, {"ogg", cutOgg}, {"mp3", cutMp3}};
  for (const Case& c : cases) {
    if (c.image.empty()) {
      std::printf("lame is not installed: the truncated MP3 case is skipped\n");
      continue;
    }
    for (int kind : {kStatic, kStream}) {
      SoundRig rig;
      CSoundBuffer b;
      ASSERT_EQ(rig.manager.CreateBuffer(b, c.image.data(), c.image.size(), kind), 0) << c.name << " " << kind;
      b.Play(0);
      rig.Run(4000, 33);
      EXPECT_FALSE(b.IsPlaying()) << c.name << kind;
      if (std::string(c.name) == "wav") {
        // Frame 4999 is the last one present. After it silence must follow, though the header
        // promises 20000 frames.
        EXPECT_EQ(RampIndex(rig.Mix(), 4999), 4999);
        for (size_t f = 5000; f < rig.Frames(); ++f) ASSERT_EQ(rig.Left(f), 0) << f;
      }
    }
  }
}

TEST(SoundBuffer, StreamsInOtherFormatsAreRefilledAndResampled) {
  // 22050 Hz mono, 16 and 8 bit: the device buffer holds one second at the device rate, 16-bit
  // mono, and the mix follows the source's 100 Hz sine, as it would sound at 44100 Hz, across
  // the refills of three seconds (8-bit samples carry their own rounding of up to half a step).
  for (int bits : {16, 8}) {
    const uint32_t frames = 22050 * 3;
    Bytes data;
    for (uint32_t k = 0; k < frames; ++k) {
      double v = 20000 * std::sin(2 * M_PI * 100.0 * k / 22050);
      if (bits == 16) {
        int16_t s = static_cast<int16_t>(std::lround(v));
        // The low byte goes first, as WAVE stores 16-bit samples.
        data.push_back(static_cast<uint8_t>(s));
        data.push_back(static_cast<uint8_t>(s >> 8));
      } else {
        // 8-bit WAVE samples are unsigned with 128 as zero: a peak of 20000 becomes 78 + 128 =
        // 206.
        data.push_back(static_cast<uint8_t>(std::lround(v / 256) + 128));
      }
    }
    Bytes wav = WavRaw(1, 1, 22050, static_cast<uint16_t>(bits / 8), static_cast<uint16_t>(bits), data);
    SoundRig rig;
    CSoundBuffer b;
    ASSERT_EQ(rig.manager.CreateBuffer(b, wav.data(), wav.size(), kStream), 0) << bits;
    EXPECT_EQ(b.DeviceBuffer()->Format().samplesPerSec, 44100u);
    EXPECT_EQ(b.DeviceBuffer()->Format().bitsPerSample, 16);
    EXPECT_EQ(b.DeviceBuffer()->Format().channels, 1);
    EXPECT_EQ(b.DeviceBuffer()->Size(), 88200u);
    b.Play(0);
    rig.Run(2900, 33);
    // Half an 8-bit step is 128 on the 16-bit scale, so 200 covers that rounding and leaves some
    // room for the resampler.
    const int tolerance = bits == 16 ? 3 : 200;
    size_t bad = 0;
    // From 20 ms on: the sine's abrupt start rings in a band-limited signal.
    for (uint32_t f = 882; f < 44100 * 29 / 10; ++f) {
      // The same sine worked out at the device rate, where one period is 441 frames. The check
      // below also wants the mono source on both sides alike.
      int expected = static_cast<int>(std::lround(20000 * std::sin(2 * M_PI * 100.0 * f / 44100)));
      if (std::abs(rig.Left(f) - expected) > tolerance || rig.Mix()[2 * f + 1] != rig.Left(f)) ++bad;
    }
    EXPECT_EQ(bad, 0u) << bits;
  }
}

TEST(SoundBuffer, ALoopedSoundShorterThanTheBufferLoopsWithoutAGap) {
  struct Case {
    const char* name;
    Bytes image;
  } cases[] = {{"wav", Wav(Ramp(13230), 2, 44100)}, {"ogg", Ogg(Tone(13230, 2, 44100, 300, 9000), 2, 44100)}};
  for (const Case& c : cases) {
    SoundRig rig;
    std::vector<int16_t> ref;
    if (std::string(c.name) == "ogg") {
      ref = DecodeOgg(c.image);
    } else {
      // PCM comes back unchanged, so the ramp itself is the reference; the Ogg has to be compared
      // with its decoded form.
      ref = Ramp(13230);
    }
    // 13230 frames are 0.3 s, shorter than half a second of refill, so one refill has to wrap
    // round the sound's end. The 3 s of the run are ten rounds.
    size_t frames = ref.size() / 2;
    CSoundBuffer b;
    ASSERT_EQ(rig.manager.CreateBuffer(b, c.image.data(), c.image.size(), kStream), 0);
    b.Play(1);
    rig.Run(3000, 33);
    size_t bad = 0;
    for (size_t f = 0; f < rig.Frames(); ++f)
      if (rig.Mix()[2 * f] != ref[2 * (f % frames)]) ++bad;
    EXPECT_EQ(bad, 0u) << c.name;
  }
}

TEST(SoundBuffer, AnOggWithHeadersAndNoAudioStreamsSilence) {
  // Found by fuzzing: the decoder opens a stream whose audio pages are missing and gives no
  // sample at all, so the very first pull of the streamed buffer comes back empty.
  Bytes ogg = Ogg(Tone(22050, 1, 22050, 200.0, 8000.0), 1, 22050);
  std::vector<size_t> pages;
  // Each Ogg page begins with these four letters, so their positions are the page starts. The loop
  // stops four bytes before the end to keep memcmp inside the image.
  for (size_t i = 0; i + 4 <= ogg.size(); ++i)
    if (std::memcmp(&ogg[i], "OggS", 4) == 0) pages.push_back(i);
  ASSERT_GE(pages.size(), 3u);  // identification and comment/setup headers, then audio
  // The cut falls exactly where the third page starts, so the pages before it stay whole.
  Bytes headersOnly(ogg.begin(), ogg.begin() + static_cast<long>(pages[2]));
  SoundRig rig;
  CSoundBuffer b;
  ASSERT_EQ(rig.manager.CreateBuffer(b, headersOnly.data(), headersOnly.size(), kStream), 0);
  b.Play(0);
  rig.Run(600, 33);
  // With an empty mix the loop below would check nothing and pass.
  ASSERT_GT(rig.Frames(), 0u);
  for (size_t f = 0; f < rig.Frames(); ++f) ASSERT_EQ(rig.Left(f), 0) << f;
}

TEST(SoundBuffer, AStaticBufferKeepsToItsLimitOnTheDecodedSound) {
  // One second each: 22050 Hz mono (resampled to 88 200 bytes), an Ogg and an IMA ADPCM WAVE of
  // 44.1 kHz stereo (176 400 bytes).
  Bytes lowRate = Wav(Tone(22050, 1, 22050, 440, 8000), 1, 22050);
  Bytes ogg = Ogg(Tone(44100, 2, 44100, 440, 8000), 2, 44100);
  Bytes adpcm = ImaAdpcmWav(Tone(44100, 2, 44100, 440, 8000), 2, 44100);
  constexpr size_t kAll = CSoundBuffer::kDefaultStaticLimit;
  // Resampling is at most 4096 frames past the limit, a coded WAVE's decoding 64 kB.
  struct Case {
    const char* name;
    const Bytes& image;
    size_t limit;
    int result;
    // Bounds on the device buffer's size in bytes, not looked at when creation is refused. In the
    // cut ADPCM row, 65536 allows for the decoding past the limit and 4 for one more stereo frame.
    size_t minBytes, maxBytes;
  } cases[] = {
      {"resampled, whole", lowRate, kAll, 0, 88200 - 400, 88200 + 400},
      {"resampled, limit just above", lowRate, 89000, 0, 88200 - 400, 88200 + 400},
      {"resampled, limit below: refused", lowRate, 50000, 6, 0, 0},
      {"ogg, whole", ogg, kAll, 0, 176400, 176400},
      {"ogg, limit below: refused", ogg, 100000, -1, 0, 0},
      {"adpcm, whole", adpcm, kAll, 0, 176400, 176400},
      {"adpcm, limit below: cut", adpcm, 100000, 0, 100000, 100000 + 65536 + 4},
  };
  SoundRig rig;
  for (const Case& c : cases) {
    CSoundBuffer b;
    // The limit has to be in place before creation, because it is applied while the sound is
    // decoded.
    b.SetStaticLimit(c.limit);
    const int rc = b.CreateStaticSoundBuffer(rig.manager.Device(), c.image.data(), c.image.size());
    // −1 in the table stands for any failure: such a row asks just that the call does not return
    // 0.
    if (c.result < 0) {
      EXPECT_NE(rc, 0) << c.name;
    } else {
      EXPECT_EQ(rc, c.result) << c.name;
    }
    if (rc != 0) {
      // A refusal must leave no device buffer behind, so there is no size to check either.
      EXPECT_EQ(b.DeviceBuffer(), nullptr) << c.name;
      continue;
    }
    ASSERT_NE(b.DeviceBuffer(), nullptr) << c.name;
    EXPECT_GE(b.DeviceBuffer()->Size(), c.minBytes) << c.name;
    EXPECT_LE(b.DeviceBuffer()->Size(), c.maxBytes) << c.name;
  }
}
