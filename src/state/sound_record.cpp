/*
 * Keeps one sound channel's record and converts it to and from 40 bytes: the name in the first 32,
 * then the two flags, low byte first.
 */
#include "state/sound_record.h"

#include <cstring>

void SoundChannelRecord::SetFileName(const char* name) {
  std::memset(fileName, 0, sizeof fileName);
  if (name) std::strncpy(fileName, name, kNameSize - 1);
}

void SoundChannelRecord::Serialise(uint8_t* out) const {
  std::memset(out, 0, kSize);
  // Takes at most 31 bytes of the name, so out[31] stays zero from the memset and a full-length
  // name is still terminated.
  size_t n = strnlen(fileName, kNameSize - 1);
  std::memcpy(out, fileName, n);
  for (int i = 0; i < 4; ++i) {
    out[32 + i] = static_cast<uint8_t>(static_cast<uint32_t>(looping) >> (8 * i));
    out[36 + i] = static_cast<uint8_t>(static_cast<uint32_t>(loop) >> (8 * i));
  }
}

void SoundChannelRecord::Deserialise(const uint8_t* in) {
  std::memcpy(fileName, in, kNameSize);
  fileName[kNameSize - 1] = '\0';
  uint32_t a = 0, b = 0;
  for (int i = 0; i < 4; ++i) {
    a |= static_cast<uint32_t>(in[32 + i]) << (8 * i);
    b |= static_cast<uint32_t>(in[36 + i]) << (8 * i);
  }
  looping = static_cast<int32_t>(a);
  loop = static_cast<int32_t>(b);
}
