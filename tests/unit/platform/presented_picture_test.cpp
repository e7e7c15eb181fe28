/*
 * Checks the conversion of frames in five format codes to 0xFFRRGGBB pixels, and the picture built
 * up from successive partial frames. Fixed pixels pin down both the scalar and the vector path,
 * then random frames require the two to agree. The picture tests build on that: they use
 * CopyFrameToRgb32 to work out what PresentedPicture has to answer. The switch between the paths
 * is shared by the whole program, so Convert turns it on again after each use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/frame_convert.h"
#include "platform/presented_picture.h"

namespace {

// A frame of noise that owns its bytes. The same seed gives the same bytes on each run, so a
// failure can be repeated.
struct Picture {
  int format, width, height, pitch;
  std::vector<uint8_t> bytes;

  Picture(int f, int w, int h, unsigned seed) : format(f), width(w), height(h) {
    // For 40 pixels of 565 the pitch is 40 * 2 + 5 = 85, so a row of 16-bit pixels can also start
    // at an odd address.
    pitch = w * FrameBytesPerPixel(f) + 5;  // rows that do not end where the next begins
    bytes.resize(static_cast<size_t>(pitch) * h);
    std::mt19937 random(seed);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  }
  // The frame points into bytes, so the Picture must outlive it. The right and bottom edges of
  // dirty are exclusive.
  PresentFrame Frame(HostRect dirty) const { return PresentFrame{bytes.data(), format, pitch, width, height, dirty}; }
};

std::vector<uint32_t> Convert(const PresentFrame& frame, int w, int h, bool vectorised) {
  SetFrameConvertVectorised(vectorised);
  // The filler shows which pixels were left alone: a path that writes outside the dirty rectangle
  // differs from one that does not.
  std::vector<uint32_t> image(static_cast<size_t>(w) * h, 0x12345678u);
  CopyFrameToRgb32(frame, image.data(), w, h);
  SetFrameConvertVectorised(true);
  return image;
}

}  // namespace

TEST(FrameConvert, KnownPixelsInEveryFormat) {
  // Pixels are low byte first, and short channels repeat their top bits below. In 565, {0x10,
  // 0x84} is 0x8410: red and blue 16 become 128 + 4 = 0x84, green 32 becomes 128 + 2 = 0x82. In
  // 555 green has five bits as well and gives 0x84.
  struct Case { int format; std::vector<uint8_t> pixel; uint32_t expected; };
  const Case cases[] = {
      {565, {0x00, 0xF8}, 0xFFFF0000u}, {565, {0xE0, 0x07}, 0xFF00FF00u}, {565, {0x1F, 0x00}, 0xFF0000FFu},
      {565, {0x10, 0x84}, 0xFF848284u}, {555, {0x00, 0x7C}, 0xFFFF0000u}, {555, {0xE0, 0x03}, 0xFF00FF00u},
      {555, {0x10, 0x42}, 0xFF848484u}, {888, {0x01, 0x02, 0x03}, 0xFF030201u}, {0, {0x01, 0x02, 0x03}, 0xFF030201u},
      {8888, {0x01, 0x02, 0x03, 0x00}, 0xFF030201u}, {8888, {0x01, 0x02, 0x03, 0x7F}, 0xFF030201u},
  };
  for (const Case& c : cases) {
    for (bool vectorised : {false, true}) {
      // A row of 21 equal pixels: the vector steps and the scalar tail both meet it.
      std::vector<uint8_t> row;
      for (int i = 0; i < 21; ++i) row.insert(row.end(), c.pixel.begin(), c.pixel.end());
      PresentFrame frame{row.data(), c.format, static_cast<int>(row.size()), 21, 1, HostRect{0, 0, 21, 1}};
      for (uint32_t p : Convert(frame, 21, 1, vectorised))
        ASSERT_EQ(p, c.expected) << "format " << c.format << (vectorised ? " vector" : " scalar");
    }
  }
}

TEST(FrameConvert, VectorPathEqualsScalarOnOddSizesAndClipping) {
  const int formats[] = {0, 555, 565, 888, 8888};
  const int widths[] = {1, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 100};
  unsigned seed = 1;
  for (int format : formats) {
    for (int width : widths) {
      Picture picture(format, width, 4, seed++);
      // The whole frame, a part inside it, and dirty rectangles beyond the frame and the image.
      const HostRect dirties[] = {{0, 0, width, 4}, {1, 1, width - 1, 3}, {-3, -2, width + 9, 9}, {width / 2, 0, width, 2}};
      // At width 1 the second rectangle is {1, 1, 0, 3}, with its right edge before its left; both
      // paths must treat that alike.
      for (const HostRect& dirty : dirties) {
        // The second image is a column narrower than the frame, except at width 1, and both are 3
        // rows high against the frame's 4, so clipping at the image edge is covered too.
        for (int imageWidth : {width, width - 1 > 0 ? width - 1 : 1}) {
          const PresentFrame frame = picture.Frame(dirty);
          EXPECT_EQ(Convert(frame, imageWidth, 3, true), Convert(frame, imageWidth, 3, false))
              << "format " << format << " width " << width << " image " << imageWidth;
        }
      }
    }
  }
}

TEST(PresentedPicture, KeepsFramesInTheirFormatAndConvertsWhenAsked) {
  for (int format : {0, 555, 565, 888, 8888}) {
    PresentedPicture kept(40, 30);
    // Rgb32() keeps a converted picture from here on, so the stores below have to be reflected in
    // it as well as in the raw bytes.
    for (uint32_t p : kept.Rgb32()) ASSERT_EQ(p, 0xFF000000u);  // black before the first frame

    Picture first(format, 40, 30, 7), second(format, 40, 30, 8);
    kept.Store(first.Frame(HostRect{0, 0, 40, 30}));
    kept.Store(second.Frame(HostRect{5, 4, 17, 9}));
    kept.Store(second.Frame(HostRect{30, 20, 60, 40}));  // clipped to the picture

    // What a host shows: the frame's own bytes, where each frame changed them.
    ASSERT_EQ(kept.FormatCode(), format);
    const int bpp = FrameBytesPerPixel(format);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        // The two dirty rectangles of the second frame: columns 5 to 16 in rows 4 to 8, and the
        // corner from 30,20 that is left after clipping.
        const bool changed = (x >= 5 && x < 17 && y >= 4 && y < 9) || (x >= 30 && y >= 20);
        const Picture& from = changed ? second : first;
        // Each side is addressed with its own pitch; the source rows carry padding that the kept
        // picture need not have.
        const uint8_t* shown = kept.Pixels() + y * kept.Pitch() + x * bpp;
        const uint8_t* source = from.bytes.data() + y * from.pitch + x * bpp;
        if (format == 8888) {
          // Only the three colour bytes can match, since the source's fourth byte is noise.
          ASSERT_EQ(std::memcmp(shown, source, 3), 0);
          ASSERT_EQ(shown[3], 0xFF);  // the unused byte is opaque for the host's image
        } else {
          ASSERT_EQ(std::memcmp(shown, source, bpp), 0) << format << " at " << x << "," << y;
        }
        // ... and the same picture as 0xFFRRGGBB pixels.
        std::vector<uint32_t> expected(1);
        // A frame of one pixel that points at the source, so the expected colour depends on no
        // dirty rectangle or row step.
        PresentFrame one{source, format, bpp, 1, 1, HostRect{0, 0, 1, 1}};
        CopyFrameToRgb32(one, expected.data(), 1, 1);
        ASSERT_EQ(kept.Rgb32()[y * 40 + x], expected[0]) << format << " at " << x << "," << y;
      }
    }
  }
}

TEST(PresentedPicture, ChangeOfFormatKeepsThePictureSoFar) {
  Picture old565(565, 20, 10, 3), new8888(8888, 20, 10, 4), later565(565, 20, 10, 5);
  PresentedPicture kept(20, 10);
  kept.Store(old565.Frame(HostRect{0, 0, 20, 10}));
  // A copy, because the stores that follow change the picture behind the reference that Rgb32()
  // returns.
  const std::vector<uint32_t> before = kept.Rgb32();

  kept.Store(new8888.Frame(HostRect{0, 0, 10, 10}));
  // Only columns 0 to 9 are filled in; the rest stays 0 and is not read below.
  std::vector<uint32_t> left(20 * 10);
  CopyFrameToRgb32(new8888.Frame(HostRect{0, 0, 10, 10}), left.data(), 20, 10);
  kept.Store(later565.Frame(HostRect{0, 0, 5, 10}));
  std::vector<uint32_t> leftmost(20 * 10);
  CopyFrameToRgb32(later565.Frame(HostRect{0, 0, 5, 10}), leftmost.data(), 20, 10);

  const std::vector<uint32_t>& now = kept.Rgb32();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const int i = y * 20 + x;
      // The newest frame that covers a column wins: column 3 comes from later565, column 7 from
      // new8888, column 15 from old565.
      const uint32_t expected = x < 5 ? leftmost[i] : x < 10 ? left[i] : before[i];
      ASSERT_EQ(now[i], expected) << x << "," << y;
    }
}

// Frames stored in turn, the picture asked for between them as a screenshot does (a copy, which
// keeps no converted picture) or as Rgb32() does (which keeps one from then on): every answer is
// each frame's changed part over the ones before, in whatever format each came.
TEST(PresentedPicture, AnswersTheSameWhetherOrNotAConvertedCopyIsKept) {
  enum Ask { kNone, kCopy, kKept };
  struct Step { int format; HostRect dirty; Ask ask; };
  const std::vector<std::vector<Step>> runs = {
      {{565, {0, 0, 24, 16}, kNone}, {565, {3, 2, 11, 9}, kCopy}, {565, {20, 10, 40, 30}, kCopy}},
      {{555, {2, 2, 8, 8}, kCopy}, {555, {0, 0, 24, 16}, kKept}, {555, {5, 5, 9, 12}, kCopy}, {555, {0, 3, 4, 4}, kKept}},
      {{888, {0, 0, 24, 16}, kCopy}, {0, {1, 1, 6, 6}, kCopy}, {565, {10, 0, 24, 8}, kCopy}},
      {{565, {0, 0, 24, 16}, kNone}, {555, {0, 0, 12, 16}, kKept}, {555, {12, 0, 24, 8}, kCopy}},
      {{8888, {0, 0, 24, 16}, kNone}, {565, {4, 4, 20, 12}, kCopy}, {565, {0, 0, 24, 16}, kCopy}, {8888, {0, 0, 5, 5}, kCopy}},
      {{565, {6, 6, 10, 10}, kNone}, {8888, {0, 0, 3, 16}, kCopy}, {888, {0, 0, 24, 2}, kKept}},
  };
  unsigned seed = 20;
  for (size_t r = 0; r < runs.size(); ++r) {
    PresentedPicture kept(24, 16);
    std::vector<uint32_t> expected(24 * 16, 0xFF000000u);
    // Starts with the wrong size and contents, so CopyRgb32 has to resize the vector and overwrite
    // all of it.
    std::vector<uint32_t> answer{1, 2, 3};
    kept.CopyRgb32(answer);
    ASSERT_EQ(answer, expected) << "run " << r << " before the first frame";
    for (size_t s = 0; s < runs[r].size(); ++s) {
      const Step& step = runs[r][s];
      // A new seed for each step makes its bytes differ from the earlier frames, so a part that
      // was not updated shows up.
      Picture frame(step.format, 24, 16, seed++);
      kept.Store(frame.Frame(step.dirty));
      // Builds the model by converting just the changed part over the earlier result. {20, 10, 40,
      // 30} on this 24 by 16 picture touches columns 20 to 23 and rows 10 to 15.
      CopyFrameToRgb32(frame.Frame(step.dirty), expected.data(), 24, 16);
      if (step.ask == kCopy) kept.CopyRgb32(answer);
      if (step.ask == kKept) answer = kept.Rgb32();
      // After kNone nothing is compared, so that frame is still unconverted when the next one is
      // stored, perhaps in another format.
      if (step.ask != kNone) {
        ASSERT_EQ(answer, expected) << "run " << r << " step " << s;
      }
    }
    // The copy has to come before Rgb32(), which would start keeping a converted picture; runs
    // without kKept would then not test the copy without one.
    kept.CopyRgb32(answer);
    EXPECT_EQ(answer, expected) << "run " << r << " copied at the end";
    EXPECT_EQ(kept.Rgb32(), expected) << "run " << r << " kept at the end";
  }
}
