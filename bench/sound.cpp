// Sound cost: decoding and mixing while eight streamed channels play (one Ogg Vorbis, one MP3,
// six PCM WAV, all 44100 Hz stereo), per second of sound; and the start latency of LoadPlay for
// a three-minute Ogg Vorbis track read from an archive.
//
//   bench_sound --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// "core_percent" is the share of one core that one second of sound costs.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/msg_receiver.h"
#include "app/task.h"
#include "audio/sound_channel.h"
#include "audio/sound_manager.h"
#include "platform/clock.h"
#include "platform/headless/wav_writer.h"
#include "platform/sound_device.h"
#include "resources/archive.h"
#include "resources/archive_writer.h"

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

Bytes Wav(const std::vector<int16_t>& pcm) {
  Bytes b;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put(36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(2, 2), put(44100, 4), put(176400, 4), put(4, 2), put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(pcm.data());
  b.insert(b.end(), p, p + data);
  return b;
}

Bytes Ogg(const std::vector<int16_t>& pcm) {
  Bytes out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, 2, 44100, 0.4f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 7);
  ogg_packet h1, h2, h3;
  vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
  ogg_stream_packetin(&os, &h1);
  ogg_stream_packetin(&os, &h2);
  ogg_stream_packetin(&os, &h3);
  ogg_page og;
  auto emit = [&] {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  while (ogg_stream_flush(&os, &og)) emit();
  size_t frames = pcm.size() / 2, pos = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(4096, frames - pos);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        buf[0][i] = pcm[2 * (pos + i)] / 32768.0f;
        buf[1][i] = pcm[2 * (pos + i) + 1] / 32768.0f;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          emit();
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// The temporary directory goes when the program ends.
struct TempDirRemover {
  std::string path;
  ~TempDirRemover() {
    if (path.empty() || path == "/tmp") return;
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) unlink((path + "/" + e->d_name).c_str());
      closedir(d);
    }
    rmdir(path.c_str());
  }
};

std::string TempDir() {
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/krv_bench_sound_XXXXXX";
    const char* d = mkdtemp(pattern);
    dir = d ? d : "/tmp";
    static TempDirRemover remover;
    remover.path = dir;
  }
  return dir;
}

// An MP3 from the lame command, or nothing when it is not installed.
Bytes Mp3(const std::vector<int16_t>& pcm) {
  if (std::system("command -v lame >/dev/null 2>&1") != 0) return {};
  std::string in = TempDir() + "/in.wav", out = TempDir() + "/out.mp3";
  Bytes wav = Wav(pcm);
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
  std::string cmd = "lame --quiet -b 160 '" + in + "' '" + out + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream f(out, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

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
