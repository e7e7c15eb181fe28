/*
 * Walks the chunks of a RIFF WAVE image held in memory and reports where its format and sound
 * bytes lie. IsRiffWave checks the 12-byte header, and ParseRiffWave then steps from chunk to
 * chunk, decoding little-endian fields through Le32 and Le16. The pointers it hands out lead into
 * the caller's image, so they last only as long as the image does.
 */
#include "audio/riff_reader.h"

#include <cstring>

namespace {
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

bool IsRiffWave(const uint8_t* image, size_t length) {
  return image && length >= 12 && !std::memcmp(image, "RIFF", 4) && !std::memcmp(image + 8, "WAVE", 4);
}

int ParseRiffWave(const uint8_t* image, size_t length, RiffWave* out) {
  if (!out) return kRiffNotWave;
  *out = RiffWave{};
  if (!IsRiffWave(image, length)) return kRiffNotWave;
  // The form ends where its size says, or where the image ends if that is sooner.
  size_t formEnd = 8 + static_cast<size_t>(Le32(image + 4));
  // A form size of 0 gives 8, which is below the 12-byte header, so the walk then runs to the end
  // of the image.
  if (formEnd > length || formEnd < 12) formEnd = length;
  size_t pos = 12;
  bool haveFmt = false, haveData = false;
  while (pos + 8 <= formEnd) {
    const uint8_t* id = image + pos;
    size_t size = Le32(image + pos + 4);
    size_t body = pos + 8;
    size_t available = formEnd - body;
    if (!std::memcmp(id, "fmt ", 4) && !haveFmt) {
      if (size < 16 || size > available) return kRiffNoFmt;
      out->fmt = image + body;
      out->fmtSize = static_cast<uint32_t>(size);
      out->formatTag = Le16(out->fmt);
      out->channels = Le16(out->fmt + 2);
      out->samplesPerSec = Le32(out->fmt + 4);
      out->avgBytesPerSec = Le32(out->fmt + 8);
      out->blockAlign = Le16(out->fmt + 12);
      out->bitsPerSample = Le16(out->fmt + 14);
      if (out->formatTag == 0xFFFE && size >= 40) out->channelMask = Le32(out->fmt + 20);
      haveFmt = true;
    } else if (!std::memcmp(id, "fact", 4) && size >= 4 && size <= available) {
      out->factSamples = Le32(image + body);
    } else if (!std::memcmp(id, "data", 4) && !haveData) {
      // A data chunk cut short by the end of the file keeps what is there.
      if (size > available) size = available;
      out->data = image + body;
      out->dataSize = static_cast<uint32_t>(size);
      haveData = true;
    }
    if (size > available) break;
    // Chunks are padded to an even length: a 5-byte body at 20 puts the next header at 26.
    pos = body + size + (size & 1);
  }
  // Tested only after the walk, so fmt and data may come in either order.
  if (!haveFmt) return kRiffNoFmt;
  if (!haveData) return kRiffNoData;
  if (out->channels == 0 || out->blockAlign == 0 || out->samplesPerSec == 0) return kRiffNoFmt;
  return kRiffOk;
}
