// MPEG-1 and MPEG-2 video decoded by libmpeg2 from the payloads of one program-stream video
// stream, picture by picture in display order, each copied into planes of our own so that it
// outlives the decoder's reuse of its frame buffers. The frame buffers are ours too, made once for
// the first sequence and kept until the end, so that whatever a damaged stream makes the decoder
// do, a picture it points at is memory we hold. Only 4:2:0 pictures are decoded, and only those
// of the first sequence's size.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "resources/mpeg/program_stream.h"

struct mpeg2dec_s;

// One picture as Y, U and V planes, rows packed (width and (width + 1) / 2 bytes).
struct YuvPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> y, u, v;
  bool hasPts = false;
  int64_t pts = 0;  // 90 kHz units

  int ChromaWidth() const { return (width + 1) / 2; }
  int ChromaHeight() const { return (height + 1) / 2; }
};

class CMpegVideo {
 public:
  // Largest picture side decoded here (above 1080p and 2K; MPEG-1 allows up to 4095): larger
  // movies are refused as unsupported and left to the movie module.
  static constexpr unsigned kMaxSide = 2048;

  CMpegVideo(int fd, int64_t size, int streamId);
  ~CMpegVideo();
  CMpegVideo(const CMpegVideo&) = delete;
  CMpegVideo& operator=(const CMpegVideo&) = delete;

  // The next picture into out; false at the end of the stream (out is then left as it was).
  bool Next(YuvPicture& out);
  // The sequence's picture period in 1/27 000 000 s (0 until a sequence header is read or when
  // it names no rate).
  uint32_t FramePeriod() const { return framePeriod_; }
  // A sequence the decoder does not support (not 4:2:0, or too large) ended the stream.
  bool Unsupported() const { return unsupported_; }

 private:
  // One frame buffer the decoder draws into.
  struct Frame {
    std::vector<uint8_t> planes[3];
    uint8_t* pointers[3] = {};
    bool used = false;
  };
  static constexpr int kFrames = 4;

  bool Feed();
  bool StartSequence();
  void GiveFrame();
  Frame* Ours(const void* id);
  void Copy(const Frame& frame, YuvPicture& out) const;

  CProgramStreamReader reader_;
  int streamId_;
  mpeg2dec_s* decoder_ = nullptr;
  ProgramStreamPacket packet_;
  bool flushed_ = false;
  bool ended_ = false;
  bool unsupported_ = false;
  uint32_t framePeriod_ = 0;
  unsigned codedWidth_ = 0, codedHeight_ = 0;
  std::unique_ptr<Frame> frames_[kFrames];
  int nextFrame_ = 0;
};
