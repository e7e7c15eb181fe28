/*
 * Decodes a movie file with FFmpeg into pictures of a chosen size and pixel layout and into 16-bit
 * stereo sound. Open builds a State with two StreamReaders over one file descriptor, each with its
 * own demuxer, decoder and read position, so that pictures and sound advance independently.
 * NextPicture decodes and times a picture, KeepPicture sets it aside, and ConvertPicture scales
 * the kept one, which needs an earlier SetOutput. ReadSound pulls from the other reader through
 * the resampler into the pending buffer.
 */
#include "resources/ffmpeg/ffmpeg_movie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kIoBufferBytes = 64 * 1024;
// Consecutive packets or frames the decoder may refuse before the stream counts as ended.
constexpr int kMaxConsecutiveErrors = 64;
// A picture time further than this after the previous one is not believed (damaged timestamps
// must not freeze the movie); the picture follows the previous one at the frame rate instead.
constexpr uint32_t kMaxPictureGapMs = 5000;

// The file as FFmpeg sees it: bytes read with pread at a position of this reader's own.
struct FileSource {
  // Borrowed: State owns the descriptor and closes it after both readers are done.
  int fd = -1;
  int64_t size = 0;
  int64_t position = 0;
};

int ReadFile(void* opaque, uint8_t* buffer, int bytes) {
  auto* f = static_cast<FileSource*>(opaque);
  if (f->position >= f->size) return AVERROR_EOF;
  // pread leaves the descriptor's own offset alone, which is what lets two readers share it.
  const ssize_t n = pread(f->fd, buffer, static_cast<size_t>(bytes), f->position);
  if (n < 0) return AVERROR(EIO);
  // FFmpeg expects AVERROR_EOF and not 0 at the end; this case arises when the file has become
  // shorter than size.
  if (n == 0) return AVERROR_EOF;
  f->position += n;
  return static_cast<int>(n);
}

int64_t SeekFile(void* opaque, int64_t offset, int whence) {
  auto* f = static_cast<FileSource*>(opaque);
  // AVSEEK_FORCE is an extra bit that may be combined with whence and would make the comparisons
  // below miss.
  whence &= ~AVSEEK_FORCE;
  // FFmpeg asks for the file size through the seek callback; the position does not move.
  if (whence == AVSEEK_SIZE) return f->size;
  int64_t target = -1;
  if (whence == SEEK_SET) target = offset;
  else if (whence == SEEK_CUR) target = f->position + offset;
  else if (whence == SEEK_END) target = f->size + offset;
  // An unknown whence leaves target at -1 and fails here too. A target past the end is accepted,
  // and the next ReadFile reports the end.
  if (target < 0) return AVERROR(EINVAL);
  f->position = target;
  return target;
}

// A movie never opens other files or URLs (playlists, concatenation, references).
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

AVPixelFormat OutputPixelFormat(MoviePixels layout) {
  switch (layout) {
    case MoviePixels::kRgb555: return AV_PIX_FMT_RGB555LE;
    case MoviePixels::kRgb565: return AV_PIX_FMT_RGB565LE;
    case MoviePixels::kBgr24: return AV_PIX_FMT_BGR24;
    case MoviePixels::kBgrx32: return AV_PIX_FMT_BGR0;
  }
  return AV_PIX_FMT_NONE;
}

void QuietFfmpeg() {
  // The log level is global to the library, so it is set once per process.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// One stream of the file with its own demuxer and decoder.
struct StreamReader {
  // io keeps a pointer to this member, so an opened StreamReader must stay at its address.
  FileSource file;
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  // Set when the demuxer has no more packets; the decoder may still hold frames, and only ended
  // says that those are finished too.
  bool inputEnded = false;
  bool ended = false;

  ~StreamReader() { Close(); }

  // kMovieOpened, kMovieOpenFailed, kMovieNoDecoder (also: no stream of the type).
  int Open(int fd, int64_t size, AVMediaType type) {
    // Failures below simply return, because Close frees whatever had been allocated by then.
    file.fd = fd;
    file.size = size;
    format = avformat_alloc_context();
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (format && buffer) io = avio_alloc_context(buffer, kIoBufferBytes, 0, &file, ReadFile, nullptr, SeekFile);
    // io is null when any of the three allocations failed. The buffer still has no other owner
    // here; later it is freed through io.
    if (!io) {
      av_free(buffer);
      return kMovieOpenFailed;
    }
    format->pb = io;
    // With this flag avformat_close_input leaves io alone, and Close frees it.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = RefuseNestedOpen;
    if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) return kMovieOpenFailed;  // frees format
    if (avformat_find_stream_info(format, nullptr) < 0) return kMovieOpenFailed;
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return kMovieNoDecoder;
    // The demuxer can then drop packets of the other streams instead of handing them to Decode.
    for (unsigned i = 0; i < format->nb_streams; ++i)
      if (static_cast<int>(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
    codec = avcodec_alloc_context3(decoder);
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!codec || !packet || !frame) return kMovieNoDecoder;
    if (avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0) return kMovieNoDecoder;
    codec->thread_count = 1;
    if (avcodec_open2(codec, decoder, nullptr) < 0) return kMovieNoDecoder;
    return kMovieOpened;
  }

  AVStream* Stream() const { return format && stream >= 0 ? format->streams[stream] : nullptr; }

  // The next decoded frame into `frame`; false once the stream has ended.
  bool Decode() {
    if (ended || !codec) return false;
    int errors = 0;
    for (;;) {
      // Frames are asked for before packets are fed, since one packet may yield several frames or
      // none.
      const int r = avcodec_receive_frame(codec, frame);
      if (r == 0) return true;
      if (r == AVERROR_EOF) break;
      // EAGAIN only means that the decoder wants input. Other errors are put up with to get past a
      // damaged stretch; the count starts anew with each call.
      if (r != AVERROR(EAGAIN) && ++errors > kMaxConsecutiveErrors) break;
      // After the input has ended nothing more can be fed, so any answer other than a frame ends
      // the stream.
      if (inputEnded) break;
      if (av_read_frame(format, packet) < 0) {
        inputEnded = true;
        avcodec_send_packet(codec, nullptr);  // drain what the decoder still holds
        continue;
      }
      if (packet->stream_index == stream && avcodec_send_packet(codec, packet) < 0 &&
          ++errors > kMaxConsecutiveErrors) {
        av_packet_unref(packet);
        break;
      }
      av_packet_unref(packet);
    }
    ended = true;
    return false;
  }

  void Close() {
    // These calls accept null and reset the pointers, so Close may run twice, as it does when
    // ~State is followed by ~StreamReader.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    // The demuxer goes before io, which it reads through until it is closed.
    if (format) avformat_close_input(&format);
    if (io) {
      // FFmpeg may have replaced the buffer given in Open, so the one io holds now is freed.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    stream = -1;
  }
};

}  // namespace

struct CFfmpegMovie::State {
  int fd = -1;
  StreamReader picture;
  StreamReader sound;
  bool hasSound = false;
  // Stays at 33, about 30 pictures a second, when the file gives no usable rate.
  uint32_t frameMs = 33;

  // Picture times.
  uint32_t pictureMs = 0;
  bool anyPicture = false;
  // originTs, in stream time units, and originMs, in milliseconds, mark the same moment; later
  // timestamps are measured from this pair.
  int64_t originTs = AV_NOPTS_VALUE;
  uint32_t originMs = 0;

  // Picture conversion: the kept picture.
  AVFrame* kept = nullptr;
  SwsContext* sws = nullptr;
  int outWidth = 0, outHeight = 0;
  AVPixelFormat outFormat = AV_PIX_FMT_NONE;
  int outBytesPerPixel = 0;
  // The converter's rows: its vector code writes in steps wider than a pixel and may go a few
  // bytes past the end of a row, so it writes into padded rows of its own, which are then copied.
  std::vector<uint8_t> converted;

  // Sound conversion: converted stereo frames waiting to be read.
  SwrContext* swr = nullptr;
  bool swrFailed = false;
  bool swrDrained = false;
  int inRate = 0, inFormat = -1, inChannels = 0;
  std::vector<int16_t> pending;
  // Samples before this index have been handed out and wait for CompactPending to remove them.
  size_t pendingRead = 0;  // in samples

  ~State() {
    av_frame_free(&kept);
    sws_freeContext(sws);
    swr_free(&swr);
    // The readers are closed by hand because member destructors run only after this body, when fd
    // is already closed.
    picture.Close();
    sound.Close();
    if (fd >= 0) close(fd);
  }

  SwsContext* Converter(const AVFrame* f) {
    // The context is reused while sizes and formats stay the same and replaced when they change,
    // so a movie may switch picture size midway.
    sws = sws_getCachedContext(sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), outWidth, outHeight,
                               outFormat, SWS_BILINEAR, nullptr, nullptr, nullptr);
    return sws;
  }

  void TimePicture() {
    const AVFrame* f = picture.frame;
    const int64_t ts = f->best_effort_timestamp;
    // The time used without a believable timestamp: one frame after the previous picture, or 0 for
    // the first.
    uint32_t t = anyPicture ? pictureMs + frameMs : 0;
    if (ts != AV_NOPTS_VALUE) {
      // The first timestamp becomes the origin, so a movie whose stamps start far above zero still
      // begins at 0 ms.
      if (originTs == AV_NOPTS_VALUE) {
        originTs = ts;
        originMs = t;
      }
      // With a time base of 1/90000, a distance of 3600 units becomes 40 ms.
      const int64_t rel = av_rescale_q(ts - originTs, picture.Stream()->time_base, AVRational{1, 1000});
      const int64_t stamped = static_cast<int64_t>(originMs) + rel;
      const bool believable = !anyPicture || (stamped >= static_cast<int64_t>(pictureMs) &&
                                              stamped <= static_cast<int64_t>(pictureMs) + kMaxPictureGapMs);
      // After a picture at 1000 ms, stamps from 1000 to 6000 are taken; 999 or 6001 places the
      // picture at 1000 + frameMs.
      if (believable) t = static_cast<uint32_t>(stamped);
      else {
        // Start counting again from the picture we place ourselves.
        originTs = ts;
        originMs = t;
      }
    }
    pictureMs = t;
    anyPicture = true;
  }

  // Converts one decoded sound frame into pending; false when it cannot be converted.
  bool ConvertSound(const AVFrame* f) {
    // The first frame fixes the input format, and swrFailed keeps a failed setup from being
    // repeated for every frame.
    if (!swr && !swrFailed) {
      AVChannelLayout in{};
      // A frame with an unspecified order gives only a channel count, so the usual layout for that
      // count is assumed.
      if (f->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_copy(&in, &f->ch_layout);
      else av_channel_layout_default(&in, f->ch_layout.nb_channels);
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kSoundRate, &in,
                              static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
          swr_init(swr) < 0) {
        swr_free(&swr);
        swrFailed = true;
      }
      av_channel_layout_uninit(&in);
      inRate = f->sample_rate, inFormat = f->format, inChannels = f->ch_layout.nb_channels;
    }
    if (!swr) return false;
    // The resampler would misread samples of another format, so such a frame is refused.
    if (f->sample_rate != inRate || f->format != inFormat || f->ch_layout.nb_channels != inChannels) return false;
    // extended_data is used because data has too few pointers for planar sound with more than 8
    // channels.
    return Resample(const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
  }

  bool Resample(const uint8_t** in, int inSamples) {
    // An upper bound for the output; a null in asks for what the resampler still holds, and then
    // no room is no failure.
    const int room = swr_get_out_samples(swr, inSamples);
    if (room <= 0) return in == nullptr;
    // Done before at is taken, since it shortens pending and moves its contents.
    CompactPending();
    const size_t at = pending.size();
    pending.resize(at + static_cast<size_t>(room) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(pending.data() + at);
    const int got = swr_convert(swr, &out, room, in, inSamples);
    // Cuts the vector back to what was written: for room 1100 and got 1024, 2048 new samples stay.
    // An error leaves none.
    pending.resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
    return got >= 0;
  }

  void CompactPending() {
    if (pendingRead == 0) return;
    pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(pendingRead));
    pendingRead = 0;
  }
};

CFfmpegMovie::CFfmpegMovie() = default;
CFfmpegMovie::~CFfmpegMovie() = default;

int CFfmpegMovie::Open(const std::string& path) {
  // The old movie goes first, so a failed Open leaves nothing open.
  Close();
  QuietFfmpeg();
  auto s = std::make_unique<State>();
  s->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  // The descriptor already belongs to s, so this and the later early returns close it through
  // ~State.
  if (s->fd < 0 || fstat(s->fd, &st) != 0 || !S_ISREG(st.st_mode)) return kMovieNotFound;
  const int opened = s->picture.Open(s->fd, st.st_size, AVMEDIA_TYPE_VIDEO);
  if (opened != kMovieOpened) return opened;
  const AVStream* video = s->picture.Stream();
  // TimePicture divides by this time base to get milliseconds, so it has to be a positive
  // fraction.
  if (video->time_base.num <= 0 || video->time_base.den <= 0) return kMovieNoTiming;
  AVRational rate = video->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = video->r_frame_rate;
  // A rate of 25/1 gives 1000 × 1 / 25 = 40 ms; the clamp keeps extreme rates between 1 ms and 1
  // second.
  if (rate.num > 0 && rate.den > 0)
    s->frameMs = static_cast<uint32_t>(std::clamp<int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000));
  // A movie whose sound cannot be decoded still plays its pictures, silently.
  s->hasSound = s->sound.Open(s->fd, st.st_size, AVMEDIA_TYPE_AUDIO) == kMovieOpened;
  if (!s->hasSound) s->sound.Close();
  // NextPicture works on s_, so the state is installed before the first picture is decoded. That
  // picture also gives Width and Height their values.
  s_ = std::move(s);
  if (!NextPicture() || s_->picture.frame->width <= 0 || s_->picture.frame->height <= 0) {
    s_.reset();
    return kMovieNoPicture;
  }
  return kMovieOpened;
}

void CFfmpegMovie::Close() { s_.reset(); }
bool CFfmpegMovie::IsOpen() const { return s_ != nullptr; }

int CFfmpegMovie::Width() const { return s_ ? s_->picture.frame->width : 0; }
int CFfmpegMovie::Height() const { return s_ ? s_->picture.frame->height : 0; }
uint32_t CFfmpegMovie::FrameMs() const { return s_ ? s_->frameMs : 33; }
bool CFfmpegMovie::HasSound() const { return s_ && s_->hasSound; }
uint32_t CFfmpegMovie::PictureTimeMs() const { return s_ ? s_->pictureMs : 0; }

bool CFfmpegMovie::SetOutput(int width, int height, MoviePixels layout) {
  if (!s_ || width <= 0 || height <= 0) return false;
  s_->outWidth = width;
  s_->outHeight = height;
  s_->outFormat = OutputPixelFormat(layout);
  s_->outBytesPerPixel = layout == MoviePixels::kBgr24 ? 3 : layout == MoviePixels::kBgrx32 ? 4 : 2;
  // Building the converter now shows at once whether the current picture can be converted to this
  // output.
  return s_->outFormat != AV_PIX_FMT_NONE && s_->Converter(s_->picture.frame) != nullptr;
}

bool CFfmpegMovie::NextPicture() {
  if (!s_) return false;
  // The current picture stays when the next one cannot be had.
  AVFrame* keep = av_frame_clone(s_->picture.frame);
  // Decode clears the frame even when it then fails, hence the extra reference, which shares the
  // pixels and does not copy them.
  if (!s_->picture.Decode()) {
    if (keep) {
      av_frame_unref(s_->picture.frame);
      av_frame_move_ref(s_->picture.frame, keep);
    }
    av_frame_free(&keep);
    return false;
  }
  av_frame_free(&keep);
  s_->TimePicture();
  return true;
}

void CFfmpegMovie::KeepPicture() {
  if (!s_) return;
  if (!s_->kept) s_->kept = av_frame_alloc();
  if (!s_->kept) return;
  // av_frame_ref needs an empty target; the buffers of the previously kept picture would leak
  // otherwise.
  av_frame_unref(s_->kept);
  av_frame_ref(s_->kept, s_->picture.frame);
}

void CFfmpegMovie::ConvertPicture(uint8_t* pixels, int pitch) {
  if (!s_ || !s_->kept || !pixels || s_->outFormat == AV_PIX_FMT_NONE) return;
  const AVFrame* f = s_->kept;
  if (f->width <= 0 || f->height <= 0 || !f->data[0]) return;
  // Asked for again with the kept frame, whose size or format may differ from the one SetOutput
  // saw.
  SwsContext* sws = s_->Converter(f);
  if (!sws) return;
  constexpr size_t kSlack = 64;
  const size_t rowBytes = static_cast<size_t>(s_->outWidth) * s_->outBytesPerPixel;
  // Adds at least 64 spare bytes and rounds to a multiple of 64: 1920 bytes become 1984.
  const size_t paddedRow = (rowBytes + kSlack + kSlack - 1) / kSlack * kSlack;
  const size_t rows = static_cast<size_t>(s_->outHeight);
  s_->converted.resize(paddedRow * rows + kSlack);
  uint8_t* dst[4] = {s_->converted.data(), nullptr, nullptr, nullptr};
  int dstPitch[4] = {static_cast<int>(paddedRow), 0, 0, 0};
  if (sws_scale(sws, f->data, f->linesize, 0, f->height, dst, dstPitch) <= 0) return;
  // Just rowBytes are copied, so whatever lies between there and pitch in the caller's rows is
  // untouched.
  for (size_t y = 0; y < rows; ++y)
    std::memcpy(pixels + y * static_cast<size_t>(pitch), s_->converted.data() + y * paddedRow, rowBytes);
}

size_t CFfmpegMovie::ReadSound(int16_t* out, size_t frames) {
  if (!s_ || !s_->hasSound) return 0;
  State& s = *s_;
  const size_t wanted = frames * 2;
  // Both sides count samples, two per stereo frame.
  while (s.pending.size() - s.pendingRead < wanted) {
    if (s.sound.Decode()) {
      // The result is ignored: a frame that cannot be converted is skipped, and the loop decodes
      // the next one.
      s.ConvertSound(s.sound.frame);
      av_frame_unref(s.sound.frame);
    } else {
      // The resampler holds back some samples for its filter; they are fetched once, after the
      // last frame.
      if (s.swr && !s.swrDrained) s.Resample(nullptr, 0);
      // Set even when no resampler was ever made, because SoundEnded waits for it.
      s.swrDrained = true;
      break;
    }
  }
  const size_t n = std::min(wanted, s.pending.size() - s.pendingRead);
  if (n != 0) std::memcpy(out, s.pending.data() + s.pendingRead, n * sizeof(int16_t));  // data() may be null
  s.pendingRead += n;
  return n / 2;
}

bool CFfmpegMovie::SoundEnded() const {
  // The decoder finishes before its sound is used up, so the resampler must also be drained and
  // pending read to its end.
  return !s_ || !s_->hasSound || (s_->sound.ended && s_->swrDrained && s_->pendingRead >= s_->pending.size());
}
