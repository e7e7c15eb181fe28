/*
 * Turns note text into notes and notes into a stereo loop. AddNotes parses the text into a Part;
 * RenderLoop has RenderNote add each note of a part to a mono buffer, then folds, pans and mixes
 * that buffer, and applies echo and limiting to the sum. Tonal instruments are built from rotating
 * oscillators, bells from frequency modulation, and the drums from noise or a falling sine.
 * RenderNote only adds to its buffer, so notes may overlap freely.
 */
#include "synth.h"

#include <cmath>
#include <cstdlib>

#include "canvas.h"

namespace {

constexpr double kTau = 6.283185307179586;

// The table counts semitones up from C, so C4 is 12 * 5 + 0 = 60 and Bb3 is 12 * 4 + 10 = 58.
// Without digits the octave is 4. A name that does not begin with A to G gives -1, which AddNotes
// takes as no note.
int NoteNumber(const std::string& name) {
  static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') return -1;
  int n = base[name[0] - 'A'];
  size_t i = 1;
  if (i < name.size() && name[i] == '#') ++n, ++i;
  else if (i < name.size() && name[i] == 'b') --n, ++i;
  int octave = i < name.size() ? std::atoi(name.c_str() + i) : 4;
  return 12 * (octave + 1) + n;
}

// How long each instrument rings after its note ends, in seconds.
double Tail(Instrument ins) {
  switch (ins) {
    case Instrument::Pad: return 0.6;
    case Instrument::Bell: case Instrument::Glass: return 1.6;
    case Instrument::Piano: return 1.2;
    case Instrument::Pluck: return 0.8;
    default: return 0.3;
  }
}

}  // namespace

// Equal temperament around A4: 69 gives 440 Hz, and each 12 steps double it.
double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Each token moves the beat on by its length, whether or not it adds notes. From beat 0, "C4 E4/2
// r/2 A3+C4+E4/4" puts notes at 0 and 1, rests from 3 to 5, puts the chord at 5 and returns 9.
double AddNotes(Part& part, double beat, const std::string& text, float velocity) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j == i) break;
    std::string token = text.substr(i, j - i);
    i = j;
    double length = 1;
    size_t slash = token.find('/');
    if (slash != std::string::npos) {
      length = std::atof(token.c_str() + slash + 1);
      token.resize(slash);
    }
    if (token != "r") {
      size_t start = 0;
      while (start <= token.size()) {
        size_t plus = token.find('+', start);
        std::string one = token.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        int midi = NoteNumber(one);
        if (midi >= 0) part.notes.push_back({beat, length, midi, velocity});
        if (plus == std::string::npos) break;
        start = plus + 1;
      }
    }
    beat += length;
  }
  return beat;
}

namespace {

// A sine oscillator as a rotating phasor: one multiply-add per sample instead of a sine call.
// Its length is put back to one now and then so that rounding cannot make it grow or shrink.
struct Osc {
  // c and s hold the cosine and sine of the current angle; wc and ws hold those of the angle
  // turned per sample.
  double c = 1, s = 0, wc = 1, ws = 0;
  void Start(double freq, int rate, double phase = 0) {
    c = std::cos(phase);
    s = std::sin(phase);
    wc = std::cos(kTau * freq / rate);
    ws = std::sin(kTau * freq / rate);
  }
  double Next() {
    double v = s;
    // Kept in a temporary because the new s still needs the old c.
    double nc = c * wc - s * ws;
    s = s * wc + c * ws;
    c = nc;
    return v;
  }
  void Renormalise() {
    double k = 1 / std::sqrt(c * c + s * s);
    c *= k;
    s *= k;
  }
};

struct Partial {
  Osc osc;
  double amp, decay;  // current amplitude and its factor per sample
};

}  // namespace

void RenderNote(std::vector<float>& mono, int rate, Instrument ins, double freq, double start, double seconds,
                float velocity, uint32_t seed) {
  const double total = seconds + Tail(ins);
  const size_t first = size_t(start * rate);
  const size_t count = size_t(total * rate);
  // The buffer grows to hold the note and its tail but never shrinks, so notes can be rendered in
  // any order.
  if (mono.size() < first + count) mono.resize(first + count, 0.0f);
  Random rnd(seed);
  std::vector<Partial> partials;
  auto add = [&](double f, double amp, double decayPerSecond, double phase = 0) {
    Partial p;
    p.osc.Start(f, rate, phase);
    p.amp = amp;
    p.decay = std::exp(-decayPerSecond / rate);
    partials.push_back(p);
  };
  double body = 1, bodyDecay = 1, scale = 1;
  switch (ins) {
    case Instrument::Piano:
      // The overtones are stretched slightly, the sixth by 0.24 %, and the higher ones are weaker
      // and decay faster, so the tone grows duller as it rings.
      for (int h = 1; h <= 6; ++h) add(freq * h * (1 + 0.0004 * h), 1 / std::pow(h, 1.6), 0.8 * h);
      bodyDecay = std::exp(-2.2 / rate);
      scale = 0.55;
      break;
    case Instrument::Pad:
      // Odd harmonics only, each doubled by a copy 0.4 % sharp. The two beat slowly against each
      // other: at 440 Hz about 1.8 times a second.
      for (int h = 1; h <= 7; h += 2) {
        add(freq * h, 1.0 / (h * h), 0);
        add(freq * 1.004 * h, 1.0 / (h * h), 0, 1.3);
      }
      scale = 0.22;
      break;
    case Instrument::Bass:
      add(freq, 1, 0);
      add(freq * 2, 0.3, 0);
      scale = 0.5;
      break;
    case Instrument::Pluck:
      for (int h = 1; h <= 8; ++h) add(freq * h, 1.0 / h, 1.5 * h);
      bodyDecay = std::exp(-5.0 / rate);
      scale = 0.45;
      break;
    // Bells, hat and kick have no partials; the sample loop computes their signal directly.
    default:
      break;
  }
  Osc lfo;
  lfo.Start(0.5, rate);
  Osc mod;
  const bool bell = ins == Instrument::Bell || ins == Instrument::Glass;
  if (bell) mod.Start(freq * (ins == Instrument::Bell ? 3.5 : 5.19), rate);
  double hp = 0, prev = 0, kickPhase = 0;
  for (size_t k = 0; k < count; ++k) {
    double t = double(k) / rate;
    // Release: every instrument fades over its tail once the note is over.
    double release = t < seconds ? 1.0 : std::max(0.0, 1.0 - (t - seconds) / Tail(ins));
    double v = 0;
    for (Partial& p : partials) {
      v += p.osc.Next() * p.amp;
      p.amp *= p.decay;
    }
    if ((k & 1023) == 1023)
      for (Partial& p : partials) p.osc.Renormalise();
    switch (ins) {
      case Instrument::Piano:
        // The short ramp from zero keeps the attack from clicking. The other tonal cases do the
        // same, with the pad taking 0.35 s.
        v *= std::min(1.0, t / 0.004) * body * scale;
        break;
      case Instrument::Pad:
        v *= std::min(1.0, t / 0.35) * scale * (1 + 0.15 * lfo.Next());
        break;
      case Instrument::Bass:
        v *= std::min(1.0, t / 0.01) * (0.55 + 0.45 * std::exp(-t * 3)) * scale;
        break;
      case Instrument::Pluck:
        v *= std::min(1.0, t / 0.003) * body * scale;
        break;
      case Instrument::Bell: case Instrument::Glass: {
        // The modulation depth dies away faster than the loudness, so the strike is bright and the
        // ring nearly a pure tone.
        double index = (ins == Instrument::Bell ? 2.2 : 1.4) * std::exp(-t * 4);
        double env = std::min(1.0, t / 0.002) * std::exp(-t * (ins == Instrument::Bell ? 2.4 : 3.2));
        v = std::sin(kTau * freq * t + index * mod.Next()) * env * 0.4;
        break;
      }
      case Instrument::Hat: {
        double n = rnd.Unit() * 2 - 1;
        hp = 0.6 * (hp + n - prev);  // a crude high-pass keeps the hiss bright
        prev = n;
        v = hp * std::exp(-t * 45) * 0.35;
        break;
      }
      case Instrument::Kick: {
        double f = 45 + 90 * std::exp(-t * 25);
        // The pitch drops from 135 towards 45 Hz, so the phase has to be summed step by step;
        // multiplying the current frequency by t would give the wrong pitch.
        kickPhase += kTau * f / rate;
        v = std::sin(kickPhase) * std::exp(-t * 9) * 0.8;
        break;
      }
    }
    body *= bodyDecay;
    mono[first + k] += float(v * velocity * release);
  }
}

namespace {

// A ping-pong echo of a dotted eighth, run around the loop twice so that the echoes which
// ring past the end come back in at the start: the loop stays seamless.
void LoopedEcho(Pcm& pcm, double bpm) {
  const size_t frames = pcm.Frames();
  const size_t delay = size_t(0.75 * 60.0 / bpm * 44100);
  // At 120 bpm the delay is 0.375 s, or 16537 frames. A loop no longer than the delay is left dry.
  if (delay == 0 || delay >= frames) return;
  const float feedback = 0.32f, mix = 0.22f;
  std::vector<float> left(delay, 0.0f), right(delay, 0.0f), dry = pcm.samples;
  size_t p = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < frames; ++i) {
      float inL = dry[2 * i], inR = dry[2 * i + 1];
      float yl = left[p], yr = right[p];
      // The input enters the left line only, and each line feeds the other. A sound is therefore
      // heard left after one delay, right after two at 0.32 of that level, and left again after
      // three at about 0.1.
      left[p] = (inL + inR) * 0.5f + yr * feedback;
      right[p] = yl * feedback;
      // The first pass only fills the delay lines. p and the lines are not reset in between, so
      // the second pass starts with the echoes of the loop's end.
      if (pass == 1) {
        pcm.samples[2 * i] = inL + mix * yl;
        pcm.samples[2 * i + 1] = inR + mix * yr;
      }
      p = (p + 1) % delay;
    }
}

}  // namespace

Pcm RenderLoop(const std::vector<Part>& parts, double bpm, double beats) {
  const int rate = 44100;
  const size_t frames = size_t(std::llround(beats * 60.0 / bpm * rate));
  Pcm pcm;
  pcm.samples.assign(frames * 2, 0.0f);
  // Every note takes the next seed, so repeated hats differ from each other, and adding a note
  // changes the noise of those after it.
  uint32_t seed = 1;
  for (const Part& part : parts) {
    std::vector<float> mono;
    for (const Note& n : part.notes) {
      double start = n.beat * 60.0 / bpm, len = n.length * 60.0 / bpm;
      RenderNote(mono, rate, part.instrument, MidiToHz(n.midi), start, len, n.velocity, seed++);
    }
    // Equal-power panning: the squares of both gains add up to gain squared. In the centre each
    // side gets about 0.707 of it.
    float left = part.gain * std::sqrt(0.5f * (1 - part.pan)), right = part.gain * std::sqrt(0.5f * (1 + part.pan));
    // Whatever rings past the end of the loop is folded back onto its start.
    for (size_t k = 0; k < mono.size(); ++k) {
      size_t at = k % frames;
      pcm.samples[at * 2] += mono[k] * left;
      pcm.samples[at * 2 + 1] += mono[k] * right;
    }
  }
  // Must come after all parts are folded in, since the echo needs the finished loop, including
  // what wrapped round to its start.
  LoopedEcho(pcm, bpm);
  // Gentle limiting keeps chords from clipping; the level leaves room for the voices.
  for (float& s : pcm.samples) s = float(std::tanh(s * 1.1) / 1.1 * 0.75);
  return pcm;
}
