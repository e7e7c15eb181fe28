// The vector twist of the whirl against the plain one: the same pixels for every block, on
// screens with odd sizes (a cut last column and row), rows with padding, and twists whose
// product with the distance wraps at 32 bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/trig_tables.h"
#include "effects/transitions/whirl_sources.h"
#include "graphics/cpu_features.h"

namespace {

// The pixels start zeroed, so anything written into the padding of a target row shows up when
// whole buffers are compared.
struct Screen {
  Screen(int w, int h, int bpp, int padding)
      : width(w), height(h), bytes(bpp), pitch(w * bpp + padding), pixels(static_cast<size_t>(pitch) * h) {}
  // pitch must stay declared before pixels, because members are initialised in this order and
  // pixels takes its size from pitch.
  int width, height, bytes, pitch;
  std::vector<uint8_t> pixels;
};

struct Tables {
  Tables() {
    const TrigTables& trig = BuiltInTrigTables();
    for (int i = 0; i < 1024; ++i) {
      sine.push_back(trig.sine[i]);
      cosine.push_back(trig.cosine[i]);
      // The sine goes in the low half and the cosine in the high half. Without the mask the sign
      // bits of a negative sine would overwrite the cosine: −1 must give 0xFFFF, not 0xFFFFFFFF.
      packed.push_back((static_cast<uint32_t>(trig.sine[i]) & 0xFFFFu) | static_cast<uint32_t>(trig.cosine[i]) << 16);
    }
  }
  std::vector<int> sine, cosine;
  std::vector<uint32_t> packed;
};

// Twists the whole screen with one of the two versions.
std::vector<uint8_t> Twist(const Screen& from, uint32_t b, bool vector) {
  static const Tables tables;
  // Rounded up so that an odd width keeps its cut last column: 37 pixels give 19 blocks.
  const int blocks = (from.width + 1) / 2;
  Screen to(from.width, from.height, from.bytes, from.pitch - from.width * from.bytes);
  std::vector<uint16_t> distance(static_cast<size_t>(blocks));
  std::vector<int> u(static_cast<size_t>(blocks)), v(static_cast<size_t>(blocks));
  const WhirlPixels pixels{from.pixels.data(), from.pitch, to.pixels.data(), to.pitch, from.bytes};
  for (int y = 0; y < from.height; y += 2) {
    for (int i = 0; i < blocks; ++i) {
      // The centre is halved as an integer. On 37x23 the first block has dx 18 and dy −11, and the
      // root of 445 is cut to 21.
      const double dx = from.width / 2 - 2 * i, dy = y - from.height / 2;
      distance[static_cast<size_t>(i)] = static_cast<uint16_t>(std::trunc(std::sqrt(dx * dx + dy * dy)));
    }
    const WhirlRow row{distance.data(), tables.sine.data(), tables.cosine.data(), tables.packed.data(),
                       blocks, y, from.width, from.height};
    if (vector)
      WhirlTwistRowAvx2(row, b, pixels, u.data(), v.data());
    else
      WhirlTwistRowPlain(row, b, pixels, u.data(), v.data());
  }
  return to.pixels;
}

TEST(WhirlTwist, VectorCopiesTheSameBlocksAsPlain) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2";
  struct Case {
    int width, height, bytes, padding;
  } cases[] = {
      {800, 600, 4, 0}, {800, 600, 2, 0}, {37, 23, 4, 12}, {37, 23, 2, 6}, {803, 601, 4, 4},
      {803, 601, 2, 2}, {42, 6, 3, 0}, {4, 4, 4, 0},
  };
  // The last two make the product wrap: 0x00FFFFFF does so from distance 257, which the large
  // screens reach, and 0xFFFFFFF0 from distance 2.
  const uint32_t twists[] = {0, 1, 255, 512, 1023, 1024, 70000, 0x00FFFFFFu, 0xFFFFFFF0u};
  for (const Case& c : cases) {
    Screen from(c.width, c.height, c.bytes, c.padding);
    uint32_t r = 7;
    for (uint8_t& p : from.pixels) p = static_cast<uint8_t>((r = r * 1103515245u + 12345u) >> 16);
    for (uint32_t b : twists) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " bytes " << c.bytes << " b " << b);
      EXPECT_EQ(Twist(from, b, true), Twist(from, b, false));
    }
  }
}

TEST(WhirlTwist, PlainSourcesStayInsideTheScreen) {
  static const Tables tables;
  // Far beyond any real distance here, as a corner of a 40x40 screen is only 28 from the centre.
  std::vector<uint16_t> distance(20, 999);
  std::vector<int> u(20), v(20);
  for (int y : {0, 10, 38}) {
    const WhirlRow row{distance.data(), tables.sine.data(), tables.cosine.data(), tables.packed.data(), 20, y, 40, 40};
    for (uint32_t b : {0u, 300u, 777u, 4096u}) {
      WhirlSourcesPlain(row, b, u.data(), v.data());
      for (int i = 0; i < 20; ++i) {
        EXPECT_GE(u[i], 0);
        // 38 is the last position at which a two-pixel block still fits into 40.
        EXPECT_LE(u[i], 38);
        EXPECT_GE(v[i], 0);
        EXPECT_LE(v[i], 38);
      }
    }
  }
}

}  // namespace
