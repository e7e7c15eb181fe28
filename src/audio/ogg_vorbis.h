// COggVorbis: an Ogg Vorbis file image decoded through libvorbisfile, which reads the image with
// four memory callbacks; a chained image is given to it only up to where the library's search
// for its links would fail and lose memory (ogg_links.h). Decoded PCM is 16-bit signed
// little-endian; a 4096-byte carry keeps what one library read produced beyond the caller's
// request.
#pragma once
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/channel_downmix.h"
#include "platform/sound_device.h"

class COggVorbis {
 public:
  static constexpr size_t kCarrySize = 4096;

  COggVorbis();
  ~COggVorbis();
  COggVorbis(const COggVorbis&) = delete;
  COggVorbis& operator=(const COggVorbis&) = delete;

  // 0 open; 2 not an Ogg image; 3 the library refused it; 4 a layout we cannot play.
  // The static form reads the caller's memory (which must outlive the decoder), the streamed
  // form keeps a private copy (of the part given to the library).
  int OpenStatic(const uint8_t* image, size_t length);
  int OpenStream(const uint8_t* image, size_t length);
  // 0 served from the carry, 1 filled, 99 end reached and the rest filled with silence;
  // *produced (when given) is the number of bytes of sound.
  int Read(uint8_t* dest, size_t length, int loop, size_t* produced = nullptr);
  void SeekTime(uint32_t ms);
  void ClearCarry();
  void Close();

  bool IsOpen() const { return open_; }
  const SoundFormat& Format() const { return format_; }
  // Up to eight channels, in the Vorbis channel order.
  SpeakerLayout Layout() const { return VorbisLayout(format_.channels); }
  uint64_t PcmBytes() const { return pcmBytes_; }

  // The memory callbacks (public for the library's table).
  static size_t ReadMemory(void* dest, size_t size, size_t count, void* self);
  static int SeekMemory(void* self, ogg_int64_t offset, int origin);
  static int CloseMemory(void* self);
  static long TellMemory(void* self);

 private:
  static size_t PlayablePart(const uint8_t* image, size_t length);
  int OpenImage(const uint8_t* image, size_t length);
  bool ReopenAtStart();

  std::mutex lock_;
  OggVorbis_File file_{};
  bool open_ = false;
  const uint8_t* image_ = nullptr;
  size_t length_ = 0;
  size_t position_ = 0;
  std::vector<uint8_t> copy_;
  SoundFormat format_;
  uint64_t pcmBytes_ = 0;
  uint8_t carry_[kCarrySize];
  size_t carryCount_ = 0;
  // The stream went bad: it plays no more, looped or not.
  bool broken_ = false;
};
