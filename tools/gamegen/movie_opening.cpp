// The opening movie "opening.mpg": the sun setting behind the sea seen from the hill, the last
// green ray, the title, and a fade to black (the story's first scene fades in from black). Drawn
// frame by frame with the story's own scenery, scored with the synthesiser, and encoded as MPEG-1
// video with MPEG-1 layer II sound.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "canvas.h"
#include "jobs.h"
#include "pictures.h"
#include "platform/paths.h"
#include "resources/movie_encoder.h"
#include "synth.h"
#include "text_painter.h"

namespace {

constexpr int kFps = 30;
constexpr int kFrames = 6 * kFps;
constexpr int kWidth = 800, kHeight = 600;
constexpr int kRate = 44100;

float Seconds(int frame) { return float(frame) / kFps; }

// One picture of the movie at time t (seconds).
Canvas OpeningPicture(float t, TextPainter& text) {
  const bool flash = t >= 3.5f && t < 4.4f;
  const float sunY = 250 + 125 * SmoothStep(0.4f, 3.5f, t);
  Canvas c = Hill(sunY, flash, false);
  const float title = SmoothStep(3.8f, 4.8f, t);
  if (title > 0)
    text.DrawCentred(c, U"ミラソル", 64, 400, 170, Hex(0xfff8e8, title), Hex(0x3a2040, title * 0.8f), 2);
  // In from black, and out to black at the end.
  const float light = SmoothStep(0.0f, 0.6f, t) * (1 - SmoothStep(5.2f, 5.9f, t));
  if (light < 1) c.FillRect(0, 0, kWidth, kHeight, Hex(0x000000, 1 - light));
  return c;
}

void ToBgr(const Canvas& c, std::vector<uint8_t>& out) {
  out.resize(size_t(kWidth) * kHeight * 3);
  for (size_t i = 0; i < c.px.size(); ++i) {
    const Rgba& p = c.px[i];
    out[3 * i] = uint8_t(std::lround(Clamp01(p.b * p.a) * 255));
    out[3 * i + 1] = uint8_t(std::lround(Clamp01(p.g * p.a) * 255));
    out[3 * i + 2] = uint8_t(std::lround(Clamp01(p.r * p.a) * 255));
  }
}

// A slow pad under the sunset, a bass note, and three bells for the green ray; 6 s, stereo.
std::vector<int16_t> OpeningSound() {
  std::vector<float> left, right;
  auto note = [&](Instrument ins, int midi, double start, double length, float velocity, float pan, uint32_t seed) {
    std::vector<float> mono;
    RenderNote(mono, kRate, ins, MidiToHz(midi), start, length, velocity, seed);
    if (left.size() < mono.size()) left.resize(mono.size(), 0), right.resize(mono.size(), 0);
    for (size_t i = 0; i < mono.size(); ++i) {
      left[i] += mono[i] * (1 - pan) * 0.5f;
      right[i] += mono[i] * (1 + pan) * 0.5f;
    }
  };
  uint32_t seed = 7100;
  for (int m : {53, 57, 60, 64}) note(Instrument::Pad, m, 0.2, 3.2, 0.5f, (m - 58) / 12.0f, seed++);
  for (int m : {48, 55, 60, 64, 67}) note(Instrument::Pad, m, 3.3, 2.4, 0.5f, (m - 58) / 12.0f, seed++);
  note(Instrument::Bass, 41, 0.2, 3.0, 0.5f, 0, seed++);
  note(Instrument::Bass, 36, 3.3, 2.4, 0.5f, 0, seed++);
  note(Instrument::Bell, 76, 3.55, 0.6, 0.6f, -0.4f, seed++);
  note(Instrument::Bell, 79, 3.8, 0.6, 0.6f, 0.4f, seed++);
  note(Instrument::Bell, 84, 4.05, 1.2, 0.6f, 0.0f, seed++);
  const size_t frames = size_t(kRate) * kFrames / kFps;
  left.resize(frames, 0), right.resize(frames, 0);
  float peak = 1e-6f;
  for (size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  std::vector<int16_t> out(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    // The sound fades with the picture.
    const float t = float(i) / kRate;
    const float fade = (1 - SmoothStep(5.2f, 6.0f, t)) * SmoothStep(0.0f, 0.3f, t);
    out[2 * i] = int16_t(std::lround(left[i] / peak * 0.5f * fade * 32767));
    out[2 * i + 1] = int16_t(std::lround(right[i] / peak * 0.5f * fade * 32767));
  }
  return out;
}

bool WriteOpening(const std::string& path) {
  CMovieEncoder encoder;
  std::string error;
  if (!encoder.Open(path, kWidth, kHeight, kFps, true, error)) {
    std::fprintf(stderr, "gamegen: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  const std::vector<int16_t> sound = OpeningSound();
  encoder.AddSound(sound.data(), sound.size() / 2);
  // The pictures are drawn a batch at a time on a few threads and encoded in order.
  const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  std::vector<std::vector<uint8_t>> batch(size_t(threads) * 2);
  for (int first = 0; first < kFrames; first += int(batch.size())) {
    const int count = std::min(int(batch.size()), kFrames - first);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        TextPainter text;
        for (int i = t; i < count; i += threads) ToBgr(OpeningPicture(Seconds(first + i), text), batch[size_t(i)]);
      });
    for (std::thread& th : pool) th.join();
    for (int i = 0; i < count; ++i)
      if (!encoder.AddPicture(batch[size_t(i)].data(), kWidth * 3)) {
        std::fprintf(stderr, "gamegen: %s: the encoder failed\n", path.c_str());
        return false;
      }
  }
  if (!encoder.Finish(error)) {
    std::fprintf(stderr, "gamegen: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

void AddMovieJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  const std::string d = out.movie;
  jobs.push_back({"opening.mpg", [d] { return WriteOpening(JoinPath(d, "opening.mpg")); }});
}
