/*
 * Turns interleaved float samples into sound files. WAV bytes are assembled in a string, Ogg pages
 * come from libvorbis, and MP3 goes through a temporary 16-bit WAV handed to a child process. The
 * WAV and Ogg paths build the whole file in memory and save it in one step, so a format the
 * encoder refuses leaves no output. Failures are printed to stderr and returned as false.
 */
#include "audio_writer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstring>

#include "platform/paths.h"

extern char** environ;

namespace {

bool Save(const std::string& path, const std::string& bytes) {
  if (!WriteFileAtomically(path, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "gamegen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Appends the low n bytes of v, lowest first as RIFF wants: 0x1234 with n = 2 gives 34, then 12.
void Put(std::string& o, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) o.push_back(char((v >> (8 * i)) & 255));
}

// The RIFF size counts what follows its own field: 36 header bytes plus the data. For 16-bit
// stereo at 44100 the byte rate is 44100 * 2 * 16 / 8 = 176400 and a frame takes 4 bytes.
std::string WavHeader(const Pcm& pcm, int format, int bits, size_t dataBytes) {
  std::string o = "RIFF";
  Put(o, uint32_t(36 + dataBytes), 4);
  o += "WAVEfmt ";
  Put(o, 16, 4);
  Put(o, uint32_t(format), 2);
  Put(o, uint32_t(pcm.channels), 2);
  Put(o, uint32_t(pcm.rate), 4);
  Put(o, uint32_t(pcm.rate * pcm.channels * bits / 8), 4);
  Put(o, uint32_t(pcm.channels * bits / 8), 2);
  Put(o, uint32_t(bits), 2);
  o += "data";
  Put(o, uint32_t(dataBytes), 4);
  return o;
}

float Limit(float v) { return v > 1 ? 1 : (v < -1 ? -1 : v); }

std::string EncodeWav16(const Pcm& pcm) {
  std::string o = WavHeader(pcm, 1, 16, pcm.samples.size() * 2);
  for (float s : pcm.samples) {
    // The cast truncates toward zero, so half a step is added away from zero first: 0.5 becomes
    // 16384 and -0.5 becomes -16384. Limit keeps the result within -32767..32767.
    int v = int(Limit(s) * 32767.0f + (s >= 0 ? 0.5f : -0.5f));
    Put(o, uint32_t(uint16_t(int16_t(v))), 2);
  }
  return o;
}

}  // namespace

bool WriteWav16(const std::string& path, const Pcm& pcm) { return Save(path, EncodeWav16(pcm)); }

bool WriteWavFloat(const std::string& path, const Pcm& pcm) {
  std::string o = WavHeader(pcm, 3, 32, pcm.samples.size() * 4);
  for (float s : pcm.samples) {
    uint32_t bits;
    float v = Limit(s);
    std::memcpy(&bits, &v, 4);
    Put(o, bits, 4);
  }
  return Save(path, o);
}

bool WriteOgg(const std::string& path, const Pcm& pcm, float quality, int serial) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, quality)) {
    vorbis_info_clear(&vi);
    std::fprintf(stderr, "gamegen: vorbis encoder refused the format for %s\n", path.c_str());
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "gamegen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  std::string out;
  auto emit = [&](ogg_page& og) {
    out.append(reinterpret_cast<const char*>(og.header), og.header_len);
    out.append(reinterpret_cast<const char*>(og.body), og.body_len);
  };
  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  // Flushing closes the header pages here, because Vorbis audio must begin on a fresh Ogg page.
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) emit(og);

  const size_t frames = pcm.Frames();
  const size_t chunk = 4096;
  bool eos = false;
  for (size_t pos = 0; !eos;) {
    size_t n = frames - pos < chunk ? frames - pos : chunk;
    if (n == 0) {
      // Zero frames tells the encoder that the input has ended, so it releases what it holds back
      // and marks the last packet. 10000 frames go in as 4096, 4096, 1808 and then 0.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int ch = 0; ch < pcm.channels; ++ch) buf[ch][i] = pcm.samples[(pos + i) * pcm.channels + ch];
      vorbis_analysis_wrote(&vd, int(n));
      pos += n;
    }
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
    if (n == 0) {
      while (ogg_stream_flush(&os, &og)) {
        emit(og);
        if (ogg_page_eos(&og)) eos = true;
      }
      // Ends the loop even if no page carried the end mark; another pass would only signal the end
      // again.
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return Save(path, out);
}

bool WriteMp3(const std::string& path, const Pcm& pcm, int kbps) {
  const std::string wav = path + ".tmp.wav";
  if (!Save(wav, EncodeWav16(pcm))) return false;
  const std::string rate = std::to_string(kbps);
  // Arguments go straight to the program, never through a shell.
  std::vector<std::string> args = {"lame", "--quiet", "-b", rate, "--cbr", "--resample", "44.1", "--noreplaygain", wav, path};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = -1;
  bool ok = posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) == 0 &&
            waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // Runs after success and failure alike, once the wait is over.
  unlink(wav.c_str());
  if (!ok) std::fprintf(stderr, "gamegen: lame could not encode %s\n", path.c_str());
  return ok;
}
