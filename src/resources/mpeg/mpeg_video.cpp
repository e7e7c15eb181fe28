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

void CMpegVideo::Copy(YuvPicture& out) const {
  const mpeg2_info_t* info = mpeg2_info(decoder_);
  const mpeg2_sequence_t* s = info->sequence;
  out.width = static_cast<int>(s->picture_width);
  out.height = static_cast<int>(s->picture_height);
  const size_t w = size_t(out.width), h = size_t(out.height);
  const size_t cw = size_t(out.ChromaWidth()), ch = size_t(out.ChromaHeight());
  out.y.resize(w * h);
  out.u.resize(cw * ch);
  out.v.resize(cw * ch);
  const uint8_t* const* planes = info->display_fbuf->buf;
  for (size_t row = 0; row < h; ++row) std::memcpy(&out.y[row * w], planes[0] + row * s->width, w);
  for (size_t row = 0; row < ch; ++row) {
    std::memcpy(&out.u[row * cw], planes[1] + row * s->chroma_width, cw);
    std::memcpy(&out.v[row * cw], planes[2] + row * s->chroma_width, cw);
  }
  const mpeg2_picture_t* picture = info->display_picture;
  out.hasPts = picture && (picture->flags & PIC_FLAG_TAGS);
  out.pts = out.hasPts ? (int64_t(picture->tag2) << 32 | picture->tag) : 0;
}

bool CMpegVideo::Next(YuvPicture& out) {
  if (ended_) return false;
  const mpeg2_info_t* info = mpeg2_info(decoder_);
  int errors = 0;
  for (;;) {
    switch (mpeg2_parse(decoder_)) {
      case STATE_BUFFER:
        if (!Feed()) {
          ended_ = true;
          return false;
        }
        break;
      case STATE_SEQUENCE:
      case STATE_SEQUENCE_MODIFIED: {
        const mpeg2_sequence_t* s = info->sequence;
        // Planes of 4:2:0 only, and pictures inside the coded size.
        if (s->chroma_width * 2 != s->width || s->chroma_height * 2 != s->height || s->picture_width == 0 ||
            s->picture_height == 0 || s->picture_width > s->width || s->picture_height > s->height ||
            s->width > kMaxSide || s->height > kMaxSide) {
          unsupported_ = ended_ = true;
          return false;
        }
        // A sequence of another size would leave pictures of the old one in buffers of the new
        // one: the stream ends with the pictures it has shown.
        if (codedWidth_ != 0 && (s->width != codedWidth_ || s->height != codedHeight_)) {
          ended_ = true;
          return false;
        }
        codedWidth_ = s->width;
        codedHeight_ = s->height;
        framePeriod_ = s->frame_period;
        break;
      }
      case STATE_SLICE:
      case STATE_END:
      case STATE_INVALID_END:
        if (info->display_fbuf && info->sequence && info->display_fbuf->buf[0]) {
          Copy(out);
          return true;
        }
        break;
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
