// The sound device stand-in, its mixer, the one-shot timers and the offline pump.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/clock.h"
#include "platform/headless/wav_writer.h"
#include "platform/sound_device.h"
#include "platform/timer.h"
#include "sound_fixtures.h"

namespace {

// The buffer holds exactly pcm, two bytes a sample, and is locked whole from offset 0. Such a
// region does not wrap, so all of it lies behind p1 and nothing is copied to p2.
CSecondarySoundBuffer* Filled(CSoundDeviceStandIn& dev, const SoundFormat& f, const std::vector<int16_t>& pcm) {
  uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
  CSecondarySoundBuffer* b = dev.CreateSoundBuffer(f, bytes, kDsbCtrlVolume);
  void *p1, *p2;
  uint32_t n1, n2;
  EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, kDsbLockEntireBuffer), kDsOk);
  std::memcpy(p1, pcm.data(), n1);
  b->Unlock(p1, n1, p2, n2);
  return b;
}

// The output is interleaved stereo, so frame f has its left sample at 2 * f and its right one at 2
// * f + 1. Mixing moves the playing buffers on, so a second call continues where the first ended.
std::vector<int16_t> MixFrames(CSoundDeviceStandIn& dev, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  dev.Mix(out.data(), frames);
  return out;
}

}  // namespace

TEST(SoundDevice, LockSplitsAWrappingRegionInTwo) {
  CSoundDeviceStandIn dev;
  auto* b = dev.CreateSoundBuffer(SoundFormat::Pcm(2, 44100, 16), 1000, 0);
  ASSERT_NE(b, nullptr);
  // With 1000 bytes, 400 from offset 800 give 200 up to the end and 200 from the start. An offset
  // equal to the size is refused, and so is a length above it; the entire-buffer flag overrides
  // the byte count of 0.
  struct Case {
    uint32_t offset, bytes, flags, first, second;
    int rc;
  } cases[] = {
      {0, 400, 0, 400, 0, kDsOk},        {800, 400, 0, 200, 200, kDsOk}, {0, 0, kDsbLockEntireBuffer, 1000, 0, kDsOk},
      {999, 1000, 0, 1, 999, kDsOk},     {1000, 4, 0, 0, 0, kDsErrInvalidParam},
      {0, 1001, 0, 0, 0, kDsErrInvalidParam},
  };
  for (const Case& c : cases) {
    void *p1 = nullptr, *p2 = nullptr;
    // 99 matches no expected size, so a Lock that leaves a size unset, even one that should be 0,
    // fails the checks below.
    uint32_t n1 = 99, n2 = 99;
    EXPECT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, c.flags), c.rc) << c.offset << "+" << c.bytes;
    if (c.rc != kDsOk) continue;
    EXPECT_EQ(n1, c.first);
    EXPECT_EQ(n2, c.second);
    EXPECT_EQ(p2 != nullptr, c.second != 0);
    b->Unlock(p1, n1, p2, n2);
  }
}

TEST(SoundDevice, WritesThroughALockWhilePlayingReachTheMix) {
  CSoundDeviceStandIn dev;
  auto* b = Filled(dev, SoundFormat::Pcm(2, 44100, 16), soundtest::Constant(100, 2, 1000));
  b->Play(kDsbPlayLooping);
  void *p1, *p2;
  uint32_t n1, n2;
  // Frames 90..9 (wrapping) become 2000 while the buffer plays.
  ASSERT_EQ(b->Lock(360, 80, &p1, &n1, &p2, &n2, 0), kDsOk);
  // The buffer is 100 frames of 4 bytes: byte 360 is frame 90, and 80 bytes are 20 frames, half of
  // them before the end and half from frame 0.
  ASSERT_EQ(n1, 40u);
  ASSERT_EQ(n2, 40u);
  for (uint32_t i = 0; i < n1 / 2; ++i) static_cast<int16_t*>(p1)[i] = 2000;
  for (uint32_t i = 0; i < n2 / 2; ++i) static_cast<int16_t*>(p2)[i] = 2000;
  b->Unlock(p1, n1, p2, n2);
  // Nothing has been mixed since Play, so output frame f is buffer frame f for this one round.
  auto mix = MixFrames(dev, 100);
  for (size_t f = 0; f < 100; ++f) EXPECT_EQ(mix[2 * f], (f >= 90 || f < 10) ? 2000 : 1000) << f;
}

TEST(SoundDevice, VolumeScalesByTenToTheVolumeOverTwoThousand) {
  // Volumes are hundredths of a decibel: -600 gives 20000 × 10^(-0.3), about 10024. At -10000 the
  // formula leaves 0.2, which must come out as silence.
  struct Case {
    int32_t volume;
    int expected;
  } cases[] = {{0, 20000}, {-600, 10024}, {-2000, 2000}, {-700, 8934}, {-10000, 0}};
  for (const Case& c : cases) {
    CSoundDeviceStandIn dev;
    auto* b = Filled(dev, SoundFormat::Pcm(2, 44100, 16), soundtest::Constant(64, 2, 20000));
    ASSERT_EQ(b->SetVolume(c.volume), kDsOk);
    b->Play(0);
    auto mix = MixFrames(dev, 8);
    double exact = 20000 * std::pow(10.0, c.volume / 2000.0);
    EXPECT_NEAR(mix[0], c.expected, 1) << c.volume;
    if (c.volume > -10000) {
      EXPECT_NEAR(mix[0], exact, 1.5) << c.volume;
    }
  }
  CSoundDeviceStandIn dev;
  auto* b = dev.CreateSoundBuffer(SoundFormat::Pcm(2, 44100, 16), 400, 0);
  // The loop above accepts 0 and -10000, the two ends of the range; one step beyond either end is
  // an error.
  EXPECT_EQ(b->SetVolume(1), kDsErrInvalidParam);
  EXPECT_EQ(b->SetVolume(-10001), kDsErrInvalidParam);
}

TEST(SoundDevice, MixSumsWithSaturation) {
  CSoundDeviceStandIn dev;
  Filled(dev, SoundFormat::Pcm(2, 44100, 16), soundtest::Constant(64, 2, 30000))->Play(0);
  Filled(dev, SoundFormat::Pcm(2, 44100, 16), soundtest::Constant(64, 2, 30000))->Play(0);
  // The third sound shows where the clamp belongs: 30000 + 30000 - 3000 is 57000 and clamps to
  // 32767, while clamping after each addition would give 32767 - 3000 = 29767.
  Filled(dev, SoundFormat::Pcm(2, 44100, 16), soundtest::Constant(64, 2, -3000))->Play(0);
  auto mix = MixFrames(dev, 4);
  EXPECT_EQ(mix[0], 32767);
  CSoundDeviceStandIn dev2;
  Filled(dev2, SoundFormat::Pcm(2, 44100, 16), soundtest::Constant(64, 2, -30000))->Play(0);
  Filled(dev2, SoundFormat::Pcm(2, 44100, 16), soundtest::Constant(64, 2, -30000))->Play(0);
  EXPECT_EQ(MixFrames(dev2, 4)[1], -32768);
}

TEST(SoundDevice, OtherFormatsAreResampledToTheDeviceRate) {
  // 22050 Hz mono: each source frame covers two output frames, the odd ones interpolated; the
  // single channel goes to both sides.
  CSoundDeviceStandIn dev;
  std::vector<int16_t> src = {0, 1000, 2000, 3000};
  auto* b = Filled(dev, SoundFormat::Pcm(1, 22050, 16), src);
  b->Play(0);
  auto mix = MixFrames(dev, 10);
  // Four source frames make eight output frames. Output frame 7 has no later source frame to
  // interpolate towards and holds 3000; after it the buffer has ended and adds nothing.
  int expected[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(mix[2 * i], expected[i]) << i;
    EXPECT_EQ(mix[2 * i + 1], expected[i]) << i;
  }
  uint32_t status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status & kDsbStatusPlaying, 0u);  // a non-looping buffer stops at its end
  // 8-bit unsigned stereo at 11025 Hz: four output frames per source frame.
  CSoundDeviceStandIn dev8;
  SoundFormat f8 = SoundFormat::Pcm(2, 11025, 8);
  auto* b8 = dev8.CreateSoundBuffer(f8, 4, 0);
  void *p1, *p2;
  uint32_t n1, n2;
  b8->Lock(0, 4, &p1, &n1, &p2, &n2, 0);
  // Unsigned 8-bit sound is centred on 128, so the first frame is +64 on the left and -64 on the
  // right and the second is silence. A quarter of the way from 64 to 0 is 48.
  uint8_t bytes[4] = {128 + 64, 128 - 64, 128, 128};
  std::memcpy(p1, bytes, 4);
  b8->Unlock(p1, n1, p2, n2);
  b8->Play(0);
  auto m8 = MixFrames(dev8, 4);
  EXPECT_EQ(m8[0], 64 << 8);
  EXPECT_EQ(m8[1], -(64 << 8));
  EXPECT_EQ(m8[2], 48 << 8);  // a quarter of the way to the next frame
}

TEST(SoundDevice, StopKeepsThePositionAndCursorsMove) {
  CSoundDeviceStandIn dev;
  auto* b = Filled(dev, SoundFormat::Pcm(2, 44100, 16), soundtest::Ramp(44100));
  b->Play(kDsbPlayLooping);
  MixFrames(dev, 1000);
  uint32_t play = 0, write = 0;
  b->GetCurrentPosition(&play, &write);
  // Positions are in bytes: 1000 frames of 4 bytes.
  EXPECT_EQ(play, 4000u);
  EXPECT_EQ(write, 4000u + 441u * 4u);  // 10 ms ahead while playing
  b->Stop();
  // Mixing while the buffer is stopped must not move its position; otherwise the ramp would not
  // resume at frame 1000 below.
  MixFrames(dev, 500);
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 4000u);
  EXPECT_EQ(write, 4000u);
  b->Play(kDsbPlayLooping);
  auto mix = MixFrames(dev, 1);
  EXPECT_EQ(soundtest::RampIndex(mix, 0), 1000);
}

TEST(SoundDevice, ALostBufferRefusesWorkAndComesBackCleared) {
  CSoundDeviceStandIn dev;
  auto* b = Filled(dev, SoundFormat::Pcm(2, 44100, 16), soundtest::Constant(100, 2, 5000));
  b->Play(kDsbPlayLooping);
  // The argument is the number of Restore calls that still fail, so the third one succeeds.
  b->ForceLost(2);
  uint32_t status = 0;
  b->GetStatus(&status);
  // Compared whole, not masked: losing the buffer also clears its playing and looping bits.
  EXPECT_EQ(status, kDsbStatusBufferLost);
  void *p1, *p2;
  uint32_t n1, n2;
  EXPECT_EQ(b->Lock(0, 4, &p1, &n1, &p2, &n2, 0), kDsErrBufferLost);
  EXPECT_EQ(b->Play(0), kDsErrBufferLost);
  EXPECT_EQ(b->Restore(), kDsErrBufferLost);
  EXPECT_EQ(b->Restore(), kDsErrBufferLost);
  EXPECT_EQ(b->Restore(), kDsOk);
  EXPECT_EQ(b->Play(kDsbPlayLooping), kDsOk);
  auto mix = MixFrames(dev, 50);
  for (int16_t s : mix) ASSERT_EQ(s, 0);  // the old contents are gone
}

TEST(SoundDevice, OnlyTheFixedPrimaryFormatIsAccepted) {
  CSoundDeviceStandIn dev;
  EXPECT_EQ(dev.SetPrimaryFormat(SoundFormat::Pcm(2, 44100, 16)), kDsOk);
  EXPECT_NE(dev.SetPrimaryFormat(SoundFormat::Pcm(2, 48000, 16)), kDsOk);
  EXPECT_NE(dev.SetPrimaryFormat(SoundFormat::Pcm(1, 44100, 16)), kDsOk);
  int rc = 0;
  // 1200 bytes are 100 whole frames of six 16-bit channels, so the size gives no reason to refuse;
  // the channel count does.
  SoundFormat bad = SoundFormat::Pcm(6, 44100, 16);
  EXPECT_EQ(dev.CreateSoundBuffer(bad, 1200, 0, &rc), nullptr);
  EXPECT_EQ(rc, kDsErrInvalidParam);
}

// ---------------------------------------------------------------------------------------------
namespace {
struct Fired {
  std::vector<std::pair<int, uint32_t>> log;  // (tag, virtual time)
  int rearm = 0;
};
// The timer context carries only a tag, so Record finds its log here. A test sets this before
// firing timers and clears it before its local Fired goes away.
Fired* g_fired = nullptr;
// The context is a small integer cast to a pointer and must not be dereferenced. Only tag 1 arms
// itself again, from inside its own callback: rearm = 2 gives three firings in all.
void Record(uint32_t, void* ctx) {
  int tag = static_cast<int>(reinterpret_cast<intptr_t>(ctx));
  g_fired->log.push_back({tag, TimeGetTime()});
  if (tag == 1 && g_fired->rearm-- > 0) TimerSetEvent(500, Record, ctx);
}
}  // namespace

TEST(Timers, VirtualTimersFireInDueOrderAndReArmFromTheirDueTime) {
  UseVirtualClock(100);
  Fired fired;
  g_fired = &fired;
  fired.rearm = 2;
  TimerSetEvent(500, Record, reinterpret_cast<void*>(1));  // 600, 1100, 1600
  TimerSetEvent(700, Record, reinterpret_cast<void*>(2));  // 800
  // Due at 750, between the other two, so a timer that survived its kill would add a third entry
  // to the log. Killing the same id again reports false.
  uint32_t killed = TimerSetEvent(650, Record, reinterpret_cast<void*>(3));
  EXPECT_TRUE(TimerKillEvent(killed));
  EXPECT_FALSE(TimerKillEvent(killed));
  uint32_t due = 0;
  ASSERT_TRUE(NextVirtualTimerDue(&due));
  EXPECT_EQ(due, 600u);
  // Nothing fires by itself; firing at 1000 runs 600 and 800, and the re-armed timer counts
  // from its due time 600, not from 1000.
  AdvanceVirtualClock(900);
  EXPECT_TRUE(fired.log.empty());
  FireVirtualTimers(TimeGetTime());
  ASSERT_EQ(fired.log.size(), 2u);
  EXPECT_EQ(fired.log[0].first, 1);
  EXPECT_EQ(fired.log[1].first, 2);
  ASSERT_TRUE(NextVirtualTimerDue(&due));
  EXPECT_EQ(due, 1100u);
  // The clock goes from 1000 to 2000. One call must run both 1100 and 1600, although the second is
  // armed only while the first runs; then rearm is used up and nothing is pending.
  AdvanceVirtualClock(1000);
  FireVirtualTimers(TimeGetTime());
  ASSERT_EQ(fired.log.size(), 4u);
  EXPECT_EQ(fired.log[2].first, 1);
  EXPECT_EQ(fired.log[3].first, 1);
  EXPECT_FALSE(NextVirtualTimerDue(&due));
  g_fired = nullptr;
  UseRealClock();
}

namespace {
// Shared between the test and the timer's thread; the mutex guards done and thread.
struct RealFire {
  pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t c = PTHREAD_COND_INITIALIZER;
  bool done = false;
  pthread_t thread;
};
// The thread is stored before done is set, both under the mutex, so a waiter that sees done also
// sees a valid thread.
void OnReal(uint32_t, void* ctx) {
  auto* r = static_cast<RealFire*>(ctx);
  pthread_mutex_lock(&r->m);
  r->thread = pthread_self();
  r->done = true;
  pthread_cond_signal(&r->c);
  pthread_mutex_unlock(&r->m);
}
}  // namespace

TEST(Timers, RealTimersRunOnTheWorkerThread) {
  UseRealClock();
  RealFire r;
  ASSERT_NE(TimerSetEvent(1, OnReal, &r), 0u);
  // The flag is tested under the mutex before waiting, so a timer that has already fired is not
  // missed, and the loop absorbs spurious wakeups.
  pthread_mutex_lock(&r.m);
  while (!r.done) pthread_cond_wait(&r.c, &r.m);
  pthread_mutex_unlock(&r.m);
  EXPECT_FALSE(pthread_equal(r.thread, pthread_self()));
  // A killed timer never runs.
  RealFire never;
  // A minute is long enough for the kill to come well before the timer is due.
  uint32_t id = TimerSetEvent(60000, OnReal, &never);
  EXPECT_TRUE(TimerKillEvent(id));
  TimerWaitForContext(&never);
  EXPECT_FALSE(never.done);
}

TEST(VirtualSoundPump, MixesFortyFourPointOneFramesPerMillisecondAndWritesWav) {
  UseVirtualClock(0);
  CSoundDeviceStandIn dev;
  Filled(dev, SoundFormat::Pcm(2, 44100, 16), soundtest::Constant(44100, 2, 1234))->Play(kDsbPlayLooping);
  CVirtualSoundPump pump(dev, 0);
  pump.SetCapture(true);
  pump.InstallClockListener();
  std::string path = soundtest::TempDir() + "/mix.wav";
  ASSERT_TRUE(pump.WriteWav(path));
  // Each Sleep advances the virtual clock and, through the listener, the pump. 33 ms are 1455.3
  // frames, so the fraction has to carry over: dropping it each time would end at 44091 frames
  // instead of 44100.
  for (int i = 0; i < 30; ++i) Sleep(33);  // 990 ms in frames of 33 ms
  Sleep(10);
  EXPECT_EQ(pump.FramesMixed(), 44100u);
  // The file is closed before it is read back, so that its samples and header sizes are complete.
  ASSERT_TRUE(pump.CloseWav());
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 44u + 44100u * 4u);
  EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
  // Bytes 40 to 43 hold the data chunk's size, low byte first; the samples start at byte 44.
  EXPECT_EQ(bytes[40] | bytes[41] << 8 | bytes[42] << 16 | bytes[43] << 24, 44100 * 4);
  EXPECT_EQ(static_cast<int16_t>(bytes[44] | bytes[45] << 8), 1234);
  UseRealClock();
}

TEST(Timers, VirtualTimersOrderAcrossTheClockWrap) {
  UseVirtualClock(0xFFFFFF00u);
  Fired fired;
  g_fired = &fired;
  // 0xFFFFFF00 + 700 wraps to 0x1BC, which is the smaller number but the later time. Comparing due
  // times as plain unsigned values would put this timer first.
  TimerSetEvent(700, Record, reinterpret_cast<void*>(2));  // due 0x1BC, after the wrap
  TimerSetEvent(100, Record, reinterpret_cast<void*>(3));  // due 0xFFFFFF64, before it
  uint32_t due = 0;
  ASSERT_TRUE(NextVirtualTimerDue(&due));
  EXPECT_EQ(due, 0xFFFFFF64u);
  AdvanceVirtualClock(300);  // now 0x2C
  FireVirtualTimers(TimeGetTime());
  ASSERT_EQ(fired.log.size(), 1u);
  EXPECT_EQ(fired.log[0].first, 3);
  ASSERT_TRUE(NextVirtualTimerDue(&due));
  EXPECT_EQ(due, 0x1BCu);
  // 0x2C + 400 is exactly 0x1BC: a timer fires when the clock reaches its due time, not only once
  // it has passed.
  AdvanceVirtualClock(400);
  FireVirtualTimers(TimeGetTime());
  ASSERT_EQ(fired.log.size(), 2u);
  g_fired = nullptr;
  // The clock choice outlives the test, so the real clock is put back for whatever runs next.
  UseRealClock();
}
