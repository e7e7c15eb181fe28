#include "audio/mp3_header.h"

#include <cstring>

#include "base/log.h"

namespace {
// kbit/s by [MPEG-1?][layer − 1][index]; index 0 (free format) and 15 are not playable here.
const int kBitrates[2][3][16] = {
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
};
// Hz by [version bits][index]: MPEG-2.5, reserved, MPEG-2, MPEG-1.
const uint32_t kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
}  // namespace

int ReadMp3Header(const uint8_t* image, size_t length, Mp3Header* out) {
  if (!image || !out || length <= 128) return kMp3TooShort;
  *out = Mp3Header{};
  size_t start = 0;
  if (!std::memcmp(image, "ID3", 3)) {
    uint32_t tag = 10 + ((image[6] & 0x7F) << 21 | (image[7] & 0x7F) << 14 | (image[8] & 0x7F) << 7 | (image[9] & 0x7F));
    if (static_cast<size_t>(tag) + 128 >= length) return kMp3TagTooLong;
    start = tag;
  }
  const uint8_t* h = image + start;
  if (h[0] != 0xFF) return kMp3NoSync;
  // The rest of the 11-bit frame sync, and a version that exists: MPEG-1, MPEG-2 or MPEG-2.5.
  int versionBits = (h[1] >> 3) & 3;
  if ((h[1] & 0xE0) != 0xE0 || versionBits == 1) return kMp3BadSecondByte;
  int layerBits = (h[1] >> 1) & 3;
  if (layerBits == 0) {
    g_log.Write("CAcm::Open MP3が無効なレイヤ");
    return kMp3BadHeader;
  }
  int mpeg1 = versionBits == 3 ? 1 : 0;
  int layer = 4 - layerBits;
  int bitrate = kBitrates[mpeg1][layer - 1][h[2] >> 4];
  int rateIndex = (h[2] >> 2) & 3;
  // A free-format or reserved bitrate, or a reserved rate, would give no frame length.
  if (bitrate == 0 || rateIndex == 3) {
    g_log.Write("CAcm::Open MP3が無効なビットレート");
    return kMp3BadHeader;
  }
  uint32_t rate = kRates[versionBits][rateIndex];
  out->mpeg1 = mpeg1;
  out->mpeg25 = versionBits == 0 ? 1 : 0;
  out->layer = layer;
  out->bitrateKbps = bitrate;
  // Bytes per frame: samples per frame / 8 × the bit rate / the sample rate (1152 for MPEG-1; the
  // lower-rate versions carry 576 samples in a layer III frame and 384 in a layer I frame).
  uint32_t bytesPerKbit = mpeg1 || layer == 2 ? 144000u : layer == 3 ? 72000u : 48000u;
  out->frameLength = static_cast<uint32_t>(bitrate) * bytesPerKbit / rate;
  out->frameStart = start;
  out->audioEnd = length;
  if (!std::memcmp(image + length - 128, "TAG", 3)) out->audioEnd = length - 128;
  if (out->audioEnd <= start + 4) return kMp3TooShort;
  MpegLayer3Format& f = out->format;
  f.channels = ((h[3] >> 6) & 3) == 3 ? 1 : 2;
  f.samplesPerSec = rate;
  f.avgBytesPerSec = static_cast<uint32_t>(bitrate) * 1000u / 8u;
  f.blockSize = static_cast<uint16_t>(out->frameLength);
  return kMp3Ok;
}
