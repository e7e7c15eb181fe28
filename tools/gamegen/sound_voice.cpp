// Speech-like voices from the recipe table game/sound/voices.csv: each line names the output
// file, the speaker and the reading in kana. The reading is cut into morae; each mora is a
// consonant (a noise burst, a nasal murmur or a flap) followed by a vowel sung through three
// formant resonators over a glottal pulse train, with the pitch falling across the phrase.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "canvas.h"
#include "jobs.h"
#include "platform/paths.h"
#include "synth.h"
#include "utf8.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.141592653589793;

struct Voice {
  double f0;         // starting pitch in Hz
  double formant;    // formant scale (shorter vocal tract → higher formants)
  double breath;     // noise mixed into the voicing
};
// The two speakers, and both as ten-year-olds for the memory of seven years ago.
const std::map<std::string, Voice> kVoices = {{"hinata", {255, 1.17, 0.05}},
                                              {"minato", {128, 1.0, 0.04}},
                                              {"hinata_child", {300, 1.28, 0.05}},
                                              {"minato_child", {240, 1.22, 0.05}}};

struct Mora {
  std::string consonant;  // "", "k", "s", "sh", "n", ..., "N" (ん), "Q" (っ), "pause"
  char vowel;             // a i u e o, or 0
  double length;          // seconds
};

struct Formants {
  double f1, f2, f3;
};
Formants VowelFormants(char v) {
  switch (v) {
    case 'a': return {800, 1250, 2600};
    case 'i': return {300, 2300, 3000};
    case 'u': return {350, 1350, 2400};
    case 'e': return {500, 1900, 2600};
    default: return {480, 850, 2500};
  }
}

// The katakana block lies 0x60 above the hiragana block, so カ (U+30AB) becomes か (U+304B). The
// long mark ー is outside the converted range and passes through unchanged, which Morae relies on
// to lengthen the previous mora.
std::u32string ToHiragana(const std::u32string& s) {
  std::u32string o;
  for (char32_t c : s) o.push_back(c >= 0x30A1 && c <= 0x30F6 ? c - 0x60 : c);
  return o;
}

// The five kana stand in the order a i u e o, so one index picks the consonant here and the vowel
// letter in kVowels.
struct KanaRow {
  const char32_t* kana;
  const char* consonant[5];
};
const KanaRow kRows[] = {
    {U"あいうえお", {"", "", "", "", ""}},          {U"かきくけこ", {"k", "k", "k", "k", "k"}},
    {U"がぎぐげご", {"g", "g", "g", "g", "g"}},     {U"さしすせそ", {"s", "sh", "s", "s", "s"}},
    {U"ざじずぜぞ", {"z", "j", "z", "z", "z"}},     {U"たちつてと", {"t", "ch", "ts", "t", "t"}},
    {U"だぢづでど", {"d", "j", "z", "d", "d"}},     {U"なにぬねの", {"n", "n", "n", "n", "n"}},
    {U"はひふへほ", {"h", "h", "f", "h", "h"}},     {U"ばびぶべぼ", {"b", "b", "b", "b", "b"}},
    {U"ぱぴぷぺぽ", {"p", "p", "p", "p", "p"}},     {U"まみむめも", {"m", "m", "m", "m", "m"}},
    {U"らりるれろ", {"r", "r", "r", "r", "r"}},
};
const char kVowels[] = "aiueo";

// Works in one pass: full-size kana and punctuation append a mora, while small kana and ー change
// the last one and are ignored at the very start. For example きょう gives k+i, which ょ turns into
// ky+o, then a bare u: 0.14 + 0.11 = 0.25 s. Characters that no case knows, such as kanji, are
// dropped silently. A ？ anywhere in the reading sets question.
std::vector<Mora> Morae(const std::u32string& reading, bool& question) {
  std::vector<Mora> m;
  question = false;
  for (char32_t c : ToHiragana(reading)) {
    bool found = false;
    for (const KanaRow& row : kRows)
      for (int i = 0; i < 5 && !found; ++i)
        if (row.kana[i] == c) {
          std::string k = row.consonant[i];
          bool fricative = k == "s" || k == "sh" || k == "h" || k == "f" || k == "ts" || k == "ch";
          m.push_back({k, kVowels[i], (k.empty() ? 0.11 : fricative ? 0.16 : 0.14)});
          found = true;
        }
    if (found) continue;
    switch (c) {
      case U'や': m.push_back({"y", 'a', 0.13}); break;
      case U'ゆ': m.push_back({"y", 'u', 0.13}); break;
      case U'よ': m.push_back({"y", 'o', 0.13}); break;
      case U'わ': m.push_back({"w", 'a', 0.13}); break;
      case U'を': m.push_back({"", 'o', 0.12}); break;
      case U'ん': m.push_back({"N", 0, 0.09}); break;
      case U'っ': m.push_back({"Q", 0, 0.07}); break;
      case U'ゃ': case U'ゅ': case U'ょ':
        if (!m.empty()) {
          m.back().vowel = c == U'ゃ' ? 'a' : c == U'ゅ' ? 'u' : 'o';
          // Consonants such as sh, ch and j are left alone, so しゃ becomes sh+a. Speak tests for
          // the trailing y to start the formants from i.
          if (m.back().consonant.empty() || m.back().consonant == "k" || m.back().consonant == "n" ||
              m.back().consonant == "r" || m.back().consonant == "m" || m.back().consonant == "h")
            m.back().consonant += "y";
        }
        break;
      case U'ぁ': case U'ぃ': case U'ぅ': case U'ぇ': case U'ぉ':
        // Small and full-size vowels alternate in Unicode, hence the division by two: ぇ is 6 above
        // ぁ and gives index 3, 'e'. This turns ふぁ into f+a.
        if (!m.empty()) m.back().vowel = "aiueo"[(c - U'ぁ') / 2];
        break;
      case U'ー':
        if (!m.empty()) m.back().length += 0.1;
        break;
      case U'、': case U',': m.push_back({"pause", 0, 0.18}); break;
      case U'。': case U'！': case U'…': m.push_back({"pause", 0, 0.28}); break;
      case U'？': question = true; m.push_back({"pause", 0, 0.2}); break;
      case U' ': case U'　': m.push_back({"pause", 0, 0.1}); break;
      default: break;
    }
  }
  return m;
}

// Two-pole resonator with gain normalised at its centre.
struct Resonator {
  double y1 = 0, y2 = 0;
  // The pole radius r comes from the bandwidth (90 Hz gives about 0.9936) and the pole angle from
  // the frequency. Both are worked out anew on each call while y1 and y2 carry on, so the
  // frequency may move from sample to sample without restarting the filter.
  double Step(double x, double freq, double bandwidth) {
    double r = std::exp(-kPi * bandwidth / kRate);
    double c = 2 * r * std::cos(2 * kPi * freq / kRate);
    double y = (1 - r) * x + c * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Sums the mora lengths to size the buffer, then synthesises the morae one after another and
// finally scales the result. The same voice, reading and seed give the same samples. An empty
// reading yields 0.33 s of silence.
Pcm Speak(const Voice& voice, const std::u32string& reading, uint32_t seed) {
  bool question = false;
  std::vector<Mora> morae = Morae(reading, question);
  double total = 0.08;
  for (const Mora& m : morae) total += m.length;
  // The 0.08 s before the first mora and this 0.25 s after the last are never written, so they
  // stay silent. Together they are the 0.33 taken off again for voicedTotal.
  total += 0.25;
  std::vector<float> out(size_t(total * kRate), 0.0f);
  Random rnd(seed);
  // Filters, phase and smoothed levels live outside the mora loop, so each mora goes on from the
  // state the previous one left. Resetting them per mora would break the waveform at the joins.
  Resonator r1, r2, r3, nasal, noiseBand;
  double phase = 0, f1 = 500, f2 = 1500, f3 = 2500, amp = 0, lp = 0, nasalMix = 0, noiseAmp = 0;
  size_t k = size_t(0.08 * kRate);
  double elapsed = 0, voicedTotal = total - 0.33;
  for (size_t mi = 0; mi < morae.size(); ++mi) {
    const Mora& m = morae[mi];
    size_t n = size_t(m.length * kRate);
    std::string con = m.consonant;
    bool stop = con == "k" || con == "t" || con == "p" || con == "g" || con == "d" || con == "b" || con == "ky";
    bool fric = con == "s" || con == "sh" || con == "h" || con == "f" || con == "ts" || con == "ch" || con == "z" ||
                con == "j" || con == "hy";
    bool nasalCon = con == "n" || con == "m" || con == "N" || con == "ny" || con == "my";
    bool voicedCon = con == "g" || con == "d" || con == "b" || con == "z" || con == "j";
    // Seconds of the mora spent on the consonant; the vowel gets the rest. An s mora of 0.16 s has
    // 0.07 s of hiss and 0.09 s of vowel. N is a murmur for its whole length, set on the next
    // line.
    double conLen = con.empty() || con == "pause" || con == "Q" || con == "N" ? 0 : fric ? 0.07 : stop ? 0.035 : 0.045;
    if (con == "N") conLen = m.length;
    // Morae without a vowel still need formant targets because the filters keep running, so they
    // borrow those of u.
    Formants target = VowelFormants(m.vowel ? m.vowel : 'u');
    double noiseFreq = con == "s" || con == "z" || con == "ts" ? 6000 : con == "sh" || con == "j" || con == "ch" ? 3500
                       : con == "f" ? 1500 : 2200;
    for (size_t i = 0; i < n && k < out.size(); ++i, ++k) {
      double t = double(i) / kRate;
      double progress = (elapsed + t) / std::max(0.1, voicedTotal);
      // The pitch falls from 1.12 to 0.84 of f0 over the phrase, 285.6 to 214.2 Hz for hinata,
      // with a 5.5 Hz vibrato of 1.2 % on top. Pauses count towards progress too.
      double f0 = voice.f0 * (1.12 - 0.28 * progress) * (1 + 0.012 * std::sin(2 * kPi * 5.5 * (elapsed + t)));
      // A question bends the last fifth upwards: the factor grows from 1 to 1.36, so hinata ends
      // near 291 Hz instead of 214.
      if (question && progress > 0.8) f0 *= 1 + (progress - 0.8) * 1.8;
      bool inCon = t < conLen;
      double wantAmp = con == "pause" || con == "Q" ? 0 : inCon ? (nasalCon ? 0.35 : voicedCon ? 0.25 : 0.0) : 1.0;
      // Starts the fade 20 ms before a pause, so that the vowel has died away by the time the
      // pause begins.
      if (!inCon && t > m.length - 0.02 && mi + 1 < morae.size() && morae[mi + 1].consonant == "pause") wantAmp = 0;
      // Moves 0.4 % of the way per sample, a time constant of about 250 samples or 6 ms, so a step
      // in wantAmp becomes a short ramp.
      amp += (wantAmp - amp) * 0.004;
      // Formants glide towards the vowel (a glide starts from i or u).
      Formants start = con == "y" || (con.size() == 2 && con[1] == 'y') ? VowelFormants('i')
                       : con == "w" ? VowelFormants('u') : target;
      // Runs from 0 to 1 in the 60 ms after the consonant. Where start equals target, as for plain
      // consonants, it has no effect.
      double glide = SmoothStep(0, 0.06f, float(t - conLen));
      double tf1 = (start.f1 + (target.f1 - start.f1) * glide) * voice.formant;
      double tf2 = (start.f2 + (target.f2 - start.f2) * glide) * voice.formant;
      double tf3 = (start.f3 + (target.f3 - start.f3) * glide) * voice.formant;
      f1 += (tf1 - f1) * 0.003;
      f2 += (tf2 - f2) * 0.003;
      f3 += (tf3 - f3) * 0.003;
      phase += f0 / kRate;
      if (phase >= 1) phase -= 1;
      // Glottal pulse: an open phase rising and falling, then closed.
      double pulse = phase < 0.6 ? 0.5 * (1 - std::cos(kPi * phase / 0.6)) : std::cos(kPi * (phase - 0.6) / 0.8) * 0.5 + 0.0;
      double noise = rnd.Unit() * 2 - 1;
      double source = (pulse - 0.3) + noise * voice.breath;
      lp += (source - lp) * 0.5;
      // Every filter runs on every sample and the nasal and oral sounds cross-fade, so that a
      // change of consonant never clicks.
      nasalMix += ((nasalCon && inCon ? 1.0 : 0.0) - nasalMix) * 0.006;
      double oral = r1.Step(lp, f1, 90) * 1.0 + r2.Step(lp, f2, 120) * 0.6 + r3.Step(lp, f3, 180) * 0.3;
      double nose = nasal.Step(lp, 260 * voice.formant, 90) * 0.6;
      double v = (oral * (1 - nasalMix) + nose * nasalMix) * amp;
      double hiss = noiseBand.Step(noise, noiseFreq, 1800);
      double burst = 0;
      // The burst opens in 3 ms and has decayed to under 2 % of its level when the 35 ms of the
      // stop are over.
      if (inCon && stop) burst = SmoothStep(0, 0.003f, float(t)) * std::exp(-t * 120) * 0.5;
      // Friction swells over 20 ms and fades over the last 15 ms of the consonant. z and j get
      // this hiss together with the quiet voicing chosen in wantAmp.
      if (inCon && fric)
        burst = SmoothStep(0, 0.02f, float(t)) * (1 - SmoothStep(float(conLen) - 0.015f, float(conLen), float(t))) *
                (con == "h" ? 0.5 : 0.9);
      noiseAmp += (burst - noiseAmp) * 0.02;
      v += hiss * noiseAmp;
      if (con == "r" && inCon) v *= 0.4;
      out[k] += float(v * 0.9);
    }
    elapsed += m.length;
  }
  // Normalise to a comfortable level.
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  // A reading made only of silence has a peak of zero and must not be divided by it.
  if (peak > 0)
    for (float& s : out) s *= 0.6f / peak;
  Pcm p;
  p.samples.resize(out.size() * 2);
  for (size_t i = 0; i < out.size(); ++i) p.samples[2 * i] = p.samples[2 * i + 1] = out[i];
  return p;
}

}  // namespace

// Only queues the work; Speak runs when a job is executed. A bad line is reported and skipped
// while the remaining lines are still queued, and the result is then false.
bool AddVoiceJobs(std::vector<Job>& jobs, const OutputDirs& out) {
  std::string text;
  const std::string recipe = JoinPath(JoinPath(out.source, "sound"), "voices.csv");
  if (!ReadWholeFile(recipe, text)) {
    std::fprintf(stderr, "gamegen: cannot read %s\n", recipe.c_str());
    return false;
  }
  int serial = 3000, lineNo = 0;
  bool ok = true;
  for (const std::string& line : SplitLines(text)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = SplitFields(line);
    auto voice = f.size() == 3 ? kVoices.find(f[1]) : kVoices.end();
    // A line without exactly three fields has already been given the end iterator, so f[0] is only
    // looked at when it exists.
    if (voice == kVoices.end() || f[0].size() > 31) {
      std::fprintf(stderr, "%s:%d: expected file,speaker,reading (speakers: hinata, minato, hinata_child, minato_child)\n",
                   recipe.c_str(), lineNo);
      ok = false;
      continue;
    }
    std::string path = JoinPath(out.voice, f[0]);
    Voice v = voice->second;
    std::u32string reading = DecodeUtf8(f[2]);
    // Serves as noise seed and as the last argument of WriteOgg. It counts valid lines only, so
    // inserting a recipe line shifts the number, and with it the noise, of those after it.
    int s = ++serial;
    // Everything is captured by value because the job outlives this loop iteration.
    jobs.push_back({f[0], [path, v, reading, s] { return WriteOgg(path, Speak(v, reading, uint32_t(s)), 0.3f, s); }});
  }
  return ok;
}
