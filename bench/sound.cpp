// Sound cost: decoding, resampling and mixing while eight streamed channels play, per second of
// sound: once all at 44100 Hz stereo (one Ogg Vorbis, one MP3, six PCM WAV), once in a mixture of
// codings and rates (Ogg Vorbis, MP3, IMA ADPCM and PCM at 22050, 44100 and 48000 Hz); the cost
// of the resampler alone per second of sound; and the start latency of LoadPlay for a
// three-minute Ogg Vorbis track read from an archive.
//
//   bench_sound --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// "core_percent" is the share of one core that one second of sound costs.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "audio/pcm_adapter.h"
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

std::vector<int16_t> Music(uint32_t frames, uint32_t rate = 44100, int channels = 2) {
  // Two tones and a little noise, so that the encoders have real work.
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
  uint32_t seed = 1;
  for (uint32_t i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    double noise = static_cast<int32_t>(seed >> 16 & 0x7FF) - 1024;
    double l = 7000 * std::sin(2 * M_PI * 220.0 * i / rate) + 3000 * std::sin(2 * M_PI * 1337.0 * i / rate);
    double r = 7000 * std::sin(2 * M_PI * 330.0 * i / rate) + 3000 * std::sin(2 * M_PI * 901.0 * i / rate);
    pcm[static_cast<size_t>(channels) * i] = static_cast<int16_t>(l + noise);
    if (channels == 2) pcm[2 * i + 1] = static_cast<int16_t>(r + noise);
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
  std::vector<std::string> names;  // what each channel plays
  bool haveMp3 = false;
};

// Plays the scene's eight files looped and measures one second of sound per iteration.
void RunEightChannels(benchmark::State& state, Scene& s) {
  s.pump = std::make_unique<CVirtualSoundPump>(*s.manager.Device(), TimeGetTime());
  for (int i = 0; i < 8; ++i) {
    s.channels[i].Bind(&s.manager, &s.tasks, &s.receivers);
    s.channels[i].SetArchive(&s.archive);
    if (s.channels[i].LoadPlay(2, s.names[i].c_str(), 1) != 0) state.SkipWithError(s.names[i].c_str());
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
}

void OpenScene(Scene& s, const std::string& name, const std::vector<std::pair<std::string, Bytes>>& files) {
  MakeArchive(TempDir() + "/" + name, files);
  s.archive.SetKey("");
  s.archive.Open((TempDir() + "/" + name).c_str());
  s.manager.Init(nullptr);
}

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
    OpenScene(*scene, "eight.arc", files);
    for (int i = 0; i < 8; ++i)
      scene->names.push_back(i == 0 ? "music.ogg" : (i == 1 && scene->haveMp3) ? "music.mp3" : "pcm.wav");
  }
  RunEightChannels(state, *scene);
  UseRealClock();
}
BENCHMARK(BM_EightChannelsPerSecondOfSound)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EightMixedChannelsPerSecondOfSound(benchmark::State& state) {
  UseVirtualClock(0);
  static Scene* scene = nullptr;
  if (!scene) {
    scene = new Scene;
    std::vector<int16_t> music = Music(44100 * 20), music48 = Music(48000 * 20, 48000),
                         music22 = Music(22050 * 20, 22050), voice22 = Music(22050 * 20, 22050, 1);
    Bytes mp3 = soundtest::Mp3(music, 2, 44100), mp3at22 = soundtest::Mp3(music22, 2, 22050);
    scene->haveMp3 = !mp3.empty();
    std::vector<std::pair<std::string, Bytes>> files = {
        {"music.ogg", Ogg(music)},
        {"music48.ogg", soundtest::Ogg(music48, 2, 48000)},
        {"voice22.ogg", soundtest::Ogg(voice22, 1, 22050)},
        {"adpcm22.wav", soundtest::ImaAdpcmWav(voice22, 1, 22050)},
        {"pcm48.wav", soundtest::Wav(music48, 2, 48000)},
        {"pcm22.wav", soundtest::Wav(voice22, 1, 22050)},
    };
    if (scene->haveMp3) {
      files.push_back({"music.mp3", mp3});
      files.push_back({"music22.mp3", mp3at22});
    }
    OpenScene(*scene, "mixed.arc", files);
    scene->names = {"music.ogg", "music48.ogg", "voice22.ogg", "adpcm22.wav", "pcm48.wav", "pcm22.wav",
                    scene->haveMp3 ? "music.mp3" : "music.ogg", scene->haveMp3 ? "music22.mp3" : "pcm48.wav"};
  }
  RunEightChannels(state, *scene);
  UseRealClock();
}
BENCHMARK(BM_EightMixedChannelsPerSecondOfSound)->Unit(benchmark::kMillisecond)->UseRealTime();

// The resampler alone: one second of sound at the source rate (argument 0) with 1 or 2 channels
// (argument 1) turned into 44100 Hz, in refill-sized reads.
void BM_ResampleOneSecond(benchmark::State& state) {
  const uint32_t rate = static_cast<uint32_t>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  std::vector<int16_t> music = Music(rate * 4, rate, channels);
  const SoundFormat format = SoundFormat::Pcm(static_cast<uint16_t>(channels), rate, 16);
  size_t pos = 0;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(music.data());
  const size_t total = music.size() * 2;
  CPcmAdapter adapter;
  adapter.Open(format, WaveLayout(channels, 0), [&](uint8_t* dest, size_t n, int, size_t* produced) {
    // Looped, so that the source never runs out.
    for (size_t done = 0; done < n;) {
      size_t take = std::min(n - done, total - pos);
      std::memcpy(dest + done, bytes + pos, take);
      done += take;
      pos = (pos + take) % total;
    }
    *produced = n;
    return 1;
  });
  std::vector<uint8_t> out(adapter.Format().avgBytesPerSec / 2);
  for (auto _ : state) {
    size_t produced = 0;
    adapter.Read(out.data(), out.size(), 1, &produced);
    adapter.Read(out.data(), out.size(), 1, &produced);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ResampleOneSecond)->Args({22050, 1})->Args({22050, 2})->Args({48000, 2})->Args({32000, 2})
    ->Unit(benchmark::kMicrosecond);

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
