// The blurs' pictures: the turn cut to spans (with its vector offsets) against the turn that
// tests every pixel, the vector packing of 32-bit rows into 16-bit pixels and back against the
// plain one, and the images in the screen's layout against the 24-bit conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/transitions/blur_image.h"
#include "graphics/cpu_features.h"
#include "graphics/pixel_convert.h"
#include "graphics/surface.h"

namespace {

struct Image {
  Image(int w, int h, int bytes, int padding, uint32_t seed) : store(static_cast<size_t>(w * bytes + padding) * h + 7) {
    rows.pixels = store.data() + 3;  // an odd start
    rows.pitch = w * bytes + padding;
    rows.width = w;
    rows.height = h;
    rows.bytes = bytes;
    for (uint8_t& b : store) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  }
  std::vector<uint8_t> store;
  PixelRows rows;
};

TEST(BlurImage, TurnCutToSpansWritesThePixelsTheFullTestWrites) {
  struct Case {
    int sw, sh, dw, dh, bytes;
  } sizes[] = {{400, 300, 400, 300, 4}, {203, 151, 203, 151, 3}, {37, 23, 41, 19, 4}, {37, 23, 41, 19, 3},
               {5, 300, 300, 7, 4}};
  const int angles[] = {0, 1, 100, 255, 256, 511, 700, 1023};
  const float scales[] = {1.0f, 300.0f, 1024.0f, 1537.5f, 2048.0f, 90000.0f};
  for (const Case& c : sizes)
    for (int angle : angles)
      for (float scale : scales)
        for (int band : {0, 1}) {
          // The spans with the vector offsets (band 0) and without (band 1).
          SetWideVectorsEnabled(band == 0);
          SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " → " << c.dw << "x" << c.dh << " bytes "
                                          << c.bytes << " angle " << angle << " scale " << scale);
          const Image src(c.sw, c.sh, c.bytes, 5, 11);
          Image spans(c.dw, c.dh, c.bytes, 5, 99), plain(c.dw, c.dh, c.bytes, 5, 99);
          // Whole, or a band in the middle (the rows outside it stay as they were).
          const int y0 = band ? c.dh / 3 : 0, y1 = band ? c.dh - c.dh / 4 : c.dh;
          RotateRowsSpans(spans.rows, src.rows, angle, scale, y0, y1);
          RotateRowsPlain(plain.rows, src.rows, angle, scale, y0, y1);
          SetWideVectorsEnabled(true);
          ASSERT_EQ(spans.store, plain.store);
        }
}

TEST(BlurImage, VectorPackingAndUnpackingGiveThePlainPixels) {
  // Each way between the blur's 32-bit pixels and a 16-bit format, with the 24-bit conversion
  // it has to agree with (from the input's layout, to the output's).
  struct Way {
    const char* name;
    int inBytes, outBytes;
    void (*row)(int format, uint8_t* dst, const uint8_t* src, int w, bool vector);
    bool fromBlur;
  };
  const Way ways[] = {{"packing", 4, 2, &PackRow16, true}, {"unpacking", 2, 4, &UnpackRow16, false}};
  for (const Way& way : ways)
    for (int format : {kFormat565, kFormat555})
      for (int w : {1, 7, 8, 9, 33, 800, 803}) {
        SCOPED_TRACE(testing::Message() << way.name << " " << format << " width " << w);
        // Random input (every value of the top bit of 555 included); a blur pixel's fourth byte is 0.
        const Image src(w, 1, way.inBytes, 0, static_cast<uint32_t>(w));
        if (way.fromBlur)
          for (int x = 0; x < w; ++x) src.rows.pixels[4 * x + 3] = 0;
        const size_t outSize = static_cast<size_t>(way.outBytes) * w + 1;
        std::vector<uint8_t> vector(outSize, 0xAB), plain(outSize, 0xAB), reference(outSize, 0xAB), line(3 * w);
        way.row(format, vector.data(), src.rows.pixels, w, true);
        way.row(format, plain.data(), src.rows.pixels, w, false);
        RowTo24(way.fromBlur ? kFormat8888 : format, line.data(), src.rows.pixels, w);
        RowFrom24(way.fromBlur ? format : kFormat8888, reference.data(), line.data(), w);
        EXPECT_EQ(vector, plain);
        EXPECT_EQ(plain, reference);
      }
}

// A picture made an image and shown again gives what the 24-bit round trip gives.
TEST(BlurImage, ScreenLayoutMatchesTheRoundTripThrough24Bits) {
  for (int format : {kFormat555, kFormat565, kFormat888, kFormat8888}) {
    SCOPED_TRACE(format);
    CDirectDrawSurface picture, shown;
    ASSERT_EQ(picture.CreateInFormat(19, 5, CDirectDrawSurface::kCapsSystemMemory, format), 0);
    ASSERT_EQ(shown.CreateInFormat(19, 5, CDirectDrawSurface::kCapsSystemMemory, format), 0);
    uint32_t r = 5;
    for (int y = 0; y < 5; ++y)
      for (int i = 0; i < 19 * BytesPerPixel(format); ++i)
        picture.Row(y)[i] = static_cast<uint8_t>((r = r * 1103515245u + 12345u) >> 16);
    BlurImage image;
    ASSERT_TRUE(image.CreateFrom(&picture, &picture));
    image.CopyRowsTo(&shown, 0, 5);
    std::vector<uint8_t> line(19 * 3), expected(19 * 4);
    for (int y = 0; y < 5; ++y) {
      RowTo24(format, line.data(), picture.Row(y), 19);
      RowFrom24(format, expected.data(), line.data(), 19);
      EXPECT_EQ(0, std::memcmp(shown.Row(y), expected.data(), 19 * BytesPerPixel(format))) << "row " << y;
    }
  }
}

}  // namespace

#include "base/msg_receiver.h"
#include "base/task.h"
#include "effects/transitions/screen_effects.h"
#include "platform/clock.h"

namespace {

// The blur reads a 32-bit source in place: what the source holds in its fourth bytes must not
// reach the frames, which keep those bytes 0 as before.
TEST(BlurImage, BlurFramesIgnoreTheSourcesFourthBytes) {
  std::vector<uint8_t> frames[2];
  for (int k = 0; k < 2; ++k) {
    UseVirtualClock(1000);
    CTaskManager tasks;
    CMsgReceiverList receivers;
    TransitionEnv env;
    env.tasks = &tasks;
    env.receivers = &receivers;
    CDirectDrawSurface screen, source;
    ASSERT_EQ(screen.CreateInFormat(64, 48, CDirectDrawSurface::kCapsSystemMemory, kFormat8888), 0);
    ASSERT_EQ(source.CreateInFormat(64, 48, CDirectDrawSurface::kCapsSystemMemory, kFormat8888), 0);
    uint32_t r = 77;
    for (int y = 0; y < 48; ++y)
      for (int i = 0; i < 64 * 4; ++i) {
        r = r * 1103515245u + 12345u;
        source.Row(y)[i] = i % 4 == 3 ? static_cast<uint8_t>(k == 0 ? 0 : r >> 24) : static_cast<uint8_t>(r >> 16);
      }
    CBlurEffect blur(&env);
    ASSERT_EQ(blur.Start(true, 700, 1900, 150, 300, &screen, &source), 1);
    for (int f = 0; f < 6; ++f) {
      AdvanceVirtualClock(33);
      tasks.Run(0);
      for (int y = 0; y < 48; ++y) frames[k].insert(frames[k].end(), screen.Row(y), screen.Row(y) + 64 * 4);
    }
    tasks.Clear();
    UseRealClock();
  }
  EXPECT_EQ(frames[0], frames[1]);
  for (size_t i = 3; i < frames[1].size(); i += 4) ASSERT_EQ(frames[1][i], 0) << i;
}

}  // namespace
