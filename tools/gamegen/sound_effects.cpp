// Short sound effects, one function each, and the looping sound of the waves. The knock, the
// shutter, the steps, the sparkle and the waves are Ogg Vorbis; the shop bell is 16-bit PCM WAV,
// the wind chime a 32-bit float WAV, and the sliding door an MP3, so that every decoder has work.
#include <cmath>
#include <string>
#include <vector>

#include "canvas.h"
#include "jobs.h"
#include "platform/paths.h"
#include "synth.h"

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

Pcm Stereo(const std::vector<float>& mono, float gain) {
  Pcm p;
  p.samples.resize(mono.size() * 2);
  for (size_t i = 0; i < mono.size(); ++i) p.samples[2 * i] = p.samples[2 * i + 1] = mono[i] * gain;
  return p;
}

// A knock on wood: a few damped resonances and a tiny click.
void Knock(std::vector<float>& m, double at, uint32_t seed) {
  Random rnd(seed);
  size_t first = size_t(at * kRate);
  for (size_t k = 0; k < size_t(0.25 * kRate); ++k) {
    double t = double(k) / kRate;
    double v = 0.6 * std::sin(kTau * 190 * t) * std::exp(-t * 28) + 0.3 * std::sin(kTau * 430 * t) * std::exp(-t * 40) +
               0.15 * std::sin(kTau * 760 * t) * std::exp(-t * 60) + (rnd.Unit() - 0.5) * std::exp(-t * 400);
    if (first + k < m.size()) m[first + k] += float(v);
  }
}

Pcm KnockKnock() {
  std::vector<float> m(size_t(0.8 * kRate), 0.0f);
  Knock(m, 0.02, 3);
  Knock(m, 0.22, 4);
  return Stereo(m, 0.8f);
}

Pcm SlidingDoor() {
  std::vector<float> m(size_t(1.1 * kRate), 0.0f);
  Random rnd(21);
  double lp = 0;
  for (size_t k = 0; k < m.size(); ++k) {
    double t = double(k) / kRate;
    double env = SmoothStep(0, 0.1f, float(t)) * (1 - SmoothStep(0.7f, 0.85f, float(t)));
    double n = rnd.Unit() * 2 - 1;
    lp += (n - lp) * 0.08;
    double rumble = std::sin(kTau * 70 * t + 2 * std::sin(kTau * 9 * t)) * 0.3;
    m[k] = float((lp * 1.6 + rumble) * env * 0.7);
  }
  Knock(m, 0.86, 9);
  return Stereo(m, 0.7f);
}

Pcm ShopBell() {
  std::vector<float> m;
  const double freqs[] = {1318.5, 1760.0, 1318.5, 1568.0};
  for (int i = 0; i < 4; ++i) RenderNote(m, kRate, Instrument::Bell, freqs[i], 0.09 * i, 0.1, 0.8f - 0.1f * i, 40 + i);
  return Stereo(m, 0.8f);
}

Pcm WindChime() {
  std::vector<float> m;
  const double freqs[] = {2093.0, 2637.0, 2349.3};
  const double times[] = {0.0, 0.31, 0.55};
  for (int i = 0; i < 3; ++i) RenderNote(m, kRate, Instrument::Glass, freqs[i], times[i], 0.2, 0.7f, 50 + i);
  return Stereo(m, 0.7f);
}

Pcm Shutter() {
  std::vector<float> m(size_t(0.35 * kRate), 0.0f);
  for (int c = 0; c < 2; ++c) {
    Random rnd(60 + c);
    size_t first = size_t((0.01 + c * 0.09) * kRate);
    for (size_t k = 0; k < size_t(0.05 * kRate); ++k) {
      double t = double(k) / kRate;
      double v = (rnd.Unit() - 0.5) * 1.4 * std::exp(-t * 160) + std::sin(kTau * 2900 * t) * std::exp(-t * 120) * 0.5;
      m[first + k] += float(v);
    }
  }
  return Stereo(m, 0.8f);
}

Pcm StepsOnSand() {
  std::vector<float> m(size_t(1.6 * kRate), 0.0f);
  for (int s = 0; s < 4; ++s) {
    Random rnd(70 + s);
    double lp = 0;
    size_t first = size_t((0.05 + s * 0.36) * kRate);
    for (size_t k = 0; k < size_t(0.22 * kRate); ++k) {
      double t = double(k) / kRate;
      lp += ((rnd.Unit() * 2 - 1) - lp) * 0.15;
      m[first + k] += float(lp * 2.2 * SmoothStep(0, 0.015f, float(t)) * std::exp(-t * 14));
    }
  }
  return Stereo(m, 0.8f);
}

Pcm Sparkle() {
  std::vector<float> m;
  const int notes[] = {84, 88, 91, 96, 100, 103};
  for (int i = 0; i < 6; ++i) RenderNote(m, kRate, Instrument::Glass, MidiToHz(notes[i]), 0.07 * i, 0.15, 0.6f, 80 + i);
  return Stereo(m, 0.7f);
}

// The title's confirmation: two bright notes rising a fourth.
Pcm Confirm() {
  std::vector<float> m;
  RenderNote(m, kRate, Instrument::Bell, MidiToHz(88), 0.0, 0.08, 0.7f, 95);
  RenderNote(m, kRate, Instrument::Bell, MidiToHz(93), 0.09, 0.2, 0.8f, 96);
  return Stereo(m, 0.7f);
}

// Eight seconds of waves that loop: two swells per loop, and the end cross-faded into the start.
Pcm Waves() {
  const size_t loop = size_t(8 * kRate), fade = size_t(1 * kRate);
  std::vector<float> raw(loop + fade);
  Random rnd(90);
  double lp = 0, lp2 = 0;
  for (size_t k = 0; k < raw.size(); ++k) {
    double t = double(k) / kRate;
    double swell = std::pow(std::sin(kTau * t / 8.0), 2.0);
    double cut = 0.02 + 0.1 * swell;
    lp += ((rnd.Unit() * 2 - 1) - lp) * cut;
    lp2 += (lp - lp2) * 0.3;
    raw[k] = float(lp2 * (0.25 + 0.75 * swell) * 2.5);
  }
  std::vector<float> m(raw.begin(), raw.begin() + loop);
  for (size_t k = 0; k < fade; ++k) {
    float a = float(k) / fade;
    m[k] = raw[k] * a + raw[loop + k] * (1 - a);
  }
  return Stereo(m, 0.6f);
}

}  // namespace

void AddEffectJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  const std::string d = out.se;
  jobs.push_back({"se_knock.ogg", [d] { return WriteOgg(JoinPath(d, "se_knock.ogg"), KnockKnock(), 0.4f, 2001); }});
  // One-shots suit MP3; a looped sound does not, because the encoder pads both ends.
  jobs.push_back({"se_door.mp3", [d] { return WriteMp3(JoinPath(d, "se_door.mp3"), SlidingDoor(), 128); }});
  jobs.push_back({"se_shutter.ogg", [d] { return WriteOgg(JoinPath(d, "se_shutter.ogg"), Shutter(), 0.4f, 2003); }});
  jobs.push_back({"se_step.ogg", [d] { return WriteOgg(JoinPath(d, "se_step.ogg"), StepsOnSand(), 0.4f, 2004); }});
  jobs.push_back({"se_sparkle.ogg", [d] { return WriteOgg(JoinPath(d, "se_sparkle.ogg"), Sparkle(), 0.4f, 2005); }});
  // The title screen plays this one when a game starts.
  jobs.push_back({"ok.ogg", [d] { return WriteOgg(JoinPath(d, "ok.ogg"), Confirm(), 0.4f, 2006); }});
  jobs.push_back({"se_bell.wav", [d] { return WriteWav16(JoinPath(d, "se_bell.wav"), ShopBell()); }});
  jobs.push_back({"se_chime.wav", [d] { return WriteWavFloat(JoinPath(d, "se_chime.wav"), WindChime()); }});
  jobs.push_back({"se_wave.ogg", [d] { return WriteOgg(JoinPath(d, "se_wave.ogg"), Waves(), 0.3f, 2007); }});
}
