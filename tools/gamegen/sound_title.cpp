// The title music in six parts over the same eight chords: a quiet opening with the mi-la-sol
// motif under the logos, the theme on bells when the title appears (about 31 s in), the theme
// on piano with the arpeggio, a calm passage, the theme again, and the motif once more over the
// last chord. At 76 beats a minute its 44 bars last 139 seconds: started under the first logo,
// it ends as an untouched title menu (31 s of logos, then 109 s) plays its logos again.
#include "sound_title.h"

#include <string>
#include <vector>

#include "synth.h"

namespace {

constexpr double kBpm = 76;
constexpr int kBarsPerPass = 8;
const std::vector<std::string> kChords = {"F3+A3+C4", "G3+B3+D4", "E3+G3+B3", "E3+A3+C4",
                                          "D3+F3+A3", "D3+G3+B3", "C3+E3+G3", "C3+E3+G3"};
const std::vector<std::vector<std::string>> kArpeggio = {
    {"F4", "C5", "A4", "C5"}, {"G4", "D5", "B4", "D5"}, {"E4", "B4", "G4", "B4"}, {"A4", "E5", "C5", "E5"},
    {"D4", "A4", "F4", "A4"}, {"G4", "D5", "B4", "D5"}, {"C4", "G4", "E4", "G4"}, {"C4", "G4", "E4", "G4"}};
const char* kTheme =
    "E5/1 A5/1 G5/2 B5/1 A5/1 G5/1 D5/1 E5/1 B4/1 G5/2 A5/2 E5/2 F5/1 A5/1 D5/1 C5/1 "
    "B4/1 D5/1 G5/2 E5/1 A5/1 G5/2 C5/4";
const char* kThemeLow =
    "E4/1 A4/1 G4/2 B4/1 A4/1 G4/1 D4/1 E4/1 B3/1 G4/2 A4/2 E4/2 F4/1 A4/1 D4/1 C4/1 "
    "B3/1 D4/1 G4/2 E4/1 A4/1 G4/2 C4/4";

double PassStart(int pass) { return pass * kBarsPerPass * 4.0; }

void Pad(Part& pad, int pass, float velocity) {
  double beat = PassStart(pass);
  for (const std::string& c : kChords) beat = AddNotes(pad, beat, c + "/4", velocity);
}

void Bass(Part& bass, int pass, float velocity) {
  AddNotes(bass, PassStart(pass), "F2/4 G2/4 E2/4 A1/4 D2/4 G1/4 C2/4 C2/4", velocity);
}

void Arpeggio(Part& part, int pass, float velocity) {
  double beat = PassStart(pass);
  for (const auto& bar : kArpeggio)
    for (int i = 0; i < 8; ++i) beat = AddNotes(part, beat, bar[i % bar.size()] + "/0.5", velocity);
}

}  // namespace

Pcm TitleOpening() {
  Part pad{Instrument::Pad, 0.85f, 0, {}}, bell{Instrument::Bell, 0.75f, 0.2f, {}},
      piano{Instrument::Piano, 0.8f, -0.1f, {}}, arp{Instrument::Pluck, 0.35f, -0.3f, {}},
      bass{Instrument::Bass, 0.55f, 0, {}}, glass{Instrument::Glass, 0.5f, 0.35f, {}}, hat{Instrument::Hat, 0.35f, 0.3f, {}};
  // Under the logos: the pad alone, the motif on a bell, the bass from the fifth bar.
  Pad(pad, 0, 0.45f);
  AddNotes(bell, 0, "E5/1 A5/1 G5/2", 0.5f);
  AddNotes(bell, 16, "E5/1 A5/1 G5/2", 0.6f);
  AddNotes(bass, 16, "D2/4 G1/4 C2/4 C2/4", 0.45f);
  // The title: the theme on bells with the arpeggio.
  Pad(pad, 1, 0.7f);
  AddNotes(bell, PassStart(1), kTheme, 0.8f);
  Arpeggio(arp, 1, 0.5f);
  Bass(bass, 1, 0.6f);
  // The theme on the piano, with the off-beat hats.
  Pad(pad, 2, 0.7f);
  AddNotes(piano, PassStart(2), kTheme, 0.85f);
  Arpeggio(arp, 2, 0.55f);
  Bass(bass, 2, 0.65f);
  for (int b = 0; b < kBarsPerPass * 4; ++b) AddNotes(hat, PassStart(2) + b + 0.5, "C6/0.25", b % 2 ? 0.45f : 0.3f);
  // Calm: the pad and the theme low on glass.
  Pad(pad, 3, 0.5f);
  AddNotes(glass, PassStart(3), kThemeLow, 0.55f);
  Bass(bass, 3, 0.4f);
  // The theme on bells again, the glass an octave below.
  Pad(pad, 4, 0.65f);
  AddNotes(bell, PassStart(4), kTheme, 0.7f);
  AddNotes(glass, PassStart(4), kThemeLow, 0.4f);
  Arpeggio(arp, 4, 0.45f);
  Bass(bass, 4, 0.55f);
  // The motif once more over the last chord, then silence.
  const double coda = PassStart(5);
  AddNotes(pad, coda, "F3+A3+C4/4 C3+E3+G3/8", 0.55f);
  AddNotes(bell, coda, "E5/1 A5/1 G5/6", 0.7f);
  AddNotes(bass, coda, "F2/4 C2/8", 0.45f);
  Pcm pcm = RenderLoop({pad, bell, piano, arp, bass, glass, hat}, kBpm, coda + 16);
  // The piece is played once: its last seconds fade out, so nothing rings onto its start.
  const size_t frames = pcm.Frames(), fade = size_t(pcm.rate) * 4;
  for (size_t i = frames - fade; i < frames; ++i) {
    float gain = float(frames - i) / float(fade);
    pcm.samples[2 * i] *= gain;
    pcm.samples[2 * i + 1] *= gain;
  }
  return pcm;
}
