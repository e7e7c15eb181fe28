#include "resources/mpeg/program_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPackStart = 0xBA;
constexpr int kSystemHeader = 0xBB;
constexpr int kProgramEnd = 0xB9;
constexpr int kPrivateStream1 = 0xBD;
// A PES packet is at most its 6 header bytes and a 16-bit length.
constexpr size_t kMaxPacketBytes = 6 + 0xFFFF;
constexpr size_t kWindowBytes = 2 * kMaxPacketBytes;

bool IsVideo(int id) { return id >= 0xE0 && id <= 0xEF; }
bool IsAudio(int id) { return id >= 0xC0 && id <= 0xDF; }

// The pack header's length from its first bytes (at least 14 available, or fewer when the file
// ends); 0 when they are not a pack header of either version.
size_t PackHeaderBytes(const uint8_t* p, size_t available) {
  if (available < 5) return 0;
  if ((p[4] & 0xF0) == 0x20) return 12;
  if ((p[4] & 0xC0) == 0x40) return available < 14 ? 0 : 14 + (p[13] & 7);
  return 0;
}

int64_t ReadTimestamp(const uint8_t* p) {
  return (int64_t((p[0] >> 1) & 7) << 30) | (int64_t(p[1]) << 22) | (int64_t(p[2] >> 1) << 15) |
         (int64_t(p[3]) << 7) | (p[4] >> 1);
}

}  // namespace

CProgramStreamReader::CProgramStreamReader(int fd, int64_t size) : fd_(fd), size_(std::max<int64_t>(size, 0)) {}

bool CProgramStreamReader::LooksLikeProgramStream(const uint8_t* bytes, size_t size) {
  if (size < 14 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1 || bytes[3] != kPackStart) return false;
  return PackHeaderBytes(bytes, size) != 0;
}

const uint8_t* CProgramStreamReader::Peek(size_t bytes) {
  if (bytes > kWindowBytes || position_ < 0 || position_ > size_ || size_ - position_ < int64_t(bytes)) return nullptr;
  if (position_ >= windowStart_ && position_ + int64_t(bytes) <= windowStart_ + int64_t(windowBytes_))
    return window_.data() + (position_ - windowStart_);
  window_.resize(kWindowBytes);
  const size_t want = size_t(std::min<int64_t>(int64_t(kWindowBytes), size_ - position_));
  size_t got = 0;
  while (got < want) {
    const ssize_t n = pread(fd_, window_.data() + got, want - got, position_ + int64_t(got));
    if (n <= 0) break;
    got += size_t(n);
  }
  windowStart_ = position_;
  windowBytes_ = got;
  return got >= bytes ? window_.data() : nullptr;
}

int CProgramStreamReader::NextStartCode() {
  if (ended_) return -1;
  if (const uint8_t* p = Peek(4); p && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] >= kProgramEnd) return p[3];
  // Not where a packet begins: the stream goes on at the next pack header, if one comes soon.
  const int64_t limit = std::min(size_, position_ + kMaxResyncBytes);
  ++position_;
  while (position_ + 4 <= limit) {
    const size_t chunk = size_t(std::min<int64_t>(int64_t(kWindowBytes), limit - position_));
    const uint8_t* p = Peek(chunk);
    if (!p) break;
    for (size_t i = 0; i + 4 <= chunk; ++i)
      if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && p[i + 3] == kPackStart) {
        position_ += int64_t(i);
        return kPackStart;
      }
    position_ += int64_t(chunk - 3);
  }
  ended_ = true;
  return -1;
}

bool CProgramStreamReader::ParsePesHeader(const uint8_t* p, size_t length, size_t& headerBytes,
                                          ProgramStreamPacket* packet) const {
  size_t i = 6;
  for (int stuffing = 0; i < length && p[i] == 0xFF && stuffing < 16; ++stuffing) ++i;
  if (i >= length) return false;
  if ((p[i] & 0xC0) == 0x80) {  // the MPEG-2 form
    if (i + 3 > length) return false;
    const uint8_t flags = p[i + 1];
    const size_t header = p[i + 2];
    if (i + 3 + header > length) return false;
    if ((flags & 0x80) && header >= 5 && packet) {
      packet->hasPts = true;
      packet->pts = ReadTimestamp(p + i + 3);
    }
    headerBytes = i + 3 + header;
    return true;
  }
  if ((p[i] & 0xC0) == 0x40) i += 2;  // the decoder buffer's size
  if (i >= length) return false;
  size_t times = 0;
  if ((p[i] & 0xF0) == 0x20) times = 5;
  else if ((p[i] & 0xF0) == 0x30) times = 10;
  else if (p[i] == 0x0F) times = 1;
  else return false;
  if (i + times > length) return false;
  if (times >= 5 && packet) {
    packet->hasPts = true;
    packet->pts = ReadTimestamp(p + i);
  }
  headerBytes = i + times;
  return true;
}

bool CProgramStreamReader::ReadPacket(int wanted, int& id, ProgramStreamPacket* packet) {
  id = NextStartCode();
  if (id < 0) return false;
  if (id == kProgramEnd) {
    position_ += 4;
    return true;
  }
  if (id == kPackStart) {
    const size_t available = size_t(std::min<int64_t>(14, size_ - position_));
    const uint8_t* p = Peek(available);
    const size_t bytes = p ? PackHeaderBytes(p, available) : 0;
    if (bytes == 0) {
      // A pack header of neither version: resynchronise after its start code.
      if (size_ - position_ < 14) ended_ = true;
      position_ += 1;
      id = 0;
      return !ended_;
    }
    position_ += int64_t(bytes);
    return true;
  }
  // The system header and every PES packet: a start code and a 16-bit length.
  const uint8_t* p = Peek(6);
  if (!p) {
    ended_ = true;
    return false;
  }
  const size_t total = 6 + ((size_t(p[4]) << 8) | p[5]);
  // A packet that runs past the end of the file keeps the bytes that are there.
  const size_t available = size_t(std::min<int64_t>(int64_t(total), size_ - position_));
  if (id == wanted && id != kSystemHeader && packet) {
    p = Peek(available);
    size_t header = 0;
    packet->hasPts = false;
    packet->payload.clear();
    if (p && ParsePesHeader(p, available, header, packet)) packet->payload.assign(p + header, p + available);
    else id = 0;  // a header that does not parse gives nothing
  }
  position_ += int64_t(total);
  if (position_ >= size_) ended_ = true;
  return true;
}

ProgramStreamContents CProgramStreamReader::Scan(int64_t scanBytes) {
  ProgramStreamContents c;
  int id = 0;
  while (position_ < scanBytes && (c.videoId < 0 || c.audioId < 0) && ReadPacket(-1, id, nullptr)) {
    if (IsVideo(id) && c.videoId < 0) c.videoId = id;
    if (IsAudio(id) && c.audioId < 0) c.audioId = id;
    if (id == kPrivateStream1) c.privateSound = true;
  }
  position_ = 0;
  ended_ = false;
  return c;
}

bool CProgramStreamReader::Next(int streamId, ProgramStreamPacket& packet) {
  int id = 0;
  while (ReadPacket(streamId, id, &packet))
    if (id == streamId) return true;
  return false;
}
