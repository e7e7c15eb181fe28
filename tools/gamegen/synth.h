// A small additive synthesiser for the demo's music and effects. Everything is computed from
// the notes and fixed seeds, so the same score always renders the same samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "audio_writer.h"

enum class Instrument { Piano, Pad, Bass, Bell, Pluck, Hat, Kick, Glass };

struct Note {
  double beat;    // start, in beats
  double length;  // in beats
  int midi;       // 60 = middle C
  float velocity;
};

struct Part {
  Instrument instrument;
  float gain;
  float pan;  // -1 left … +1 right
  std::vector<Note> notes;
};

// Appends notes written as "C4 E4/2 r/2 A3+C4+E4/4 ..." (length in beats after '/', default 1;
// '+' joins a chord; 'r' is a rest), starting at the beat; returns the beat after the last note.
double AddNotes(Part& part, double beat, const std::string& text, float velocity = 0.8f);

// Renders a loop of exactly `beats` beats: sound that rings past the end is folded back onto
// the start, so that the loop point is seamless.
Pcm RenderLoop(const std::vector<Part>& parts, double bpm, double beats);

// One note of an instrument, mono, at the rate, added into out from the frame.
void RenderNote(std::vector<float>& mono, int rate, Instrument ins, double freq, double start,
                double seconds, float velocity, uint32_t seed);
double MidiToHz(double midi);
