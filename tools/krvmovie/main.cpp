// krvmovie: makes a movie file the game can play with MoviePlay, from pictures and a sound.
//   krvmovie OUT.mpg --fps N [--size WxH] [--sound FILE.wav] FRAME...
// A FRAME is a 24-bit BMP file or "#RRGGBB" (a picture of one colour); "FRAME*N" repeats it N
// times. Every picture must have the movie's size (the first BMP's, or --size). The sound is a
// 16-bit PCM WAV file at 44100 Hz, mono or stereo. Exit code 0 on success, 1 with a reason.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/riff_reader.h"
#include "platform/paths.h"
#include "resources/dib.h"
#include "resources/movie_encoder.h"

namespace {

// Rows are packed without padding, blue first: a picture 2 pixels wide has 6 bytes per row, where
// a BMP file stores 8. main relies on this when it passes width * 3 as the stride.
struct Picture {
  std::vector<uint8_t> bgr;  // rows of width × 3 bytes
  int width = 0, height = 0;
};

int Fail(const std::string& reason) {
  std::fprintf(stderr, "krvmovie: %s\n", reason.c_str());
  return 1;
}

// Splits "#RRGGBB" into its parts: "#FF8000" gives 255, 128, 0. False makes LoadPicture take the
// text as a file path.
bool ParseColour(const std::string& text, uint8_t& r, uint8_t& g, uint8_t& b) {
  if (text.size() != 7 || text[0] != '#') return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str() + 1, &end, 16);
  // strtoul stops at the first character that is no hex digit, so "#12345G" is refused here.
  if (*end) return false;
  r = uint8_t(v >> 16), g = uint8_t(v >> 8), b = uint8_t(v);
  return true;
}

// width and height serve only colour pictures, which have no size of their own. A BMP brings its
// own, and main compares it with the movie's.
bool LoadPicture(const std::string& spec, int width, int height, Picture& out, std::string& error) {
  uint8_t r, g, b;
  if (ParseColour(spec, r, g, b)) {
    // Zero means that neither --size nor an earlier picture has set the size.
    if (width <= 0) {
      error = spec + ": a colour picture needs --size or a BMP before it";
      return false;
    }
    out.width = width, out.height = height;
    out.bgr.resize(size_t(width) * height * 3);
    for (size_t i = 0; i < out.bgr.size(); i += 3) out.bgr[i] = b, out.bgr[i + 1] = g, out.bgr[i + 2] = r;
    return true;
  }
  std::string bytes;
  CDIB dib;
  if (!ReadWholeFile(spec, bytes) ||
      dib.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != CDIB::kOk) {
    error = spec + ": not a readable 24-bit BMP picture";
    return false;
  }
  out.width = dib.width, out.height = dib.height;
  out.bgr.resize(size_t(dib.width) * dib.height * 3);
  // Copying row by row leaves any padding between the rows of dib out of the packed buffer.
  for (int y = 0; y < dib.height; ++y) std::memcpy(&out.bgr[size_t(y) * dib.width * 3], dib.Pixel(0, y), size_t(dib.width) * 3);
  return true;
}

// Appends interleaved left and right samples; a mono file has each sample written twice, so the
// result is stereo in both cases.
bool LoadSound(const std::string& path, std::vector<int16_t>& stereo, std::string& error) {
  std::string bytes;
  RiffWave w;
  if (!ReadWholeFile(path, bytes) ||
      ParseRiffWave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &w) != kRiffOk) {
    error = path + ": not a readable WAV file";
    return false;
  }
  // Nothing here resamples or converts, so other formats are refused. Format tag 1 is PCM.
  if (w.formatTag != 1 || w.bitsPerSample != 16 || w.samplesPerSec != 44100 || (w.channels != 1 && w.channels != 2)) {
    error = path + ": the sound must be 16-bit PCM at 44100 Hz, mono or stereo";
    return false;
  }
  const size_t samples = w.dataSize / 2;
  // The bound drops an incomplete last frame: 5 samples of a stereo file give 2 frames and the
  // fifth is left out.
  for (size_t i = 0; i + w.channels <= samples; i += w.channels) {
    int16_t left, right;
    // memcpy reads the sample without requiring w.data to be aligned for int16_t.
    std::memcpy(&left, w.data + i * 2, 2);
    right = left;
    if (w.channels == 2) std::memcpy(&right, w.data + i * 2 + 2, 2);
    stereo.push_back(left);
    stereo.push_back(right);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, soundPath;
  int fps = 0, width = 0, height = 0;
  std::vector<std::string> frames;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Checked once for the three options that take a value, so each ++i below stays inside argv.
    if ((a == "--fps" || a == "--size" || a == "--sound") && i + 1 >= argc) return Fail(a + " needs a value");
    // atoi gives 0 for text that is not a number, which the check after the loop treats like a
    // missing --fps.
    if (a == "--fps") fps = std::atoi(argv[++i]);
    else if (a == "--size") {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return Fail("--size takes WIDTHxHEIGHT");
    } else if (a == "--sound") soundPath = argv[++i];
    else if (a == "--help") {
      std::printf("usage: krvmovie OUT.mpg --fps N [--size WxH] [--sound FILE.wav] FRAME...\n");
      return 0;
    } else if (out.empty()) out = a;
    else frames.push_back(a);
  }
  if (out.empty() || frames.empty() || fps == 0)
    return Fail("usage: krvmovie OUT.mpg --fps N [--size WxH] [--sound FILE.wav] FRAME...");

  std::vector<int16_t> sound;
  std::string error;
  // Loaded before the encoder opens, because Open must be told whether there is sound.
  if (!soundPath.empty() && !LoadSound(soundPath, sound, error)) return Fail(error);

  CMovieEncoder encoder;
  bool open = false;
  for (const std::string& f : frames) {
    std::string spec = f;
    long repeat = 1;
    // The last '*' counts: "a.bmp*12" gives "a.bmp" 12 times. With no digits after it strtol
    // returns 0, which the range check refuses.
    if (size_t star = f.rfind('*'); star != std::string::npos) {
      repeat = std::strtol(f.c_str() + star + 1, nullptr, 10);
      spec = f.substr(0, star);
      if (repeat <= 0 || repeat > 100000) return Fail(f + ": the repeat count must be 1 to 100000");
    }
    Picture p;
    if (!LoadPicture(spec, width, height, p, error)) return Fail(error);
    // Opening waits for the first picture because it fixes the size. Storing that size in width
    // and height also supplies it to later colour pictures.
    if (!open) {
      width = p.width, height = p.height;
      if (!encoder.Open(out, width, height, fps, !sound.empty(), error)) return Fail(error);
      // The encoder is given the count of left and right pairs, half the number of values.
      if (!sound.empty()) encoder.AddSound(sound.data(), sound.size() / 2);
      open = true;
    }
    // AddPicture gets a pointer and a stride but no buffer size, so a smaller picture would be
    // read past its end.
    if (p.width != width || p.height != height) return Fail(spec + ": the pictures differ in size");
    for (long n = 0; n < repeat; ++n)
      if (!encoder.AddPicture(p.bgr.data(), width * 3)) return Fail("the encoder failed");
  }
  // frames is not empty and each failure returns, so the encoder has been opened by this point.
  if (!encoder.Finish(error)) return Fail(error);
  return 0;
}
