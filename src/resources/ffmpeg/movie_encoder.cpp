/*
 * Writes an MPEG program stream with MPEG-1 video and, when asked, layer II sound, through FFmpeg.
 * Open builds the encoder in a local State and hands it over only once the header is written.
 * AddSound only queues samples; AddPicture converts and encodes one picture, then encodes queued
 * sound up to the time that picture ends, so the two streams stay interleaved. Finish flushes both
 * encoders and writes the trailer. The output goes into a temporary file beside the target, which
 * gets the final name only when all of this has succeeded.
 */
#include "resources/movie_encoder.h"

#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kSoundRate = 44100;
constexpr int64_t kVideoBitRate = 4000000;
constexpr int64_t kSoundBitRate = 192000;

std::string FfmpegError(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

}  // namespace

// Owns its FFmpeg objects except the two streams, which belong to format. FFmpeg's free functions
// accept null, so an Open that gives up halfway can just drop the State.
struct CMovieEncoder::State {
  std::string path, temporary;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* soundStream = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* soundFrame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  int width = 0, height = 0, fps = 0;
  int64_t picturesWritten = 0;
  int64_t soundWritten = 0;  // stereo frames
  std::vector<int16_t> soundQueue;
  // Once set, AddSound and AddPicture refuse further input and Finish deletes the temporary file.
  bool failed = false;

  ~State() {
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&picture);
    av_frame_free(&soundFrame);
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  bool Drain(AVCodecContext* codec, AVStream* stream) {
    for (;;) {
      const int r = avcodec_receive_packet(codec, packet);
      // Neither code is an error: EAGAIN means the encoder wants more input, EOF that a flush has
      // delivered its last packet.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      // Packets leave the encoder counted in its own units, 1/fps or 1/44100 s, while the muxer
      // may have replaced the stream's time base when the header was written.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }

  // A null frame starts the flush: Drain then runs until EOF and the codec takes no more input.
  bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    return avcodec_send_frame(codec, frame) >= 0 && Drain(codec, stream);
  }

  // Encodes queued sound up to `untilFrames` (whole codec frames only unless flushing).
  bool EncodeSound(int64_t untilFrames, bool flush) {
    if (!sound) return true;
    const int n = sound->frame_size;
    // At 25 pictures a second the first picture asks for 44100 / 25 = 1764 frames; with a codec
    // frame of 1152, two are encoded and soundWritten stops at 2304, slightly ahead. A short queue
    // ends the loop early and a later call catches up.
    while (soundWritten < untilFrames) {
      const size_t queued = soundQueue.size() / 2;
      if (queued < static_cast<size_t>(n)) {
        // Finish passes INT64_MAX, so an empty queue is what ends a flush; without that test
        // silence would be encoded without end.
        if (!flush || queued == 0) break;
        soundQueue.resize(static_cast<size_t>(n) * 2, 0);  // the last frame padded with silence
      }
      // The encoder may still hold a reference to this buffer from the last call, so the frame
      // gets one of its own before it is overwritten.
      if (av_frame_make_writable(soundFrame) < 0) return false;
      std::memcpy(soundFrame->data[0], soundQueue.data(), static_cast<size_t>(n) * 4);
      soundQueue.erase(soundQueue.begin(), soundQueue.begin() + n * 2);
      soundFrame->pts = soundWritten;
      soundWritten += n;
      if (!Send(sound, soundStream, soundFrame)) return false;
    }
    return true;
  }
};

CMovieEncoder::CMovieEncoder() = default;
// An unfinished movie leaves nothing behind.
CMovieEncoder::~CMovieEncoder() {
  // The State must go before the file is removed because its destructor closes it, and the name is
  // copied out because it dies with the State. After Finish s_ is null and nothing is removed.
  if (!s_) return;
  const std::string temporary = s_->temporary;
  s_.reset();
  std::remove(temporary.c_str());
}

bool CMovieEncoder::Open(const std::string& path, int width, int height, int fps, bool withSound, std::string& error) {
  s_.reset();
  // 4:2:0 colour has one sample per 2 × 2 pixels, hence the even sizes, and 4095 is the largest
  // value of MPEG-1's 12-bit size fields.
  if (width <= 0 || height <= 0 || (width & 1) || (height & 1) || width > 4095 || height > 4095) {
    error = "the picture size must be even and at most 4095";
    return false;
  }
  if (fps != 24 && fps != 25 && fps != 30 && fps != 50 && fps != 60) {
    error = "the frame rate must be 24, 25, 30, 50 or 60";
    return false;
  }
  av_log_set_level(AV_LOG_QUIET);  // failures are reported through error
  auto s = std::make_unique<State>();
  s->path = path;
  s->temporary = path + ".part";
  s->width = width, s->height = height, s->fps = fps;
  int r = avformat_alloc_output_context2(&s->format, nullptr, "mpeg", nullptr);
  if (r < 0 || !s->format) {
    error = FfmpegError("no MPEG program stream muxer", r);
    return false;
  }
  const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
  if (!videoCodec) {
    error = "no MPEG-1 video encoder";
    return false;
  }
  s->video = avcodec_alloc_context3(videoCodec);
  s->video->width = width;
  s->video->height = height;
  s->video->time_base = AVRational{1, fps};
  s->video->framerate = AVRational{fps, 1};
  s->video->pix_fmt = AV_PIX_FMT_YUV420P;
  s->video->bit_rate = kVideoBitRate;
  s->video->rc_max_rate = kVideoBitRate * 2;
  s->video->rc_buffer_size = static_cast<int>(kVideoBitRate);
  s->video->gop_size = fps / 2;
  s->video->max_b_frames = 0;
  s->video->thread_count = 1;
  if (s->format->oformat->flags & AVFMT_GLOBALHEADER) s->video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((r = avcodec_open2(s->video, videoCodec, nullptr)) < 0) {
    error = FfmpegError("the video encoder refused the settings", r);
    return false;
  }
  s->videoStream = avformat_new_stream(s->format, nullptr);
  avcodec_parameters_from_context(s->videoStream->codecpar, s->video);
  s->videoStream->time_base = s->video->time_base;

  if (withSound) {
    const AVCodec* soundCodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!soundCodec) {
      error = "no MPEG-1 layer II encoder";
      return false;
    }
    s->sound = avcodec_alloc_context3(soundCodec);
    s->sound->sample_fmt = AV_SAMPLE_FMT_S16;
    s->sound->sample_rate = kSoundRate;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&s->sound->ch_layout, &stereo);
    s->sound->bit_rate = kSoundBitRate;
    s->sound->time_base = AVRational{1, kSoundRate};
    if ((r = avcodec_open2(s->sound, soundCodec, nullptr)) < 0) {
      error = FfmpegError("the sound encoder refused the settings", r);
      return false;
    }
    s->soundStream = avformat_new_stream(s->format, nullptr);
    avcodec_parameters_from_context(s->soundStream->codecpar, s->sound);
    s->soundStream->time_base = s->sound->time_base;
    s->soundFrame = av_frame_alloc();
    s->soundFrame->format = AV_SAMPLE_FMT_S16;
    s->soundFrame->sample_rate = kSoundRate;
    av_channel_layout_copy(&s->soundFrame->ch_layout, &stereo);
    s->soundFrame->nb_samples = s->sound->frame_size;
    if (av_frame_get_buffer(s->soundFrame, 0) < 0) {
      error = "out of memory";
      return false;
    }
  }

  s->picture = av_frame_alloc();
  s->picture->format = AV_PIX_FMT_YUV420P;
  s->picture->width = width;
  s->picture->height = height;
  s->packet = av_packet_alloc();
  s->sws = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                          nullptr, nullptr);
  if (!s->picture || !s->packet || !s->sws || av_frame_get_buffer(s->picture, 0) < 0) {
    error = "out of memory";
    return false;
  }
  // "file:" keeps the name a plain file name whatever it looks like.
  if ((r = avio_open(&s->format->pb, ("file:" + s->temporary).c_str(), AVIO_FLAG_WRITE)) < 0) {
    error = FfmpegError(s->temporary.c_str(), r);
    return false;
  }
  if ((r = avformat_write_header(s->format, nullptr)) < 0) {
    error = FfmpegError("cannot write the header", r);
    avio_closep(&s->format->pb);
    std::remove(s->temporary.c_str());
    return false;
  }
  s_ = std::move(s);
  return true;
}

bool CMovieEncoder::AddSound(const int16_t* stereo, size_t frames) {
  if (!s_ || !s_->sound || s_->failed) return false;
  s_->soundQueue.insert(s_->soundQueue.end(), stereo, stereo + frames * 2);
  return true;
}

bool CMovieEncoder::AddPicture(const uint8_t* bgr24, int pitch) {
  if (!s_ || s_->failed) return false;
  State& s = *s_;
  if (av_frame_make_writable(s.picture) < 0) return s.failed = true, false;
  const uint8_t* src[4] = {bgr24, nullptr, nullptr, nullptr};
  const int srcPitch[4] = {pitch, 0, 0, 0};
  sws_scale(s.sws, src, srcPitch, 0, s.height, s.picture->data, s.picture->linesize);
  // The count is raised before the sound limit is computed below, so that limit is the end of this
  // picture rather than its start.
  s.picture->pts = s.picturesWritten++;
  if (!s.Send(s.video, s.videoStream, s.picture)) return s.failed = true, false;
  // The sound that belongs before the next picture goes into the file beside this one.
  if (!s.EncodeSound(s.picturesWritten * kSoundRate / s.fps, false)) return s.failed = true, false;
  return true;
}

bool CMovieEncoder::Finish(std::string& error) {
  if (!s_) {
    error = "no movie is open";
    return false;
  }
  State& s = *s_;
  // The remaining sound is padded and encoded before its codec is flushed, and both codecs are
  // emptied before the trailer ends the stream.
  bool ok = !s.failed && s.EncodeSound(INT64_MAX, true) && s.Send(s.video, s.videoStream, nullptr);
  if (ok && s.sound) ok = s.Send(s.sound, s.soundStream, nullptr);
  if (ok) ok = av_write_trailer(s.format) >= 0;
  // The close stands first in the expression so that it happens after a failure too; its own
  // failure also counts, since buffered bytes may not have been written.
  if (s.format->pb) ok = avio_closep(&s.format->pb) >= 0 && ok;
  if (ok) ok = std::rename(s.temporary.c_str(), s.path.c_str()) == 0;
  if (!ok) {
    std::remove(s.temporary.c_str());
    error = "cannot write " + s.path;
  }
  s_.reset();
  return ok;
}
