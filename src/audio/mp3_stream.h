// CMp3: a streaming reader for MP3 and WAV images over CAcm. It keeps a private copy of the
// image and a PCM ring of 32 destination chunks that is decoded ahead of what is taken out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/acm.h"

class CMp3 : public CAcm {
 public:
  static constexpr size_t kRingChunks = 32;

  // The streaming open of a WAV or MP3 image: 0 open; 4 no fmt chunk; 5 no data chunk; the MP3
  // header codes; 1 anything else (no memory, no decoder for the format).
  int Open(const uint8_t* image, size_t length) override;
  // 0 filled; 99 nothing left (the rest of dest is silence); 1 not open. *produced (when
  // given) is the number of bytes of sound.
  int CopyPcm(uint8_t* dest, size_t length, int loop, size_t* produced = nullptr);
  // Back to the start of the source, ring emptied.
  void Rewind();
  void Close();

  bool IsOpen() const { return open_; }
  const SoundFormat& Format() const { return destFormat_; }
  size_t RingCapacity() const { return ring_.size(); }

 private:
  // 2 the ring is full; 3 a chunk gave nothing; 0 the end of the source was reached.
  int DecodeAhead(int loop);
  // The byte of silence: unsigned 8-bit samples are silent at 0x80.
  uint8_t Silence() const { return destFormat_.bitsPerSample == 8 ? 0x80 : 0; }

  std::recursive_mutex lock_;
  bool open_ = false;
  std::vector<uint8_t> image_;
  size_t destChunk_ = 0;
  bool endReached_ = false;
  bool failed_ = false;
  std::vector<uint8_t> ring_;
  size_t valid_ = 0;
  // Where in the ring the pass through the sound that is being decoded began, when it began at a
  // rewind and none of it has been taken out yet; kNoPass otherwise. A looped sound shorter than
  // the ring is then repeated by copying that whole pass instead of decoding it again and again.
  static constexpr size_t kNoPass = SIZE_MAX;
  size_t passStart_ = kNoPass;
  void TakeFromRing(size_t bytes);
};
