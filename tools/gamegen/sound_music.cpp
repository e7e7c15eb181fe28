// The music, one function per track. Every track is a whole number of bars rendered as a loop,
// so that it can be played looped without a seam. The ending theme and the title theme share
// the three-note motif E-A-G: mi, la, sol.
#include <string>
#include <vector>

#include "jobs.h"
#include "sound_title.h"
#include "platform/paths.h"
#include "synth.h"

namespace {

// Each chord is written as its notes joined by '+', one chord per bar of four beats.
void Chords(Part& pad, const std::vector<std::string>& chords) {
  // AddNotes returns the beat where the next chord starts, so the chords follow without gaps: at
  // four beats each, the third begins on beat 8 and the eighth ends on beat 32, the loop's length.
  double beat = 0;
  for (const std::string& c : chords) beat = AddNotes(pad, beat, c + "/4", 0.7f);
}

// Broken chords in eighth notes, an octave above the pad voicing.
void Arpeggio(Part& part, const std::vector<std::vector<std::string>>& tones, float velocity) {
  // Eight half-beat notes fill a bar. The index wraps, so a row of four tones is played twice; a
  // row needs at least one tone, or the modulo would divide by zero.
  double beat = 0;
  for (const auto& bar : tones)
    for (int i = 0; i < 8; ++i) beat = AddNotes(part, beat, bar[i % bar.size()] + "/0.5", velocity);
}

// Each hit is placed from its own b. Off the beat, 8 bars give hits at 0.5, 1.5 and so on to 31.5,
// and the last still ends inside the 32 beats. Odd b, a bar's second and fourth beats, are louder.
void Hats(Part& hat, int bars, bool offbeat) {
  for (int b = 0; b < bars * 4; ++b) AddNotes(hat, b + (offbeat ? 0.5 : 0.0), "C6/0.25", b % 2 ? 0.5f : 0.35f);
}

Pcm Morning() {
  Part pad{Instrument::Pad, 0.8f, -0.2f, {}}, bass{Instrument::Bass, 0.7f, 0, {}},
      mel{Instrument::Piano, 0.9f, 0.15f, {}}, arp{Instrument::Pluck, 0.35f, 0.4f, {}};
  Chords(pad, {"F3+A3+C4", "E3+G3+C4", "D3+F3+A3", "D3+F3+Bb3", "C3+F3+A3", "C3+E3+A3", "D3+F3+Bb3", "E3+G3+C4"});
  // The two literals are joined into one string, so the space closing the first keeps "Bb1/1" and
  // "F2/2" apart. Each holds 16 beats.
  AddNotes(bass, 0, "F2/2 C3/1 F2/1 E2/2 C3/1 E2/1 D2/2 A2/1 D2/1 Bb1/2 F2/1 Bb1/1 "
                    "F2/2 C3/1 F2/1 A1/2 E2/1 A1/1 Bb1/2 F2/1 D2/1 C2/2 G2/1 C2/1");
  AddNotes(mel, 0, "A4/1 C5/1 F5/1.5 E5/0.5 D5/1 C5/1 G4/2 A4/1 D5/1 F5/1 E5/0.5 D5/0.5 D5/2 Bb4/1 C5/1 "
                   "A4/1 C5/1 F5/1 A5/1 G5/1.5 F5/0.5 E5/1 C5/1 D5/1 F5/1 Bb4/1 D5/1 C5/2 E5/1 G5/1");
  Arpeggio(arp, {{"F4", "A4", "C5", "A4"}, {"E4", "G4", "C5", "G4"}, {"D4", "F4", "A4", "F4"}, {"D4", "F4", "Bb4", "F4"},
                 {"F4", "A4", "C5", "A4"}, {"E4", "A4", "C5", "A4"}, {"D4", "F4", "Bb4", "F4"}, {"E4", "G4", "C5", "G4"}},
           0.6f);
  // 32 beats at 96 a minute loop after 20 seconds. A ninth chord would need 36 here.
  return RenderLoop({pad, bass, mel, arp}, 96, 32);
}

Pcm Dusk() {
  Part pad{Instrument::Pad, 0.75f, 0.2f, {}}, bass{Instrument::Bass, 0.65f, 0, {}},
      mel{Instrument::Bell, 0.8f, -0.1f, {}}, hat{Instrument::Hat, 0.5f, 0.3f, {}}, arp{Instrument::Pluck, 0.3f, -0.4f, {}};
  Chords(pad, {"D3+F#3+A3", "D3+F#3+B3", "D3+G3+B3", "C#3+E3+A3", "D3+F#3+A3", "C#3+F#3+A3", "D3+G3+B3", "C#3+E3+A3"});
  AddNotes(bass, 0, "D2/3 A2/1 B1/3 F#2/1 G1/3 D2/1 A1/3 E2/1 D2/3 A2/1 F#1/3 C#2/1 G1/3 D2/1 A1/2 C#2/1 E2/1");
  // The rest after E5/3 completes the fourth bar, so the second half starts on beat 16 with its
  // chord.
  AddNotes(mel, 0, "F#5/1.5 E5/0.5 D5/1 A4/1 B4/2 D5/1 F#5/1 G5/1.5 F#5/0.5 E5/1 D5/1 E5/3 r/1 "
                   "F#5/1 A5/1 F#5/1 D5/1 C#5/2 A4/1 C#5/1 B4/1 D5/1 G5/1 F#5/1 E5/2 C#5/1 A4/1");
  Hats(hat, 8, true);
  // Rows run low, high, middle, high, where Morning's climb and fall back. One row belongs to each
  // pad chord, in the same order.
  Arpeggio(arp, {{"D4", "A4", "F#4", "A4"}, {"B3", "F#4", "D4", "F#4"}, {"G3", "D4", "B3", "D4"}, {"A3", "E4", "C#4", "E4"},
                 {"D4", "A4", "F#4", "A4"}, {"F#3", "C#4", "A3", "C#4"}, {"G3", "D4", "B3", "D4"}, {"A3", "E4", "C#4", "E4"}},
           0.55f);
  return RenderLoop({pad, bass, mel, hat, arp}, 84, 32);
}

Pcm NightSea() {
  Part pad{Instrument::Pad, 0.9f, 0, {}}, arp{Instrument::Piano, 0.55f, -0.3f, {}}, mel{Instrument::Glass, 0.7f, 0.35f, {}},
      bass{Instrument::Bass, 0.55f, 0, {}};
  // The closing E major chord, with its G#, leads back to the A minor of the first bar across the
  // loop point.
  Chords(pad, {"A2+E3+C4", "F2+C3+A3", "C3+G3+E4", "G2+D3+B3", "A2+E3+C4", "F2+C3+A3", "G2+D3+B3", "E2+B2+G#3"});
  AddNotes(bass, 0, "A1/4 F1/4 C2/4 G1/4 A1/4 F1/4 G1/4 E1/4", 0.6f);
  Arpeggio(arp, {{"A3", "E4", "A4", "C5"}, {"F3", "C4", "F4", "A4"}, {"C4", "G4", "C5", "E5"}, {"G3", "D4", "G4", "B4"},
                 {"A3", "E4", "A4", "C5"}, {"F3", "C4", "F4", "A4"}, {"G3", "D4", "G4", "B4"}, {"E3", "B3", "E4", "G#4"}},
           0.5f);
  AddNotes(mel, 0, "E5/2 A5/2 G5/2 F5/1 C5/1 E5/4 D5/2 B4/2 C5/2 E5/1 A5/1 A5/2 G5/1 F5/1 D5/2 G5/2 B4/2 G#4/2");
  return RenderLoop({pad, arp, mel, bass}, 66, 32);
}

Pcm Ending() {
  Part pad{Instrument::Pad, 0.7f, -0.2f, {}}, bass{Instrument::Bass, 0.7f, 0, {}}, mel{Instrument::Piano, 1.0f, 0.1f, {}},
      bell{Instrument::Bell, 0.35f, 0.4f, {}}, kick{Instrument::Kick, 0.6f, 0, {}}, hat{Instrument::Hat, 0.45f, -0.3f, {}};
  Chords(pad, {"C3+E3+G3", "B2+D3+G3", "A2+C3+E3", "G2+B2+E3", "F2+A2+C3", "E2+G2+C3", "D3+F3+A3", "D3+G3+B3"});
  AddNotes(bass, 0, "C2/2 G2/2 B1/2 G2/2 A1/2 E2/2 G1/2 E2/2 F1/2 C2/2 E1/2 C2/2 D2/2 A2/2 G1/2 D2/2");
  AddNotes(mel, 0, "E5/1 A5/1 G5/2 G5/1 F5/0.5 E5/0.5 D5/2 C5/1 E5/1 A5/1 G5/1 G5/3 r/1 "
                   "F5/1 A5/1 C6/1 A5/1 G5/1 E5/1 C5/2 D5/1 F5/1 A5/1 G5/0.5 F5/0.5 E5/1 D5/1 G4/2");
  // Each 12-beat rest leaves the motif to the fourth and eighth bars, from beats 12 and 28, an
  // octave above the piano's opening.
  AddNotes(bell, 0, "r/12 E6/1 A6/1 G6/2 r/12 E6/1 A6/1 G6/2");
  // The returned beat is dropped because b * 4 sets each bar's start; the kick falls on a bar's
  // first and third beats.
  for (int b = 0; b < 8; ++b) AddNotes(kick, b * 4, "C2/1 r/1 C2/1 r/1", 0.7f);
  Hats(hat, 8, true);
  return RenderLoop({pad, bass, mel, bell, kick, hat}, 100, 32);
}

// Chords, bass, theme, arpeggio and tempo match a full pass of TitleOpening but are separate
// copies, so a change here does not reach sound_title.cpp.
Pcm Title() {
  Part pad{Instrument::Pad, 0.85f, 0, {}}, bell{Instrument::Bell, 0.75f, 0.2f, {}}, arp{Instrument::Pluck, 0.35f, -0.3f, {}},
      bass{Instrument::Bass, 0.55f, 0, {}};
  Chords(pad, {"F3+A3+C4", "G3+B3+D4", "E3+G3+B3", "E3+A3+C4", "D3+F3+A3", "D3+G3+B3", "C3+E3+G3", "C3+E3+G3"});
  AddNotes(bass, 0, "F2/4 G2/4 E2/4 A1/4 D2/4 G1/4 C2/4 C2/4", 0.6f);
  AddNotes(bell, 0, "E5/1 A5/1 G5/2 B5/1 A5/1 G5/1 D5/1 E5/1 B4/1 G5/2 A5/2 E5/2 F5/1 A5/1 D5/1 C5/1 "
                    "B4/1 D5/1 G5/2 E5/1 A5/1 G5/2 C5/4");
  Arpeggio(arp, {{"F4", "C5", "A4", "C5"}, {"G4", "D5", "B4", "D5"}, {"E4", "B4", "G4", "B4"}, {"A4", "E5", "C5", "E5"},
                 {"D4", "A4", "F4", "A4"}, {"G4", "D5", "B4", "D5"}, {"C4", "G4", "E4", "G4"}, {"C4", "G4", "E4", "G4"}},
           0.5f);
  return RenderLoop({pad, bell, arp, bass}, 76, 32);
}

// Nothing is rendered here: make runs when the job does. The strings are captured by value because
// the job outlives this call.
void Add(std::vector<Job>& jobs, const std::string& dir, const std::string& name, Pcm (*make)(), int serial) {
  jobs.push_back({name, [dir, name, make, serial] { return WriteOgg(JoinPath(dir, name), make(), 0.35f, serial); }});
}

}  // namespace

// Serials are 1000 plus the number in the file name, which keeps them distinct. TitleOpening fades
// out at its end; the other tracks are plain loops.
void AddMusicJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  // The title plays "bgm001.ogg" once, under its logos and its menu.
  Add(jobs, out.bgm, "bgm001.ogg", TitleOpening, 1001);
  Add(jobs, out.bgm, "bgm005.ogg", Morning, 1005);
  Add(jobs, out.bgm, "bgm002.ogg", Dusk, 1002);
  Add(jobs, out.bgm, "bgm003.ogg", NightSea, 1003);
  Add(jobs, out.bgm, "bgm004.ogg", Ending, 1004);
  // The title, the extras and the scene list play this one.
  Add(jobs, out.bgm, "bgm008.ogg", Title, 1008);
}
