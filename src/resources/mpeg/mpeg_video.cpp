#include "resources/mpeg/mpeg_video.h"

#include <cstring>

extern "C" {
#include <mpeg2.h>
}

namespace {
// Consecutive undecodable stretches the decoder may report before the stream counts as ended.
constexpr int kMaxConsecutiveErrors = 64;
// What ends the stream for the decoder, so that it gives out the last picture it holds.
uint8_t kSequenceEnd[] = {0x00, 0x00, 0x01, 0xB7};
}  // namespace

CMpegVideo::CMpegVideo(int fd, int64_t size, int streamId)
    : reader_(fd, size), streamId_(streamId), decoder_(mpeg2_init()) {
  if (!decoder_) ended_ = true;
}

CMpegVideo::~CMpegVideo() {
  if (decoder_) mpeg2_close(decoder_);
}

// Hands the decoder the next payload (its time as the tag of the picture that starts in it), or
// the end code once the stream has no more; false when even that has been given.
bool CMpegVideo::Feed() {
  if (flushed_) return false;
  if (reader_.Next(streamId_, packet_)) {
    if (packet_.payload.empty()) return true;
    if (packet_.hasPts)
      mpeg2_tag_picture(decoder_, static_cast<uint32_t>(packet_.pts), static_cast<uint32_t>(packet_.pts >> 32));
    mpeg2_buffer(decoder_, packet_.payload.data(), packet_.payload.data() + packet_.payload.size());
    return true;
  }
  flushed_ = true;
  mpeg2_buffer(decoder_, kSequenceEnd, kSequenceEnd + sizeof kSequenceEnd);
  return true;
}

// The sequence's checks, and the frame buffers made for its size.
bool CMpegVideo::StartSequence() {
  const mpeg2_info_t* info = mpeg2_info(decoder_);
  const mpeg2_sequence_t* s = info->sequence;
  // Planes of 4:2:0 only, and pictures inside the coded size.
  if (s->chroma_width * 2 != s->width || s->chroma_height * 2 != s->height || s->picture_width == 0 ||
      s->picture_height == 0 || s->picture_width > s->width || s->picture_height > s->height ||
      s->width > kMaxSide || s->height > kMaxSide) {
    unsupported_ = true;
    return false;
  }
  // A sequence of another size would need other buffers: the stream ends with the pictures it
  // has shown.
  if (codedWidth_ != 0 && (s->width != codedWidth_ || s->height != codedHeight_)) return false;
  framePeriod_ = s->frame_period;
  if (codedWidth_ == 0) {
    codedWidth_ = s->width;
    codedHeight_ = s->height;
    const size_t luma = size_t(s->width) * s->height, chroma = size_t(s->chroma_width) * s->chroma_height;
    for (auto& frame : frames_) {
      frame = std::make_unique<Frame>();
      for (int k = 0; k < 3; ++k) {
        frame->planes[k].assign(k == 0 ? luma : chroma, k == 0 ? 16 : 128);
        frame->pointers[k] = frame->planes[k].data();
      }
    }
  }
  for (auto& frame : frames_) frame->used = false;
  mpeg2_custom_fbuf(decoder_, 1);
  GiveFrame();
  GiveFrame();
  return true;
}

// Hands the decoder a frame buffer to draw the next picture into: a free one, or when a damaged
// stream has left none free, the next in turn (its picture may be spoilt, never the memory).
void CMpegVideo::GiveFrame() {
  Frame* frame = nullptr;
  for (int i = 0; i < kFrames && !frame; ++i) {
    Frame* f = frames_[(nextFrame_ + i) % kFrames].get();
    if (!f->used) frame = f;
  }
  if (!frame) frame = frames_[nextFrame_].get();
  nextFrame_ = (nextFrame_ + 1) % kFrames;
  frame->used = true;
  mpeg2_set_buf(decoder_, frame->pointers, frame);
}

CMpegVideo::Frame* CMpegVideo::Ours(const void* id) {
  for (const auto& frame : frames_)
    if (frame && frame.get() == id) return frame.get();
  return nullptr;
}

void CMpegVideo::Copy(const Frame& frame, YuvPicture& out) const {
  const mpeg2_info_t* info = mpeg2_info(decoder_);
  const mpeg2_sequence_t* s = info->sequence;
  out.width = static_cast<int>(s->picture_width);
  out.height = static_cast<int>(s->picture_height);
  const size_t w = size_t(out.width), h = size_t(out.height);
  const size_t cw = size_t(out.ChromaWidth()), ch = size_t(out.ChromaHeight());
  const size_t pitch = codedWidth_, chromaPitch = codedWidth_ / 2;
  out.y.resize(w * h);
  out.u.resize(cw * ch);
  out.v.resize(cw * ch);
  for (size_t row = 0; row < h; ++row) std::memcpy(&out.y[row * w], &frame.planes[0][row * pitch], w);
  for (size_t row = 0; row < ch; ++row) {
    std::memcpy(&out.u[row * cw], &frame.planes[1][row * chromaPitch], cw);
    std::memcpy(&out.v[row * cw], &frame.planes[2][row * chromaPitch], cw);
  }
  const mpeg2_picture_t* picture = info->display_picture;
  out.hasPts = picture && (picture->flags & PIC_FLAG_TAGS);
  // Times are 33 bits; the tag's two halves carry nothing else.
  out.pts = out.hasPts ? (int64_t(picture->tag2 & 1) << 32 | picture->tag) : 0;
}

bool CMpegVideo::Next(YuvPicture& out) {
  if (ended_) return false;
  const mpeg2_info_t* info = mpeg2_info(decoder_);
  int errors = 0;
  for (;;) {
    const mpeg2_state_t state = mpeg2_parse(decoder_);
    switch (state) {
      case STATE_BUFFER:
        if (!Feed()) {
          ended_ = true;
          return false;
        }
        break;
      case STATE_SEQUENCE:
        if (!StartSequence()) {
          ended_ = true;
          return false;
        }
        break;
      case STATE_SEQUENCE_MODIFIED: {
        // Fields other than the size may change; a new size ends the stream.
        const mpeg2_sequence_t* s = info->sequence;
        if (s->width != codedWidth_ || s->height != codedHeight_ || s->chroma_width * 2 != s->width ||
            s->chroma_height * 2 != s->height || s->picture_width > s->width || s->picture_height > s->height) {
          ended_ = true;
          return false;
        }
        framePeriod_ = s->frame_period;
        break;
      }
      case STATE_PICTURE:
        if (codedWidth_ != 0) GiveFrame();
        break;
      case STATE_SLICE:
      case STATE_END:
      case STATE_INVALID_END: {
        const Frame* shown = info->display_fbuf && info->sequence ? Ours(info->display_fbuf->id) : nullptr;
        if (Frame* done = info->discard_fbuf ? Ours(info->discard_fbuf->id) : nullptr) done->used = false;
        // The picture size must still be the one the buffers were made for.
        if (shown && info->sequence->width == codedWidth_ && info->sequence->height == codedHeight_ &&
            info->sequence->picture_width <= codedWidth_ && info->sequence->picture_height <= codedHeight_) {
          Copy(*shown, out);
          return true;
        }
        break;
      }
      case STATE_INVALID:
        if (++errors > kMaxConsecutiveErrors) {
          ended_ = true;
          return false;
        }
        break;
      default: break;
    }
  }
}
