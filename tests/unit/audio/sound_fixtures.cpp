/*
 * Makes test sounds in memory, decodes them with reference libraries and measures what a mixer
 * does with them. The tone, ramp and constant makers return interleaved 16-bit samples, which the
 * WAVE, Ogg and MP3 makers wrap into byte images. SoundRig packs such images into an archive,
 * opens it for the sound code and drives that on the virtual clock; the captured mix then goes to
 * the spectral and ramp readers. Encoders and decoders that need a real file share one temporary
 * directory and reuse fixed names there, so a later call overwrites the earlier file. SoundRig and
 * LogCapture switch global state (clock, log) in their constructors and back in their destructors,
 * so two of a kind should not overlap.
 */
#include "sound_fixtures.h"

#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>
#include <sndfile.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/log.h"
#include "platform/clock.h"
#include "resources/archive_writer.h"

namespace soundtest {

namespace {
// Low byte first, the order WAVE fields need whatever the host's own order: 0x1234 becomes 34 12.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The terminating zero is left out, so a four-letter chunk tag takes exactly four bytes.
void Append(Bytes& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

// A file that can't be opened gives an empty result, not an error; SndfileWav and Mp3 pass that on
// to the test.
Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
}  // namespace

std::vector<int16_t> Ramp(uint32_t frames) {
  std::vector<int16_t> pcm(frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    // Keeping 15 bits per channel leaves both samples non-negative, which is how RampIndex tells a
    // ramp frame. Frame 40000 is stored as left 7232, right 1, and 7232 + 1 * 32768 gives 40000
    // again. This holds for indexes below 2^30.
    pcm[2 * i] = static_cast<int16_t>(i & 0x7FFF);
    pcm[2 * i + 1] = static_cast<int16_t>(i >> 15);
  }
  return pcm;
}

// All channels carry the same wave, starting at phase 0. The amplitude is in sample units and must
// stay within 32767, or the rounded value no longer fits the 16-bit sample.
std::vector<int16_t> Tone(uint32_t frames, int channels, uint32_t rate, double hz, double amplitude) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
  for (uint32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      pcm[static_cast<size_t>(i) * channels + c] =
          static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
  return pcm;
}

std::vector<int16_t> Constant(uint32_t frames, int channels, int16_t value) {
  return std::vector<int16_t>(static_cast<size_t>(frames) * channels, value);
}

// The format fields are written just as given, without checking that they agree with each other or
// with the data, so a caller can also describe a format that doesn't match its bytes.
Bytes WavRaw(uint16_t tag, int channels, uint32_t rate, uint16_t blockAlign, uint16_t bits, const Bytes& data) {
  Bytes b;
  Append(b, "RIFF");
  // The RIFF size leaves out its own tag and size field: 4 for "WAVE", 8 + 16 for the format chunk
  // and 8 for the data chunk's head make 36. With 4 data bytes the field says 40 and the image is
  // 48 bytes long.
  Put32(b, static_cast<uint32_t>(36 + data.size()));
  Append(b, "WAVEfmt ");
  Put32(b, 16);
  Put16(b, tag);
  Put16(b, static_cast<uint16_t>(channels));
  Put32(b, rate);
  // Bytes per second, e.g. 44100 * 4 = 176400 for 16-bit stereo.
  Put32(b, rate * blockAlign);
  Put16(b, blockAlign);
  Put16(b, bits);
  Append(b, "data");
  Put32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes Wav(const std::vector<int16_t>& pcm, int channels, uint32_t rate) {
  Bytes data;
  for (int16_t s : pcm) Put16(data, static_cast<uint16_t>(s));
  // Format tag 1 is integer PCM; a frame takes two bytes per channel.
  return WavRaw(1, channels, rate, static_cast<uint16_t>(2 * channels), 16, data);
}

Bytes Ogg(const std::vector<int16_t>& pcm, int channels, uint32_t rate) {
  return OggLink(pcm, channels, rate, 12345, OggHeaderDamage::kNone);
}

Bytes OggLink(const std::vector<int16_t>& pcm, int channels, uint32_t rate, int serial, OggHeaderDamage damage) {
  Bytes out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, static_cast<long>(rate), 0.4f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  // The analysis state is built from the filled-in vi, and the block from that state, so these
  // calls can't change places.
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  // The damaged forms are copies of the packets (the encoder owns them).
  Bytes ident(header.packet, header.packet + header.bytes), comment(comm.packet, comm.packet + comm.bytes),
      setup(code.packet, code.packet + code.bytes);
  // A Vorbis header packet starts with a type byte followed by "vorbis", so changing byte 1 spoils
  // the signature and leaves the type alone. In the identification header the rate follows type
  // (1), signature (6), version (4) and channel count (1), hence offset 12.
  switch (damage) {
    case OggHeaderDamage::kNone:
    case OggHeaderDamage::kOnlyFirstPage: break;
    case OggHeaderDamage::kNotVorbis: ident[1] = 'W'; break;
    case OggHeaderDamage::kIdentification: std::memset(ident.data() + 12, 0, 4); break;  // a rate of 0
    case OggHeaderDamage::kComment: comment[1] = 'W'; break;
    case OggHeaderDamage::kSetup: setup[1] = 'W'; break;
  }
  // The packets are pointed at the copies before they enter the stream. libogg computes the
  // checksums when it forms pages, so they match the damaged bytes.
  header.packet = ident.data();
  comm.packet = comment.data();
  code.packet = setup.data();
  ogg_page og;
  auto emit = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  ogg_stream_packetin(&os, &header);
  // libogg puts the first packet on a page of its own, so leaving out the other two gives a link
  // of just that page. The flush loop below forces the headers out, so that audio starts on a new
  // page as Vorbis requires.
  if (damage != OggHeaderDamage::kOnlyFirstPage) {
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
  }
  while (ogg_stream_flush(&os, &og)) emit(og);
  size_t frames = pcm.size() / channels;
  size_t pos = 0;
  // Starting with eos set skips the encoding loop altogether for a link that ends after its first
  // page.
  bool eos = damage == OggHeaderDamage::kOnlyFirstPage;
  while (!eos) {
    size_t n = std::min<size_t>(1024, frames - pos);
    if (n == 0) {
      // Writing 0 samples tells the encoder that the input is over. It then marks its last packet,
      // and the page carrying that mark ends the outer loop. Empty input gets here on the first
      // turn.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      // libvorbis wants one float array per channel in ±1, so the samples are de-interleaved and
      // divided by 32768.
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = pcm[(pos + i) * channels + c] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    }
    // One write can yield no block or several, a block can yield packets and packets can fill
    // pages, so each level is drained before more samples go in.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          emit(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // Torn down in reverse order of setup; vi goes last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

namespace {
// libsndfile writing into a file of our temporary directory, read back whole.
Bytes SndfileWav(const std::vector<int16_t>& pcm, int channels, uint32_t rate, int format, uint32_t mask) {
  std::string path = TempDir() + "/sndfile.wav";
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = static_cast<int>(rate);
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // libsndfile refuses some combinations of format, channels and rate; the caller then gets an
  // empty image.
  if (!f) return {};
  if (mask) {
    // Speaker positions in the order of the mask's bits (the WAVE channel order).
    static const int kPositions[] = {SF_CHANNEL_MAP_LEFT,          SF_CHANNEL_MAP_RIGHT,
                                     SF_CHANNEL_MAP_CENTER,        SF_CHANNEL_MAP_LFE,
                                     SF_CHANNEL_MAP_REAR_LEFT,     SF_CHANNEL_MAP_REAR_RIGHT,
                                     SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER, SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER,
                                     SF_CHANNEL_MAP_REAR_CENTER,   SF_CHANNEL_MAP_SIDE_LEFT,
                                     SF_CHANNEL_MAP_SIDE_RIGHT};
    // Each set bit adds one position, lowest bit first: mask 0x33 gives left, right, rear left,
    // rear right. libsndfile expects one entry per channel, so the mask needs as many set bits as
    // there are channels. Bits from 11 up are ignored.
    std::vector<int> map;
    for (int bit = 0; bit < 11; ++bit)
      if (mask & (1u << bit)) map.push_back(kPositions[bit]);
    sf_command(f, SFC_SET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int)));
  }
  sf_writef_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size() / channels));
  // Closing completes the header and writes out what is buffered, so the file may be read back
  // only after this.
  sf_close(f);
  return ReadFile(path);
}
}  // namespace

Bytes ImaAdpcmWav(const std::vector<int16_t>& pcm, int channels, uint32_t rate) {
  Bytes wav = SndfileWav(pcm, channels, rate, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 0);
  // libsndfile counts the padding of the last block in "fact"; other writers give the sound's
  // own length, as here.
  for (size_t i = 12; i + 12 <= wav.size(); ++i) {
    if (std::memcmp(wav.data() + i, "fact", 4) != 0) continue;
    uint32_t frames = static_cast<uint32_t>(pcm.size() / channels);
    // The count follows the four-byte tag and four-byte chunk size, hence i + 8. 700 frames are
    // stored as BC 02 00 00. The loop bound guarantees that these bytes exist, and an empty image
    // passes through untouched.
    for (int k = 0; k < 4; ++k) wav[i + 8 + k] = static_cast<uint8_t>(frames >> (8 * k));
    break;
  }
  return wav;
}

Bytes ExtensibleWav(const std::vector<int16_t>& pcm, int channels, uint32_t rate, uint32_t mask) {
  return SndfileWav(pcm, channels, rate, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, mask);
}

Bytes FloatWav(const std::vector<float>& samples, int channels, uint32_t rate) {
  Bytes data;
  for (float v : samples) {
    uint32_t bits;
    // Copies the bit pattern instead of converting the value: 0.5 is 0x3F000000 and is stored as
    // 00 00 00 3F.
    std::memcpy(&bits, &v, 4);
    Put32(data, bits);
  }
  return WavRaw(3, channels, rate, static_cast<uint16_t>(4 * channels), 32, data);
}

namespace {
std::vector<double> Windowed(const std::vector<int16_t>& mix, int channel, size_t from, size_t frames) {
  std::vector<double> x;
  // The window divides by frames - 1, so at least two frames are needed. A range reaching past the
  // end of the mix also gives an empty vector, which AmplitudeOf reads as 0.
  if (frames < 2 || (from + frames) * 2 > mix.size()) return x;
  x.resize(frames);
  for (size_t i = 0; i < frames; ++i)
    x[i] = (0.5 - 0.5 * std::cos(2 * M_PI * i / (frames - 1))) * mix[2 * (from + i) + channel];
  return x;
}

// Correlates the windowed samples with a rotating phasor at hz. A sine of amplitude A gives about
// half of A times the window's sum, that is A(n - 1) / 4, so the result is scaled by 4 / (n - 1).
// The sample rate is fixed at 44100.
double AmplitudeOf(const std::vector<double>& x, double hz) {
  if (x.empty()) return 0;
  // A rotating phasor instead of a sine and cosine per sample.
  const double w = 2 * M_PI * hz / 44100.0;
  const double cr = std::cos(w), ci = -std::sin(w);
  double re = 0, im = 0, pr = 1, pi = 0;
  for (double v : x) {
    re += v * pr;
    im += v * pi;
    // The new real part waits in nr because the imaginary part still needs the old pr.
    double nr = pr * cr - pi * ci;
    pi = pr * ci + pi * cr;
    pr = nr;
  }
  // The Hann window's sum is (n − 1) / 2.
  return 4 * std::sqrt(re * re + im * im) / static_cast<double>(x.size() - 1);
}
}  // namespace

double ToneAmplitude(const std::vector<int16_t>& mix, int channel, size_t from, size_t frames, double hz) {
  return AmplitudeOf(Windowed(mix, channel, from, frames), hz);
}

double StrongestOther(const std::vector<int16_t>& mix, int channel, size_t from, size_t frames,
                      const std::vector<double>& exclude, double* atHz) {
  std::vector<double> x = Windowed(mix, channel, from, frames);
  double worst = 0;
  // Probes every 10 Hz, each time over the whole window. Excluding 1000 skips 850 to 1150, so 840
  // and 1160 are the nearest probes. If no probe reads above 0, atHz is left as it was.
  for (double hz = 50; hz < 22000; hz += 10) {
    bool near = false;
    for (double e : exclude) near = near || std::fabs(hz - e) <= 150;
    if (near) continue;
    double a = AmplitudeOf(x, hz);
    if (a > worst) {
      worst = a;
      if (atHz) *atHz = hz;
    }
  }
  return worst;
}

// Ratios of zero or less have no logarithm and read as -400 instead; 0.1 gives -20.
double Db(double ratio) { return ratio > 0 ? 20 * std::log10(ratio) : -400; }

std::vector<int16_t> DecodeOgg(const Bytes& ogg) {
  std::vector<int16_t> pcm;
  std::string path = TempDir() + "/ref.ogg";
  {
    // The inner scope closes the file, so that its bytes are written out before libvorbisfile
    // opens it.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
  }
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return pcm;
  char buf[4096];
  int section;
  long n;
  // Asks for little-endian, two-byte, signed samples. The result counts bytes, hence n / 2
  // samples; 0 is the end, and a negative value reports a gap or damage, after which reading goes
  // on.
  while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) != 0) {
    if (n < 0) continue;
    const int16_t* s = reinterpret_cast<const int16_t*>(buf);
    pcm.insert(pcm.end(), s, s + n / 2);
  }
  ov_clear(&vf);
  return pcm;
}

std::vector<int16_t> DecodeWithSndfile(const Bytes& wav, size_t frames) {
  std::string path = TempDir() + "/ref.wav";
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  // Limited to what the header promises before allocating, then cut again below to the frames
  // really read.
  frames = std::min(frames, static_cast<size_t>(info.frames));
  std::vector<int16_t> pcm(frames * static_cast<size_t>(info.channels));
  pcm.resize(static_cast<size_t>(sf_readf_short(f, pcm.data(), static_cast<sf_count_t>(frames))) * info.channels);
  sf_close(f);
  return pcm;
}

bool HaveLame() { return std::system("command -v lame >/dev/null 2>&1") == 0; }

Bytes Mp3(const std::vector<int16_t>& pcm, int channels, uint32_t rate) {
  if (!HaveLame()) return {};
  std::string dir = TempDir();
  std::string in = dir + "/in.wav", out = dir + "/out.mp3";
  Bytes wav = Wav(pcm, channels, rate);
  {
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }
  // The paths are our own temporary directory (mkdtemp), no outside input.
  std::string cmd = "lame --quiet --noreplaygain -t -b 128 '" + in + "' '" + out + "'";
  // A failing encoder gives the same empty result as a missing one.
  if (std::system(cmd.c_str()) != 0) return {};
  return ReadFile(out);
}

// The temporary directory goes when the program ends.
struct TempDirRemover {
  std::string path;
  ~TempDirRemover() {
    // TempDir falls back to /tmp itself, whose contents belong to others and must not be deleted.
    if (path.empty() || path == "/tmp") return;
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) unlink((path + "/" + e->d_name).c_str());
      closedir(d);
    }
    // Succeeds only on an empty directory. The loop above unlinks plain files and doesn't descend,
    // so a subdirectory would keep the whole directory in place.
    rmdir(path.c_str());
  }
};

std::string TempDir() {
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/krv_sound_XXXXXX";
    char* d = mkdtemp(pattern);
    dir = d ? d : "/tmp";
    // Static, so its destructor runs at program exit. It keeps its own copy of the path and
    // doesn't depend on dir still existing then.
    static TempDirRemover remover;
    remover.path = dir;
  }
  return dir;
}

LogCapture::LogCapture() {
  static int serial = 0;
  // Numbered so that each capture starts with its own file; a leftover of the same name is removed
  // before the log is pointed at it.
  path_ = TempDir() + "/log" + std::to_string(++serial) + ".txt";
  std::remove(path_.c_str());
  g_log.SetPath(path_);
  g_log.SetMode(1);
}

// Goes back to mode 0 and the fixed default path, not to whatever was set before the capture.
LogCapture::~LogCapture() {
  g_log.SetMode(0);
  g_log.SetPath("errorlog.txt");
}

std::vector<std::string> LogCapture::Lines() const {
  std::vector<std::string> lines;
  std::ifstream f(path_);
  std::string line;
  while (std::getline(f, line)) {
    // "MM/DD/YY HH:MM:SS : text"
    size_t p = line.find(" : ");
    // Cuts at the first separator only, so a " : " inside the message survives. Lines without one
    // are kept whole.
    lines.push_back(p == std::string::npos ? line : line.substr(p + 3));
  }
  return lines;
}

bool LogCapture::Contains(const std::string& text) const {
  for (const std::string& l : Lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Joins the two 15-bit halves that Ramp wrote. A negative sample in either channel can't come from
// a ramp. The frame must lie inside the mix.
long RampIndex(const std::vector<int16_t>& mix, size_t frame) {
  int16_t l = mix[2 * frame], r = mix[2 * frame + 1];
  if (l < 0 || r < 0) return -1;
  return static_cast<long>(l) | (static_cast<long>(r) << 15);
}

SoundRig::SoundRig() {
  // The virtual clock comes first because the pump takes its starting time from it, and the
  // manager must be initialised before its device is handed to the pump.
  UseVirtualClock(1000);
  manager.Init(nullptr);
  pump = std::make_unique<CVirtualSoundPump>(*manager.Device(), TimeGetTime());
  pump->SetCapture(true);
  pump->InstallClockListener();
  sound.Bind(&manager, &tasks, &receivers);
  dir_ = TempDir();
}

SoundRig::~SoundRig() {
  // Tasks and pump go while the manager and the virtual clock are still there; real time returns
  // last.
  tasks.Clear();
  pump.reset();
  UseRealClock();
}

void SoundRig::SetFiles(const std::vector<std::pair<std::string, Bytes>>& files) {
  std::vector<std::string> names;
  for (auto& f : files) names.push_back(f.first);
  ArchiveWriteOptions options;
  std::string error;
  // Each call writes a new archive, so files set earlier are not overwritten while the three
  // archives may still have them open.
  static int serial = 0;
  std::string path = dir_ + "/fixture" + std::to_string(++serial) + ".arc";
  bool ok = WriteArchiveFile(
      path, names,
      [&](size_t i, std::vector<uint8_t>& data, std::string&) {
        data = files[i].second;
        return true;
      },
      options, error);
  if (!ok) std::fprintf(stderr, "fixture archive: %s\n", error.c_str());
  for (CArchive* a : {&bgm, &se, &voice}) {
    a->SetKey("");
    a->Open(path.c_str());
    a->SetCacheLimit(0);
  }
  sound.BindArchives(&bgm, &se, &voice);
}

void SoundRig::Run(uint32_t ms, uint32_t stepMs) {
  // The last step is shortened to land exactly on ms: 10 ms in steps of 4 runs 4, 4, 2. stepMs
  // must not be 0, or t would stand still. Time moves before the tasks run, so they see the new
  // time.
  for (uint32_t t = 0; t < ms; t += stepMs) {
    AdvanceVirtualClock(std::min(stepMs, ms - t));
    tasks.Run(0);
    if (lowerMusic) sound.LowerMusicDuringVoice();
  }
}

}  // namespace soundtest
