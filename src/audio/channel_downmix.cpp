/*
 * Turns a channel layout into the weights of a stereo mix and applies them to 16-bit samples. A
 * layout from VorbisLayout or WaveLayout goes to MakeDownmix, whose matrix Downmix then uses for
 * block after block. Nothing is kept between calls, so one matrix serves a whole stream as long as
 * its layout stays the same.
 */
#include "audio/channel_downmix.h"

#include <cmath>

SpeakerLayout VorbisLayout(int channels) {
  static const Speaker kOrders[8][8] = {
      {kSpeakerFrontCentre},
      {kSpeakerFrontLeft, kSpeakerFrontRight},
      {kSpeakerFrontLeft, kSpeakerFrontCentre, kSpeakerFrontRight},
      {kSpeakerFrontLeft, kSpeakerFrontRight, kSpeakerBackLeft, kSpeakerBackRight},
      {kSpeakerFrontLeft, kSpeakerFrontCentre, kSpeakerFrontRight, kSpeakerBackLeft, kSpeakerBackRight},
      {kSpeakerFrontLeft, kSpeakerFrontCentre, kSpeakerFrontRight, kSpeakerBackLeft, kSpeakerBackRight,
       kSpeakerLowFrequency},
      {kSpeakerFrontLeft, kSpeakerFrontCentre, kSpeakerFrontRight, kSpeakerSideLeft, kSpeakerSideRight,
       kSpeakerBackCentre, kSpeakerLowFrequency},
      {kSpeakerFrontLeft, kSpeakerFrontCentre, kSpeakerFrontRight, kSpeakerSideLeft, kSpeakerSideRight,
       kSpeakerBackLeft, kSpeakerBackRight, kSpeakerLowFrequency},
  };
  SpeakerLayout l;
  if (channels < 1 || channels > SpeakerLayout::kMaxChannels) return l;
  l.channels = channels;
  for (int c = 0; c < channels; ++c) l.speakers[c] = kOrders[channels - 1][c];
  return l;
}

// A channel count outside 1 to 8 gives the empty layout with 0 channels. Mask bits left over once
// every channel has a speaker are ignored.
SpeakerLayout WaveLayout(int channels, uint32_t mask) {
  static const uint32_t kCustomary[8] = {0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x13F, 0x63F};
  SpeakerLayout l;
  if (channels < 1 || channels > SpeakerLayout::kMaxChannels) return l;
  l.channels = channels;
  if (mask == 0) mask = kCustomary[channels - 1];
  int c = 0;
  // Bit numbers equal the Speaker values, so the cast needs no table; the enum order must not
  // change. Mask 0x33 has bits 0, 1, 4 and 5: front pair, then back pair.
  for (int bit = 0; bit < 11 && c < channels; ++bit)
    if (mask & (1u << bit)) l.speakers[c++] = static_cast<Speaker>(bit);
  // Channels beyond what the mask names play on both sides.
  for (; c < channels; ++c) l.speakers[c] = kSpeakerOther;
  return l;
}

DownmixMatrix MakeDownmix(const SpeakerLayout& layout) {
  const double h = std::sqrt(0.5);
  DownmixMatrix m;
  m.channels = layout.channels;
  double left[SpeakerLayout::kMaxChannels] = {}, right[SpeakerLayout::kMaxChannels] = {};
  double sumL = 0, sumR = 0;
  for (int c = 0; c < layout.channels; ++c) {
    switch (layout.speakers[c]) {
      case kSpeakerFrontLeft:
      case kSpeakerFrontLeftOfCentre: left[c] = 1; break;
      case kSpeakerFrontRight:
      case kSpeakerFrontRightOfCentre: right[c] = 1; break;
      case kSpeakerFrontCentre: left[c] = right[c] = h; break;
      case kSpeakerLowFrequency: break;
      case kSpeakerBackLeft:
      case kSpeakerSideLeft: left[c] = h; break;
      case kSpeakerBackRight:
      case kSpeakerSideRight: right[c] = h; break;
      case kSpeakerBackCentre:
      case kSpeakerOther: left[c] = right[c] = 0.5; break;
    }
    sumL += left[c];
    sumR += right[c];
  }
  // Dividing by the side's sum keeps full scale in range. For 5.1 the left sum is 1 + 0.7071 +
  // 0.7071 = 2.4142, giving 13573 for the front and 9598 each for centre and back. A side that no
  // channel feeds stays silent instead of dividing by zero.
  for (int c = 0; c < layout.channels; ++c) {
    m.left[c] = sumL > 0 ? static_cast<int32_t>(std::lround(left[c] / sumL * 32768.0)) : 0;
    m.right[c] = sumR > 0 ? static_cast<int32_t>(std::lround(right[c] / sumR * 32768.0)) : 0;
  }
  return m;
}

void Downmix(const DownmixMatrix& matrix, const int16_t* in, size_t frames, int16_t* out) {
  const int n = matrix.channels;
  for (size_t f = 0; f < frames; ++f, in += n) {
    int64_t l = 0, r = 0;
    for (int c = 0; c < n; ++c) {
      l += static_cast<int64_t>(in[c]) * matrix.left[c];
      r += static_cast<int64_t>(in[c]) * matrix.right[c];
    }
    // Rounded; the rows sum to one, so the result stays within 16 bits.
    l = (l + 16384) >> 15;
    r = (r + 16384) >> 15;
    // Each factor is rounded separately, so a row can add up to slightly more than 32768 (the 5.1
    // row gives 32769). Full-scale input then lands one step outside the range, and the clamp
    // stops it from wrapping.
    out[2 * f] = static_cast<int16_t>(l > 32767 ? 32767 : l < -32768 ? -32768 : l);
    out[2 * f + 1] = static_cast<int16_t>(r > 32767 ? 32767 : r < -32768 ? -32768 : r);
  }
}
