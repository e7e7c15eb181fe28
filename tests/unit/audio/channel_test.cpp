// Channels, fades, music lowering and the script's sound commands, observed on the mix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio/game_sound.h"
#include "platform/clock.h"
#include "sound_fixtures.h"

using namespace soundtest;

namespace {

// Drives a CGameSound through a SoundRig and checks the samples, volumes and records that result.
// A rig holds an in-memory archive; Run advances its clock and mix by a number of milliseconds in
// steps of a given size, and Frames tells how far the mix has got. Most tests note Frames or
// TimeGetTime, issue a command, run on, then read the mix at an offset from that mark. The ramp
// file gives away the playing position, while the constant file gives away the volume.
constexpr int16_t kLevel = 20000;

// Files in every fixture archive: a frame-numbered ramp, a constant level, a short silent
// "voice" and a short loud effect.
void StandardFiles(SoundRig& rig) {
  // The long files last six seconds and the short ones half a second at 44100 Hz, so a test can
  // outlast a voice without reaching the end of its music.
  rig.SetFiles({{"ramp.wav", Wav(Ramp(44100 * 6), 2, 44100)},
                {"dc.wav", Wav(Constant(44100 * 6, 2, kLevel), 2, 44100)},
                {"quiet.wav", Wav(Constant(22050, 2, 0), 2, 44100)},
                {"Beep.wav", Wav(Constant(22050, 2, 1000), 2, 44100)}});
}

// Passes the arguments as the script would, with a throwaway context when the test doesn't look at
// waits, skipping or page voices.
int Play(CGameSound& s, std::vector<const char*> args, SoundCommandContext* ctx = nullptr) {
  SoundCommandContext local;
  return s.SndPlay(args.data(), static_cast<int>(args.size()), ctx ? ctx : &local);
}
int Stop(CGameSound& s, std::vector<const char*> args, SoundCommandContext* ctx = nullptr) {
  SoundCommandContext local;
  return s.SndStop(args.data(), static_cast<int>(args.size()), ctx ? ctx : &local);
}
int Load(CGameSound& s, std::vector<const char*> args) {
  SoundCommandContext local;
  return s.SndLoad(args.data(), static_cast<int>(args.size()), &local);
}

// Volumes are hundredths of a decibel, so the amplitude factor is 10^(volume/2000). At -700 the
// level 20000 becomes 8934.
int Expected(int volume) { return static_cast<int>(std::lround(kLevel * std::pow(10.0, volume / 2000.0))); }

}  // namespace

// The third argument decides: "loop" in either case keeps a track running when the same file is
// asked for again, while anything else starts it over.
TEST(SndPlay, ALoopedTrackIsNotRestartedAndANonLoopedOneIs) {
  struct Case {
    const char* loop;
    bool restarts;
  } cases[] = {{"loop", false}, {"LOOP", false}, {"", true}, {"once", true}};
  for (const Case& c : cases) {
    SoundRig rig;
    StandardFiles(rig);
    rig.sound.ApplySoundSettings(SoundSettings{});
    size_t start = rig.Frames();
    EXPECT_EQ(Play(rig.sound, {"bgm01", "ramp.wav", c.loop}), 9);
    rig.Run(400, 33);
    size_t again = rig.Frames();
    EXPECT_EQ(Play(rig.sound, {"bgm01", "ramp.wav", c.loop}), 9);
    rig.Run(200, 33);
    // Reads ten frames past the second command. A restarted ramp shows 10 there, an undisturbed
    // one shows the whole distance from the first start.
    long index = RampIndex(rig.Mix(), again + 10);
    EXPECT_EQ(index, c.restarts ? 10 : static_cast<long>(again + 10 - start)) << c.loop;
  }
}

TEST(SndPlay, BufPlaysALoadedFileFromItsStartAndResumesAStoppedOne) {
  SoundRig rig;
  StandardFiles(rig);
  EXPECT_EQ(Load(rig.sound, {"se02", "ramp.wav"}), 1);
  EXPECT_STREQ(rig.sound.records[3].fileName, "ramp.wav");
  rig.Run(300, 33);
  EXPECT_EQ(RampIndex(rig.Mix(), rig.Frames() - 1), 0);  // loaded, silent
  size_t start = rig.Frames();
  // "BUF" in place of a file name plays what the channel already holds.
  Play(rig.sound, {"se02", "BUF"});
  rig.Run(500, 33);
  EXPECT_EQ(RampIndex(rig.Mix(), start), 0);
  // Silence also reads as index 0, so the check at the start proves little alone; 5000 frames
  // later the ramp must have moved by exactly 5000.
  EXPECT_EQ(RampIndex(rig.Mix(), start + 5000), 5000);
  size_t stoppedAt = rig.Frames();
  EXPECT_EQ(Stop(rig.sound, {"se02"}), 9);
  rig.Run(300, 33);
  EXPECT_EQ(RampIndex(rig.Mix(), rig.Frames() - 1), 0);
  size_t resume = rig.Frames();
  Play(rig.sound, {"se02", "buf"});
  rig.Run(200, 33);
  // The ramp goes on from the frame where it was stopped, and the 300 ms of silence in between
  // don't count.
  EXPECT_EQ(RampIndex(rig.Mix(), resume), static_cast<long>(stoppedAt - start));
}

// The step is the range divided by the duration in whole numbers: (5000 + 700) / 1000 = 5. The
// climb itself covers only -5000 to -700, which is 4300 units, so it finishes after 860 ms and not
// after the 1000 asked for.
TEST(SndPlay, FadeInToMinus700Over1000MsClimbsFivePerMillisecond) {
  SoundRig rig;
  StandardFiles(rig);
  SoundSettings settings;
  settings.bgmLevel = 10;  // −700
  rig.sound.ApplySoundSettings(settings);
  SoundCommandContext ctx;
  uint32_t start = TimeGetTime();
  // Arguments run channel, file, loop, pan, fade word, milliseconds; the empty string holds the
  // pan position so that the fade lands in the right place.
  EXPECT_EQ(Play(rig.sound, {"bgm02", "dc.wav", "loop", "", "FADE", "1000"}, &ctx), 9);
  EXPECT_EQ(ctx.waitMs, 0u);  // FADE does not wait
  CSoundChannel& c = rig.sound.Channel(1);
  EXPECT_EQ(c.fadeRange, 5700);
  EXPECT_EQ(c.fadeMsPerUnit, 1);
  EXPECT_EQ(c.fadeUnitsPerStep, 5);
  EXPECT_EQ(c.buffer.Volume(), -5000);
  // Volume set at each elapsed millisecond, and the mixed frame count at that moment: the
  // next millisecond of the mix plays at that volume.
  std::vector<int> volume(1300, 1);
  std::vector<size_t> frameAt(1300, 0);
  uint32_t ended = 0;
  for (uint32_t ms = 1; ms <= 1200 && !ended; ++ms) {
    // One-millisecond steps give each elapsed value its own entry; a coarser step would leave gaps
    // at the checked times.
    rig.Run(1, 1);
    uint32_t elapsed = TimeGetTime() - start;
    volume[elapsed] = c.buffer.Volume();
    frameAt[elapsed] = rig.Frames();
    // The channel leaves the task list when its fade is over, which dates the end to the
    // millisecond.
    if (!rig.tasks.Contains(&c)) ended = elapsed;
  }
  // Mixes a little further, since the check for 860 reads ten frames beyond the last recorded
  // frame count.
  rig.Run(5, 1);
  EXPECT_EQ(ended, 860u);
  struct Check {
    uint32_t elapsed;
    int volume;
  } checks[] = {{1, -4995}, {100, -4500}, {500, -2500}, {859, -705}, {860, -700}};
  for (const Check& k : checks) {
    EXPECT_EQ(volume[k.elapsed], k.volume) << k.elapsed;
    // Ten frames in is still inside the millisecond mixed at that volume, which is about 44 frames
    // long.
    EXPECT_NEAR(rig.Left(frameAt[k.elapsed] + 10), Expected(k.volume), 2) << k.elapsed;
  }
  EXPECT_EQ(c.buffer.Volume(), -700);
  EXPECT_TRUE(c.IsPlaying());
}

// FADES makes the script wait for the length given, in both play and stop. While messages are
// skipped the wait stays 0.
TEST(SndPlay, FadesWaitsForTheFadeUnlessSkipping) {
  for (int skipping : {0, 1}) {
    SoundRig rig;
    StandardFiles(rig);
    SoundCommandContext ctx;
    ctx.messageSkipping = skipping;
    Play(rig.sound, {"bgm01", "dc.wav", "", "", "FADES", "750"}, &ctx);
    EXPECT_EQ(ctx.waitMs, skipping ? 0u : 750u);
    Stop(rig.sound, {"bgm01", "FADES", "300"}, &ctx);
    EXPECT_EQ(ctx.waitMs, skipping ? 0u : 300u);
  }
}

// Level 72 means -5040, already under the -5000 floor, so there is nothing to fade and the channel
// stops within the command. Level 20 means -1400 and has 3600 units to go.
TEST(SndStop, AFadeOutEndsAtTheFloorOrAtOnceWhenTheTargetIsBelowIt) {
  struct Case {
    int level;
    bool atOnce;
    uint32_t stopsAfter;
  } cases[] = {{72, true, 0}, {100, true, 0}, {0, false, 1000}, {20, false, 1000}};
  for (const Case& c : cases) {
    SoundRig rig;
    StandardFiles(rig);
    SoundSettings s;
    s.bgmLevel = c.level;
    rig.sound.ApplySoundSettings(s);
    Play(rig.sound, {"bgm01", "dc.wav", "loop"});
    rig.Run(100, 33);
    CSoundChannel& ch = rig.sound.Channel(0);
    uint32_t start = TimeGetTime();
    Stop(rig.sound, {"bgm01", "FADE", "1000"});
    // The record is cleared as soon as the command runs, though the sound may still be fading.
    EXPECT_EQ(rig.sound.records[0].looping, 0);
    EXPECT_STREQ(rig.sound.records[0].fileName, "");
    if (c.atOnce) {
      EXPECT_FALSE(ch.IsPlaying()) << c.level;
      EXPECT_FALSE(rig.tasks.Contains(&ch)) << c.level;
      continue;
    }
    uint32_t stopped = 0;
    for (int i = 0; i < 2000 && !stopped; ++i) {
      rig.Run(1, 1);
      if (!ch.IsPlaying()) stopped = TimeGetTime() - start;
    }
    // R = 5000 − V: V = 0 takes 1 unit per ms of 5, V = −1400 takes 6400 / 1000 → 6 per ms.
    int units = (5000 - (-70 * c.level)) / 1000;
    // Distance to the floor divided by the step, rounded up because a last partial step takes a
    // full millisecond. Level 20: 3600 / 6 = 600 ms; level 0: 5000 / 5 = 1000 ms.
    uint32_t expected = static_cast<uint32_t>((5000 - 70 * c.level + units - 1) / units);
    EXPECT_EQ(stopped, expected) << c.level;
    EXPECT_EQ(ch.buffer.Volume(), -70 * c.level);  // back to the target for the next start
    EXPECT_FALSE(rig.tasks.Contains(&ch));
    EXPECT_STREQ(ch.fileName, "");
  }
}

TEST(LowerMusicDuringVoice, MusicDipsBySevenDecibelsWhileAVoicePlays) {
  for (int lowering : {1, 0}) {
    SoundRig rig;
    StandardFiles(rig);
    SoundSettings s;
    s.lowerMusicDuringVoice = lowering;
    rig.sound.ApplySoundSettings(s);
    Play(rig.sound, {"bgm01", "dc.wav", "loop"});
    rig.Run(200, 33);
    EXPECT_EQ(rig.Left(rig.Frames() - 1), kLevel);
    // The voice file is silent, so the mix still shows the music's level alone.
    Play(rig.sound, {"voice01", "quiet.wav"});
    rig.Run(300, 33);
    EXPECT_EQ(rig.sound.MusicLowered(), lowering == 1);
    EXPECT_NEAR(rig.Left(rig.Frames() - 1), lowering ? Expected(-700) : kLevel, 1);
    EXPECT_EQ(rig.sound.Channel(0).buffer.Volume(), lowering ? -700 : 0);
    // The half-second voice ends (its stream stops a little later); the music comes back.
    rig.Run(2500, 33);
    EXPECT_FALSE(rig.sound.Channel(5).IsPlaying());
    EXPECT_FALSE(rig.sound.MusicLowered());
    EXPECT_EQ(rig.Left(rig.Frames() - 1), kLevel);
  }
}

// The first pass, without a pan, stores its whole mix; the later ones must match it sample for
// sample on both sides.
TEST(SndPlay, ThePanArgumentChangesNothing) {
  std::vector<int16_t> reference;
  for (const char* pan : {"", "LEFT", "RIGHT", "left"}) {
    SoundRig rig;
    StandardFiles(rig);
    Play(rig.sound, {"se01", "ramp.wav", "", pan});
    rig.Run(300, 33);
    if (reference.empty())
      reference = rig.Mix();
    else
      EXPECT_EQ(rig.Mix(), reference) << pan;
  }
}

TEST(SndPlay, VoicesAreRecordedOnThePageAndSilentWhileSkipping) {
  for (int skipping : {1, 0}) {
    SoundRig rig;
    StandardFiles(rig);
    // One 32-byte name per voice channel, so voice02 fills entry 1.
    char voices[3][32] = {};
    SoundCommandContext ctx;
    ctx.messageSkipping = skipping;
    ctx.pageVoices = voices;
    EXPECT_EQ(Play(rig.sound, {"voice02", "Beep.wav"}, &ctx), 9);
    // The name is recorded even when skipping keeps the voice from sounding.
    EXPECT_STREQ(voices[1], "Beep.wav");
    EXPECT_STREQ(voices[0], "");
    rig.Run(200, 33);
    EXPECT_EQ(rig.sound.Channel(6).IsPlaying(), skipping ? 0 : 1);
    EXPECT_EQ(rig.Left(rig.Frames() - 1), skipping ? 0 : 1000);
    // Effects are not voices: nothing is recorded for them.
    Play(rig.sound, {"se01", "Beep.wav"}, &ctx);
    EXPECT_STREQ(voices[0], "");
  }
}

// Result 21 marks a channel name that isn't known, is empty or is absent; 9 is returned for a
// valid channel, even if its file can't be found.
TEST(SoundCommands, UnknownChannelsAreErrorsAndNamesIgnoreCase) {
  SoundRig rig;
  StandardFiles(rig);
  EXPECT_EQ(Play(rig.sound, {"bgm03", "dc.wav"}), 21);
  EXPECT_EQ(Stop(rig.sound, {"voice4"}), 21);
  EXPECT_EQ(Load(rig.sound, {"", "dc.wav"}), 21);
  EXPECT_EQ(Play(rig.sound, {}), 21);
  EXPECT_EQ(Play(rig.sound, {"VOICE03", "Beep.wav"}), 9);
  EXPECT_TRUE(rig.sound.Channel(7).IsPlaying());
  // A file that is not in the archive: nothing plays, no failure for the script.
  EXPECT_EQ(Play(rig.sound, {"se03", "missing.ogg"}), 9);
  EXPECT_FALSE(rig.sound.Channel(4).IsPlaying());
}

// Each record is a 32-byte name followed by two 4-byte integers: looping at offset 32 and loop at
// 36. Channels follow one another, so bgm02 begins at 40 and se01 at 80.
TEST(ChannelRecords, AreFortyLittleEndianBytesPerChannel) {
  SoundRig rig;
  StandardFiles(rig);
  Play(rig.sound, {"bgm01", "ramp.wav", "loop"});
  Play(rig.sound, {"se01", "Beep.wav"});
  Play(rig.sound, {"bgm02", "dc.wav", "loop"});
  Stop(rig.sound, {"bgm02"});
  uint8_t bytes[CGameSound::kRecordsSize];
  // The filler makes a byte that saving skips show up in the comparisons, where zeros would hide
  // it.
  std::memset(bytes, 0xEE, sizeof bytes);
  rig.sound.SaveChannelRecords(bytes);
  uint8_t expected0[40] = {'r', 'a', 'm', 'p', '.', 'w', 'a', 'v'};
  expected0[32] = 1;  // looping
  expected0[36] = 1;  // loop
  EXPECT_EQ(std::memcmp(bytes, expected0, 40), 0);
  uint8_t expected1[40] = {};
  expected1[36] = 1;  // stopped: looping 0, name cleared, loop flag kept
  EXPECT_EQ(std::memcmp(bytes + 40, expected1, 40), 0);
  uint8_t zero[40] = {};
  EXPECT_EQ(std::memcmp(bytes + 80, zero, 40), 0);  // a non-looped effect leaves nothing to restore
  // A name field without its terminator is cut to 31 bytes when read.
  std::memset(bytes + 80, 'a', 32);
  CGameSound other;
  other.LoadChannelRecords(bytes);
  EXPECT_EQ(std::strlen(other.records[2].fileName), 31u);
  EXPECT_STREQ(other.records[0].fileName, "ramp.wav");
  EXPECT_EQ(other.records[0].looping, 1);
}

TEST(ChannelRecords, RestoringPlaysLoopedChannelsAndLoadsTheOthers) {
  SoundRig rig;
  StandardFiles(rig);
  Play(rig.sound, {"se03", "dc.wav", "loop"});  // playing before the load: stopped by it
  rig.Run(100, 33);
  SoundChannelRecord recs[8];
  recs[0].SetFileName("ramp.wav");
  recs[0].looping = 1;
  recs[0].loop = 1;
  recs[2].SetFileName("Beep.wav");  // loaded by SndLoad, not playing
  uint8_t bytes[CGameSound::kRecordsSize];
  // Records left at their defaults describe empty channels, which is why se03 must be silent after
  // the restore.
  for (int i = 0; i < 8; ++i) recs[i].Serialise(bytes + 40 * i);
  rig.sound.LoadChannelRecords(bytes);
  size_t start = rig.Frames();
  // Loading the records and acting on them are separate steps, and the restore relies on the names
  // and flags read just before.
  rig.sound.RestoreChannels();
  rig.Run(300, 33);
  EXPECT_TRUE(rig.sound.Channel(0).IsPlaying());
  EXPECT_EQ(RampIndex(rig.Mix(), start + 100), 100);
  EXPECT_FALSE(rig.sound.Channel(2).IsPlaying());
  EXPECT_FALSE(rig.sound.Channel(4).IsPlaying());
  // PlayLoaded gives 0 when the channel has a sound to start, against -1 for one holding nothing.
  EXPECT_EQ(rig.sound.Channel(2).PlayLoaded(0), 0);  // what was loaded is there
}

// Settings reach a sound that is already playing. A mute wins over the level, the music mute
// leaves effects alone, and level 100 (-7000) still lets through an amplitude of about 6.
TEST(SoundSettings, MutesAndLevelsApplyPerClass) {
  SoundRig rig;
  StandardFiles(rig);
  Play(rig.sound, {"se01", "dc.wav", "loop"});
  rig.Run(100, 33);
  struct Case {
    int seLevel, seMute, bgmMute;
    int expected;
  } cases[] = {{0, 0, 0, kLevel}, {10, 0, 0, Expected(-700)}, {10, 1, 0, 0}, {0, 0, 1, kLevel}, {100, 0, 0, Expected(-7000)}};
  for (const Case& c : cases) {
    SoundSettings s;
    s.seLevel = c.seLevel;
    s.seMute = c.seMute;
    s.bgmMute = c.bgmMute;
    rig.sound.ApplySoundSettings(s);
    rig.Run(50, 33);
    EXPECT_NEAR(rig.Left(rig.Frames() - 1), c.expected, 1) << c.seLevel << " " << c.seMute;
  }
}

TEST(SystemChannels, TheSameMusicIsNotRestartedUnlessAsked) {
  SoundRig rig;
  StandardFiles(rig);
  size_t start = rig.Frames();
  rig.sound.PlaySystemBgm("ramp.wav", 1, 0, 0, 0);
  rig.Run(300, 33);
  size_t again = rig.Frames();
  // Names are compared without regard to case, so this counts as the same music; the third
  // argument, 1 in the later call, forces a restart.
  rig.sound.PlaySystemBgm("RAMP.WAV", 1, 0, 0, 0);
  rig.Run(100, 33);
  EXPECT_EQ(RampIndex(rig.Mix(), again + 5), static_cast<long>(again + 5 - start));
  size_t restart = rig.Frames();
  rig.sound.PlaySystemBgm("ramp.wav", 1, 1, 0, 0);
  rig.Run(100, 33);
  EXPECT_EQ(RampIndex(rig.Mix(), restart + 5), 5);
  EXPECT_STREQ(rig.sound.CurrentSystemBgm(), "ramp.wav");
  rig.sound.StopSystemBgm(0, 0);
  EXPECT_FALSE(rig.sound.systemBgm.IsPlaying());
  EXPECT_STREQ(rig.sound.CurrentSystemBgm(), "");
  // An effect that is still playing is not started again.
  rig.sound.PlaySystemSe("Beep.wav");
  rig.Run(100, 33);
  uint32_t play1 = 0, play2 = 0;
  rig.sound.systemSe.buffer.DeviceBuffer()->GetCurrentPosition(&play1, nullptr);
  // Nothing is mixed between the two position reads, so they differ only if the effect was started
  // again. The nonzero check rules out both being at the beginning.
  rig.sound.PlaySystemSe("beep.wav");
  rig.sound.systemSe.buffer.DeviceBuffer()->GetCurrentPosition(&play2, nullptr);
  EXPECT_EQ(play1, play2);
  EXPECT_NE(play1, 0u);
}

TEST(SoundChannel, WithoutADeviceOrAFileNothingPlays) {
  SoundRig rig;
  StandardFiles(rig);
  CSoundManager noDevice;  // never initialised
  CSoundChannel c;
  c.Bind(&noDevice, &rig.tasks, &rig.receivers);
  c.SetArchive(&rig.bgm);
  EXPECT_EQ(c.LoadPlay(2, "dc.wav", 1), -2);
  EXPECT_EQ(c.PlayLoaded(0), -1);
  // A fade-in whose start fails gives the volume back and does not run.
  CSoundChannel& bgm = rig.sound.Channel(0);
  bgm.configuredVolume = -300;
  // A fade-in starts from the -5000 floor; when the file can't be opened, the configured -300 has
  // to be back or the channel would stay nearly inaudible.
  EXPECT_EQ(bgm.FadeIn(2, "missing.wav", 1, 1000), -2);
  EXPECT_EQ(bgm.buffer.Volume(), -300);
  EXPECT_FALSE(rig.tasks.Contains(&bgm));
}

TEST(SystemChannels, MusicFadesInAndOutOnRequest) {
  SoundRig rig;
  StandardFiles(rig);
  rig.sound.ApplySoundSettings(SoundSettings{});
  rig.sound.PlaySystemBgm("dc.wav", 1, 0, 1, 400);
  EXPECT_TRUE(rig.tasks.Contains(&rig.sound.systemBgm));
  rig.Run(200, 1);
  // 5000 / 400 = 12 units per ms; the last mixed millisecond plays at elapsed 199.
  EXPECT_NEAR(rig.Left(rig.Frames() - 1), Expected(-5000 + 12 * 199), 2);
  // At 12 units per ms the 5000 units take 417 ms, so 500 ms in total is past the end of the fade.
  rig.Run(300, 1);
  EXPECT_FALSE(rig.tasks.Contains(&rig.sound.systemBgm));
  EXPECT_EQ(rig.Left(rig.Frames() - 1), kLevel);
  uint32_t start = TimeGetTime();
  rig.sound.StopSystemBgm(1, 500);
  uint32_t stopped = 0;
  for (int i = 0; i < 1000 && !stopped; ++i) {
    rig.Run(1, 1);
    if (!rig.sound.systemBgm.IsPlaying()) stopped = TimeGetTime() - start;
  }
  EXPECT_EQ(stopped, 500u);  // 10 units per ms down to −5000
}

// Only kind 2 adds to the manager's register. Unregister returns 1 when it removed the buffer and
// 0 when it was no longer there.
TEST(SoundManager, OnlyStreamedBuffersAreRegistered) {
  SoundRig rig;
  Bytes wav = Wav(Constant(4410, 2, 100), 2, 44100);
  CSoundBuffer a, b, c;
  EXPECT_EQ(rig.manager.CreateBuffer(a, wav.data(), wav.size(), 0), 0);
  EXPECT_EQ(a.Kind(), 0);
  EXPECT_EQ(rig.manager.CreateBuffer(b, wav.data(), wav.size(), 1), 0);
  EXPECT_EQ(b.Kind(), 1);
  EXPECT_EQ(rig.manager.RegisteredCount(), 0u);
  EXPECT_EQ(rig.manager.CreateBuffer(c, wav.data(), wav.size(), 2), 0);
  EXPECT_EQ(rig.manager.RegisteredCount(), 1u);
  EXPECT_EQ(rig.manager.Unregister(&c), 1);
  EXPECT_EQ(rig.manager.Unregister(&c), 0);
  EXPECT_EQ(rig.manager.WndProc(nullptr, WM_ACTIVATEAPP, 1, 0), 0);
}
