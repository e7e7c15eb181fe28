/*
 * Turns the packets of one audio stream into 16-bit stereo at a fixed rate. Each Decode call asks
 * libmpg123 for a frame, feeds it the reader's next payload when it runs short, and hands the
 * samples to Append, which doubles mono and resamples where needed. StartFormat has to settle the
 * rate and channel count before Append runs, since both steps depend on them. When the loop stops
 * without a frame, Finish drains the resampler and marks the end.
 */
#include "resources/mpeg/mpeg_sound.h"

#include <mpg123.h>
#include <soxr.h>

#include <mutex>

#include "resources/movie_stream.h"

namespace {
// Consecutive frames the decoder may refuse before the sound counts as ended.
constexpr int kMaxConsecutiveErrors = 64;
}  // namespace

CMpegSound::CMpegSound(int fd, int64_t size, int streamId) : reader_(fd, size), streamId_(streamId) {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
  int error = 0;
  handle_ = mpg123_new(nullptr, &error);
  if (!handle_) return;
  mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // All output formats are cleared and only signed 16-bit is allowed again, at each rate the
  // library lists, because Append reads the decoder's bytes as int16_t.
  mpg123_format_none(handle_);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  bool any = false;
  for (size_t i = 0; i < count; ++i)
    any |= mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK;
  // In feed mode the decoder opens no file and gets its data through mpg123_feed. A null handle_
  // records a failed set-up, and Decode then returns false at once.
  if (!any || mpg123_open_feed(handle_) != MPG123_OK) {
    mpg123_delete(handle_);
    handle_ = nullptr;
  }
}

CMpegSound::~CMpegSound() {
  soxr_delete(resampler_);
  if (handle_) mpg123_delete(handle_);
}

bool CMpegSound::StartFormat() {
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_SIGNED_16 ||
      rate <= 0 || (channels != 1 && channels != 2))
    return false;
  // The first format stays: a change midway (damaged or joined streams) ends the sound.
  if (rate_ != 0) return rate == rate_ && channels == channels_;
  rate_ = rate;
  channels_ = channels;
  if (rate_ == IMovieStream::kSoundRate) return true;
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags = SOXR_NO_DITHER;  // digital silence stays silence
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  // Two channels even for a mono source, because Append doubles the samples before they get here.
  resampler_ = soxr_create(double(rate_), double(IMovieStream::kSoundRate), 2, &error, &io, &quality, &runtime);
  if (error) {
    soxr_delete(resampler_);
    resampler_ = nullptr;
  }
  return resampler_ != nullptr;
}

void CMpegSound::Append(const int16_t* samples, size_t frames, std::vector<int16_t>& out) {
  const int16_t* stereo = samples;
  if (channels_ == 1) {
    stereo_.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) stereo_[2 * i] = stereo_[2 * i + 1] = samples[i];
    stereo = stereo_.data();
  }
  if (!resampler_) {
    out.insert(out.end(), stereo, stereo + frames * 2);
    return;
  }
  // The resampler takes the input in as many rounds as its output needs room.
  size_t taken = 0;
  for (int round = 0; taken < frames && round < 64; ++round) {
    // Expected output plus a margin: at half the output rate, 1152 frames give 2304 + 1024 = 3328.
    // The round limit keeps the loop finite should the resampler stop taking input.
    const size_t room = (frames - taken) * IMovieStream::kSoundRate / size_t(rate_) + 1024;
    const size_t at = out.size();
    out.resize(at + room * 2);
    size_t used = 0, made = 0;
    soxr_process(resampler_, stereo + taken * 2, frames - taken, &used, out.data() + at, room, &made);
    out.resize(at + made * 2);
    taken += used;
  }
}

void CMpegSound::Finish(std::vector<int16_t>& out) {
  ended_ = true;
  if (!resampler_) return;
  for (;;) {
    const size_t at = out.size(), room = 4096;
    out.resize(at + room * 2);
    size_t made = 0;
    // A null input tells soxr that the sound is over, so it gives out the tail it still holds,
    // until a round makes nothing.
    soxr_process(resampler_, nullptr, 0, nullptr, out.data() + at, room, &made);
    out.resize(at + made * 2);
    if (made == 0) break;
  }
}

// True means one frame was decoded, though the resampler may hold it back and leave out unchanged;
// the call that returns false may still have added the tail. The error count is local, so it
// starts afresh after each decoded frame.
bool CMpegSound::Decode(std::vector<int16_t>& out) {
  if (ended_ || !handle_) return false;
  int errors = 0;
  for (;;) {
    off_t frameNumber = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    const int r = mpg123_decode_frame(handle_, &frameNumber, &audio, &bytes);
    if (r == MPG123_NEW_FORMAT) {
      if (!StartFormat()) break;
      continue;
    }
    if (r == MPG123_OK) {
      if (rate_ == 0 && !StartFormat()) break;
      if (bytes == 0) continue;
      // Bytes to frames: 4608 bytes of stereo are 4608 / (2 * 2) = 1152 frames.
      Append(reinterpret_cast<const int16_t*>(audio), bytes / (2 * size_t(channels_)), out);
      return true;
    }
    if (r == MPG123_NEED_MORE || r == MPG123_DONE) {
      // Asking for more after the input has ended means the decoder has nothing left; the first
      // failed read only sets the flag, so that buffered frames still come out.
      if (inputEnded_) break;
      if (!reader_.Next(streamId_, packet_)) {
        inputEnded_ = true;
        continue;
      }
      if (!packet_.payload.empty() &&
          mpg123_feed(handle_, packet_.payload.data(), packet_.payload.size()) != MPG123_OK && ++errors > kMaxConsecutiveErrors)
        break;
      continue;
    }
    if (++errors > kMaxConsecutiveErrors) break;
  }
  Finish(out);
  return false;
}
