// The saved record of one script sound channel: what must play again after a saved game is
// loaded. Stored as 40 little-endian bytes per channel, eight channels in channel order.
#pragma once
#include <cstddef>
#include <cstdint>

struct SoundChannelRecord {
  static constexpr size_t kSize = 40;
  static constexpr size_t kNameSize = 32;

  char fileName[kNameSize] = {};  // cp932, NUL-terminated; empty = nothing to restore
  int32_t looping = 0;            // 1 after a looped SndPlay, 0 after SndStop
  int32_t loop = 0;               // the loop flag of the last SndPlay

  void SetFileName(const char* name);
  void Serialise(uint8_t* out) const;  // kSize bytes
  // Reads kSize bytes; the name is always terminated.
  void Deserialise(const uint8_t* in);
};
