// Sound cost: decoding and mixing while eight streamed channels play (one Ogg Vorbis, one MP3,
// six PCM WAV, all 44100 Hz stereo), per second of sound; and the start latency of LoadPlay for
// a three-minute Ogg Vorbis track read from an archive.
//
//   bench_sound --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// "core_percent" is the share of one core that one second of sound costs.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "audio/sound_channel.h"
#include "audio/sound_manager.h"
#include "platform/clock.h"
#include "platform/headless/wav_writer.h"
#include "platform/sound_device.h"
#include "resources/archive.h"
#include "resources/archive_writer.h"
#include "sound_fixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<int16_t> Music(uint32_t frames) {
  // Two tones and a little noise, so that the encoders have real work.
  std::vector<int16_t> pcm(frames * 2);
  uint32_t seed = 1;
  for (uint32_t i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    double noise = static_cast<int32_t>(seed >> 16 & 0x7FF) - 1024;
    double l = 7000 * std::sin(2 * M_PI * 220.0 * i / 44100) + 3000 * std::sin(2 * M_PI * 1337.0 * i / 44100);
    double r = 7000 * std::sin(2 * M_PI * 330.0 * i / 44100) + 3000 * std::sin(2 * M_PI * 901.0 * i / 44100);
    pcm[2 * i] = static_cast<int16_t>(l + noise);
    pcm[2 * i + 1] = static_cast<int16_t>(r + noise);
  }
  return pcm;
}

// The sound files the benchmark plays, in the same forms the sound tests use.
Bytes Wav(const std::vector<int16_t>& pcm) { return soundtest::Wav(pcm, 2, 44100); }
Bytes Ogg(const std::vector<int16_t>& pcm) { return soundtest::Ogg(pcm, 2, 44100); }
// An MP3 from the lame command, or nothing when it is not installed.
Bytes Mp3(const std::vector<int16_t>& pcm) { return soundtest::Mp3(pcm, 2, 44100); }
using soundtest::TempDir;

bool MakeArchive(const std::string& path, const std::vector<std::pair<std::string, Bytes>>& files) {
  std::vector<std::string> names;
  for (auto& f : files) names.push_back(f.first);
  std::string error;
  return WriteArchiveFile(
      path, names,
      [&](size_t i, std::vector<uint8_t>& data, std::string&) {
        data = files[i].second;
        return true;
      },
      ArchiveWriteOptions{}, error);
}

struct Scene {
  CSoundManager manager;
  CTaskManager tasks;
  CMsgReceiverList receivers;
  CArchive archive;
  CSoundChannel channels[8];
  std::unique_ptr<CVirtualSoundPump> pump;
  bool haveMp3 = false;
};

void BM_EightChannelsPerSecondOfSound(benchmark::State& state) {
  UseVirtualClock(0);
  static Scene* scene = nullptr;
  if (!scene) {
    scene = new Scene;
    std::vector<int16_t> music = Music(44100 * 20);
    Bytes mp3 = Mp3(music);
    scene->haveMp3 = !mp3.empty();
    std::vector<std::pair<std::string, Bytes>> files = {{"music.ogg", Ogg(music)}, {"pcm.wav", Wav(music)}};
    if (scene->haveMp3) files.push_back({"music.mp3", mp3});
    MakeArchive(TempDir() + "/eight.arc", files);
    scene->archive.SetKey("");
    scene->archive.Open((TempDir() + "/eight.arc").c_str());
    scene->manager.Init(nullptr);
  }
  Scene& s = *scene;
  s.pump = std::make_unique<CVirtualSoundPump>(*s.manager.Device(), TimeGetTime());
  for (int i = 0; i < 8; ++i) {
    s.channels[i].Bind(&s.manager, &s.tasks, &s.receivers);
    s.channels[i].SetArchive(&s.archive);
    const char* file = i == 0 ? "music.ogg" : (i == 1 && s.haveMp3) ? "music.mp3" : "pcm.wav";
    s.channels[i].LoadPlay(2, file, 1);
    s.channels[i].buffer.SetVolume(-1200);
  }
  timespec t0{}, t1{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
  for (auto _ : state) {
    // One second of sound in SDL-sized pulls (1024 frames ≈ 23 ms), refills included.
    for (int ms = 0; ms < 1000; ms += 23) {
      Sleep(23);
      s.pump->AdvanceTo(TimeGetTime());
    }
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
  double cpu = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
  double soundSeconds = 0.989 * static_cast<double>(state.iterations());
  state.counters["core_percent"] = 100.0 * cpu / soundSeconds;
  state.counters["mp3"] = s.haveMp3 ? 1 : 0;
  for (auto& c : s.channels) c.StopAndRelease();
  s.pump.reset();
  UseRealClock();
}
BENCHMARK(BM_EightChannelsPerSecondOfSound)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadPlayThreeMinuteOgg(benchmark::State& state) {
  static CArchive* archive = nullptr;
  static CSoundManager* manager = nullptr;
  if (!archive) {
    std::vector<int16_t> music = Music(44100 * 180);
    MakeArchive(TempDir() + "/long.arc", {{"long.ogg", Ogg(music)}});
    archive = new CArchive;
    archive->SetKey("");
    archive->Open((TempDir() + "/long.arc").c_str());
    manager = new CSoundManager;
    manager->Init(nullptr);
  }
  UseVirtualClock(0);
  CTaskManager tasks;
  CMsgReceiverList receivers;
  CSoundChannel channel;
  channel.Bind(manager, &tasks, &receivers);
  channel.SetArchive(archive);
  for (auto _ : state) {
    if (channel.LoadPlay(2, "long.ogg", 1) != 0) state.SkipWithError("LoadPlay failed");
  }
  channel.StopAndRelease();
  UseRealClock();
}
BENCHMARK(BM_LoadPlayThreeMinuteOgg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
