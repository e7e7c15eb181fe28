// The demuxer of MPEG program streams (MPEG-1 system streams and MPEG-2 program streams): it
// walks pack headers, system headers and PES packets and hands out the payloads of one chosen
// stream with their presentation times. Every length read from the file is checked against the
// bytes that are there; bytes between packets that are not a start code are skipped up to the
// next pack header, and a reader that finds nothing it understands simply ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The streams of a program stream as far as its beginning shows them.
struct ProgramStreamContents {
  int videoId = -1;       // the first video stream's id (0xE0..0xEF), -1 when none
  int audioId = -1;       // the first MPEG audio stream's id (0xC0..0xDF), -1 when none
  bool privateSound = false;  // private stream 1 packets (other sound formats) were seen
};

// One PES packet's payload.
struct ProgramStreamPacket {
  std::vector<uint8_t> payload;
  bool hasPts = false;
  int64_t pts = 0;  // 90 kHz units, 33 bits
};

// Reads a program stream from a file (by pread, through a window of its own, so that several
// readers can walk one file independently).
class CProgramStreamReader {
 public:
  // The largest stretch of garbage skipped in one go before the reader gives up.
  static constexpr int64_t kMaxResyncBytes = 1 << 20;

  CProgramStreamReader(int fd, int64_t size);

  // Whether a file starts like a program stream: a pack start code and a valid pack header.
  static bool LooksLikeProgramStream(const uint8_t* bytes, size_t size);

  // Walks the beginning of the stream (up to `scanBytes`) to find its streams; leaves the reader
  // at the start again.
  ProgramStreamContents Scan(int64_t scanBytes);

  // The next payload of the stream `streamId`; false at the end of the stream.
  bool Next(int streamId, ProgramStreamPacket& packet);

 private:
  // Makes [position_, position_ + bytes) readable; null when the file ends before.
  const uint8_t* Peek(size_t bytes);
  // The next start code's id at or after position_ (with the resync rule); -1 at the end.
  int NextStartCode();
  // One packet of any kind at position_ (its start code verified); false at the end. The payload
  // is copied only when the packet is of `wanted`.
  bool ReadPacket(int wanted, int& id, ProgramStreamPacket* packet);
  bool ParsePesHeader(const uint8_t* p, size_t length, size_t& headerBytes, ProgramStreamPacket* packet) const;

  int fd_;
  int64_t size_;
  int64_t position_ = 0;
  bool ended_ = false;
  std::vector<uint8_t> window_;
  int64_t windowStart_ = 0;
  size_t windowBytes_ = 0;
};
