// MPEG audio (layers I, II and III) decoded by libmpg123 from the payloads of one program-stream
// audio stream, as 16-bit stereo at IMovieStream::kSoundRate: mono is doubled and other rates
// are resampled with libsoxr. A stream whose format changes midway ends there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/mpeg/program_stream.h"

struct mpg123_handle_struct;
struct soxr;

class CMpegSound {
 public:
  CMpegSound(int fd, int64_t size, int streamId);
  ~CMpegSound();
  CMpegSound(const CMpegSound&) = delete;
  CMpegSound& operator=(const CMpegSound&) = delete;

  // Whether the decoder could be set up at all.
  bool Usable() const { return handle_ != nullptr; }
  // Appends the next decoded stretch of stereo frames to out (as interleaved samples); false once
  // the sound has ended and everything is out.
  bool Decode(std::vector<int16_t>& out);
  bool Ended() const { return ended_; }

 private:
  bool StartFormat();
  void Append(const int16_t* samples, size_t frames, std::vector<int16_t>& out);
  void Finish(std::vector<int16_t>& out);

  CProgramStreamReader reader_;
  int streamId_;
  mpg123_handle_struct* handle_ = nullptr;
  soxr* resampler_ = nullptr;
  long rate_ = 0;
  int channels_ = 0;
  bool inputEnded_ = false;
  bool ended_ = false;
  ProgramStreamPacket packet_;
  std::vector<int16_t> stereo_;
};
