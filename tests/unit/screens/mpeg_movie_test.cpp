// The built-in decoder of MPEG program streams against FFmpeg's decode of the same files: sizes,
// times, pictures and sound agree (pictures within the rounding of two decoders' IDCTs and colour
// conversions); damaged streams are refused or end; files it does not take go to the module.
#include "resources/mpeg/mpeg_movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "movie_fixture.h"
#include "resources/ffmpeg/ffmpeg_movie.h"
#include "resources/movie_decoder.h"
#include "resources/movie_encoder.h"
#include "resources/mpeg/program_stream.h"

namespace movie_test {
namespace {

class MpegMovieTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mpeg_movie_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string dir;
};

// A movie with something to decode: gradients, a box moving across them, fine stripes and a
// tone (toneHz, or silence when 0) that runs as long as the pictures.
bool MakeBusyMovie(const std::string& path, int w, int h, int fps, int pictures, double toneHz) {
  CMovieEncoder encoder;
  std::string error;
  if (!encoder.Open(path, w, h, fps, toneHz > 0, error)) {
    ADD_FAILURE() << error;
    return false;
  }
  if (toneHz > 0) {
    const size_t frames = size_t(44100) * pictures / fps;
    std::vector<int16_t> tone(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
      tone[2 * i] = int16_t(8000 * std::sin(2 * M_PI * toneHz * double(i) / 44100));
      tone[2 * i + 1] = int16_t(-tone[2 * i] / 2);
    }
    encoder.AddSound(tone.data(), frames);
  }
  std::vector<uint8_t> picture(size_t(w) * h * 3);
  for (int n = 0; n < pictures; ++n) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &picture[(size_t(y) * w + x) * 3];
        const bool box = x >= n * 7 % w && x < n * 7 % w + w / 5 && y >= h / 3 && y < h / 3 + h / 4;
        const bool stripe = y > h * 3 / 4 && (x / 2) % 2 == 0;
        p[0] = uint8_t(box ? 30 : stripe ? 240 : 255 * x / w);
        p[1] = uint8_t(box ? 220 : stripe ? 240 : 255 * y / h);
        p[2] = uint8_t(box ? 250 : stripe ? 240 : 128 + 100 * std::sin(double(x + y + n) / 20));
      }
    if (!encoder.AddPicture(picture.data(), w * 3)) return false;
  }
  if (!encoder.Finish(error)) {
    ADD_FAILURE() << error;
    return false;
  }
  return true;
}

int BytesPerPixel(MoviePixels layout) {
  switch (layout) {
    case MoviePixels::kBgr24: return 3;
    case MoviePixels::kBgrx32: return 4;
    default: return 2;
  }
}

// A picture of the layout as 8-bit R, G, B values (a 5-bit channel's steps count as 8 levels).
struct Rgb8 {
  int width = 0, height = 0;
  std::vector<int> c;  // r, g, b per pixel
  int At(int x, int y, int k) const { return c[(size_t(y) * width + x) * 3 + k]; }
};
Rgb8 ToRgb8(const std::vector<uint8_t>& bytes, MoviePixels layout, int width, int height, int pitch) {
  Rgb8 out{width, height, std::vector<int>(size_t(width) * height * 3)};
  const int bpp = BytesPerPixel(layout);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &bytes[size_t(y) * pitch + size_t(x) * bpp];
      int* c = &out.c[(size_t(y) * width + x) * 3];
      const unsigned v = p[0] | unsigned(p[1]) << 8;
      if (layout == MoviePixels::kRgb565) {
        c[0] = int(v >> 11) << 3, c[1] = int((v >> 5) & 63) << 2, c[2] = int(v & 31) << 3;
      } else if (layout == MoviePixels::kRgb555) {
        c[0] = int((v >> 10) & 31) << 3, c[1] = int((v >> 5) & 31) << 3, c[2] = int(v & 31) << 3;
      } else {
        c[0] = p[2], c[1] = p[1], c[2] = p[0];
      }
    }
  return out;
}

// The mean per-channel difference of the rows [y0, y1) with the first picture moved by (dx, dy).
double MeanDifference(const Rgb8& a, const Rgb8& b, int y0, int y1, int dx = 0, int dy = 0) {
  // A margin as wide as the move, so that every pixel compared is inside both.
  const int m = std::max({1, std::abs(dx), std::abs(dy)});
  double sum = 0;
  size_t n = 0;
  for (int y = std::max(y0, m); y < std::min(y1, a.height - m); ++y)
    for (int x = m; x < a.width - m; ++x)
      for (int k = 0; k < 3; ++k, ++n) sum += std::abs(a.At(x + dx, y + dy, k) - b.At(x, y, k));
  return n ? sum / double(n) : 0;
}

int LargestDifference(const Rgb8& a, const Rgb8& b) {
  int worst = 0;
  for (size_t i = 0; i < a.c.size(); ++i) worst = std::max(worst, std::abs(a.c[i] - b.c[i]));
  return worst;
}

std::vector<int16_t> AllSound(IMovieStream& m) {
  std::vector<int16_t> all;
  int16_t chunk[2 * 1000];
  while (size_t n = m.ReadSound(chunk, 1000)) all.insert(all.end(), chunk, chunk + 2 * n);
  return all;
}

TEST_F(MpegMovieTest, ItDecodesWhatFfmpegDecodes) {
  struct Case {
    const char* what;
    int w, h, fps, pictures;
    double toneHz;
    int outW, outH;
    MoviePixels layout;
  } cases[] = {
      {"the demo's size and rate, shown as it is", 800, 600, 30, 45, 441, 800, 600, MoviePixels::kBgrx32},
      {"24-bit rows", 320, 240, 25, 20, 300, 320, 240, MoviePixels::kBgr24},
      {"565, made smaller", 320, 240, 25, 20, 300, 200, 150, MoviePixels::kRgb565},
      {"555, made larger", 160, 120, 24, 16, 0, 400, 280, MoviePixels::kRgb555},
      {"32-bit, stretched one way only", 176, 144, 50, 20, 1000, 176, 300, MoviePixels::kBgrx32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/busy.mpg";
    ASSERT_TRUE(MakeBusyMovie(path, c.w, c.h, c.fps, c.pictures, c.toneHz));
    CMpegMovie ours;
    CFfmpegMovie theirs;
    ASSERT_EQ(ours.Open(path), kMovieOpened);
    ASSERT_EQ(theirs.Open(path), kMovieOpened);
    EXPECT_EQ(ours.Width(), c.w);
    EXPECT_EQ(ours.Height(), theirs.Height());
    EXPECT_EQ(ours.Width(), theirs.Width());
    EXPECT_EQ(ours.FrameMs(), theirs.FrameMs());
    EXPECT_EQ(ours.HasSound(), theirs.HasSound());
    ASSERT_TRUE(ours.SetOutput(c.outW, c.outH, c.layout));
    ASSERT_TRUE(theirs.SetOutput(c.outW, c.outH, c.layout));
    const int pitch = c.outW * BytesPerPixel(c.layout) + 8;
    int pictures = 0, worst = 0;
    double worstMean = 0;
    // The rows above the fine stripes, where two scaling filters agree closely.
    const int smoothRows = c.outH * 7 / 10;
    for (bool more = true; more; ++pictures) {
      EXPECT_EQ(ours.PictureTimeMs(), theirs.PictureTimeMs()) << pictures;
      std::vector<uint8_t> a(size_t(pitch) * c.outH), b(a.size());
      ours.KeepPicture();
      theirs.KeepPicture();
      ours.ConvertPicture(a.data(), pitch);
      theirs.ConvertPicture(b.data(), pitch);
      const Rgb8 us = ToRgb8(a, c.layout, c.outW, c.outH, pitch), them = ToRgb8(b, c.layout, c.outW, c.outH, pitch);
      worst = std::max(worst, LargestDifference(us, them));
      const double mean = MeanDifference(us, them, 0, smoothRows);
      worstMean = std::max(worstMean, mean);
      if (pictures % 8 == 3) {
        // Lined up with FFmpeg's picture, not with one moved by a picture pixel in any direction.
        const double whole = MeanDifference(us, them, 0, c.outH);
        const int sx = std::max(1, (c.outW + c.w / 2) / c.w), sy = std::max(1, (c.outH + c.h / 2) / c.h);
        for (int dy = -sy; dy <= sy; dy += sy)
          for (int dx = -sx; dx <= sx; dx += sx)
            if (dx || dy) {
              EXPECT_LT(whole * 1.2, MeanDifference(us, them, 0, c.outH, dx, dy)) << dx << "," << dy;
            }
      }
      more = ours.NextPicture();
      ASSERT_EQ(theirs.NextPicture(), more) << pictures;
    }
    EXPECT_EQ(pictures, c.pictures);
    // Two IDCTs and two colour conversions round differently by a few levels; other colour
    // coefficients, swapped chroma or another range are far off everywhere.
    const bool scaled = c.outW != c.w || c.outH != c.h;
    if (!scaled) {
      EXPECT_LE(worst, 24) << "largest per-channel difference";
    }
    EXPECT_LE(worstMean, scaled ? 4.0 : 1.5) << "mean difference";
    std::printf("%s: largest difference %d, mean %.2f\n", c.what, worst, worstMean);
    const std::vector<int16_t> a = AllSound(ours), b = AllSound(theirs);
    EXPECT_TRUE(ours.SoundEnded());
    ASSERT_EQ(a.size(), b.size());
    int soundWorst = 0;
    for (size_t i = 0; i < a.size(); ++i) soundWorst = std::max(soundWorst, std::abs(a[i] - b[i]));
    EXPECT_LE(soundWorst, 2);
    if (c.toneHz > 0) {
      // The tone's pitch, its length (whole coder frames) and both channels as they were made.
      const size_t frames = a.size() / 2, made = size_t(44100) * c.pictures / c.fps;
      EXPECT_GE(frames, made);
      EXPECT_LE(frames, made + 3 * 1152);
      const ToneFacts tone = MeasureTone(a, frames / 4, frames / 2);
      EXPECT_NEAR(tone.hz, c.toneHz, c.toneHz * 0.02);
      EXPECT_NEAR(tone.rms, 8000 / std::sqrt(2.0), 400);
      std::vector<int16_t> right(a.size());
      for (size_t i = 0; i < frames; ++i) right[2 * i] = a[2 * i + 1];
      EXPECT_NEAR(MeasureTone(right, frames / 4, frames / 2).rms, 4000 / std::sqrt(2.0), 300);
    }
  }
}

// Sound at other rates and in one channel comes out at 44100 Hz in two, at its pitch and length,
// as FFmpeg's decode gives it.
TEST_F(MpegMovieTest, SoundAtOtherRatesIsResampledToTheOutputRate) {
  const std::string pictures = dir + "/pictures.mpg", path = dir + "/other_rate.mpg";
  ASSERT_TRUE(MakeBusyMovie(pictures, 160, 120, 25, 50, 441));
  struct Case {
    int rate, channels;
  } cases[] = {{22050, 1}, {48000, 2}, {32000, 1}, {44100, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
    ASSERT_TRUE(WithSoundAt(pictures, path, c.rate, c.channels, 500));
    CMpegMovie ours;
    CFfmpegMovie theirs;
    ASSERT_EQ(ours.Open(path), kMovieOpened);
    ASSERT_EQ(theirs.Open(path), kMovieOpened);
    ASSERT_TRUE(ours.HasSound());
    const std::vector<int16_t> a = AllSound(ours), b = AllSound(theirs);
    EXPECT_TRUE(ours.SoundEnded());
    const size_t frames = a.size() / 2;
    // Both resamplers keep the length to within a coder frame at the output rate.
    EXPECT_NEAR(double(frames), double(b.size() / 2), 1152.0 * 44100 / c.rate + 64);
    EXPECT_NEAR(double(frames), 2 * 44100.0, 3 * 1152.0 * 44100 / c.rate);
    std::vector<int16_t> right(a.size());
    for (size_t i = 0; i < frames; ++i) right[2 * i] = a[2 * i + 1];
    for (const std::vector<int16_t>* channel : {&a, static_cast<const std::vector<int16_t>*>(&right)}) {
      const ToneFacts tone = MeasureTone(*channel, frames / 4, frames / 2);
      EXPECT_NEAR(tone.hz, 500, 10);
      EXPECT_NEAR(tone.rms, 8000 / std::sqrt(2.0), 400);
    }
    // And the same samples as FFmpeg's, give or take the two resamplers' filters; FFmpeg spreads
    // one channel over two at 3 dB less, we play it on both as loud as it is (as the game's own
    // sounds are played).
    const double gain = c.channels == 1 ? std::sqrt(2.0) : 1.0;
    double difference = 0;
    for (size_t i = frames / 4; i < frames * 3 / 4; ++i) difference += std::abs(a[2 * i] - b[2 * i] * gain);
    EXPECT_LT(difference / double(frames / 2), c.rate == 44100 ? 2 : 8);
    std::printf("%d Hz, %d channel(s): %zu frames (FFmpeg %zu), mean difference %.1f\n", c.rate, c.channels, frames,
                b.size() / 2, difference / double(frames / 2));
  }
}

// Where the packets of a well-formed program stream lie.
struct Packet {
  size_t at, bytes;
  int id;
};
std::vector<Packet> Packets(const std::vector<uint8_t>& b) {
  std::vector<Packet> list;
  for (size_t i = 0; i + 6 <= b.size();) {
    EXPECT_TRUE(b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) << i;
    const int id = b[i + 3];
    const size_t bytes = id == 0xBA ? 12 : id == 0xB9 ? 4 : 6 + (size_t(b[i + 4]) << 8 | b[i + 5]);
    list.push_back({i, bytes, id});
    i += bytes;
  }
  return list;
}

// Plays the whole movie as a player would; the pictures it gave, or -1 when it does not end.
int PlayThrough(IMovieStream& m) {
  if (!m.SetOutput(64, 48, MoviePixels::kBgrx32)) return -1;
  std::vector<uint8_t> out(size_t(64) * 48 * 4);
  int pictures = 1;
  for (int i = 0; i < 10000; ++i, ++pictures) {
    m.KeepPicture();
    m.ConvertPicture(out.data(), 64 * 4);
    if (!m.NextPicture()) break;
  }
  int16_t sound[2 * 1024];
  for (int i = 0; i < 10000; ++i)
    if (m.ReadSound(sound, 1024) == 0) return m.SoundEnded() ? pictures : -1;
  return -1;
}

TEST_F(MpegMovieTest, DamagedStreamsAreRefusedOrEndCleanly) {
  const std::string good = dir + "/good.mpg", bad = dir + "/bad.mpg";
  constexpr int kPictures = 25;
  ASSERT_TRUE(MakeBusyMovie(good, 160, 120, 25, kPictures, 441));
  const std::vector<uint8_t> bytes = ReadBytes(good);
  const std::vector<Packet> packets = Packets(bytes);
  std::vector<size_t> packs, video;
  for (const Packet& p : packets) {
    if (p.id == 0xBA) packs.push_back(p.at);
    if (p.id == 0xE0) video.push_back(p.at);
  }
  ASSERT_GT(packs.size(), 8u);
  ASSERT_GT(video.size(), 4u);
  using Bytes = std::vector<uint8_t>;
  const auto cut = [&](size_t n) { return Bytes(bytes.begin(), bytes.begin() + long(n)); };
  const auto insert = [&](size_t at, Bytes what) {
    Bytes b = bytes;
    b.insert(b.begin() + long(at), what.begin(), what.end());
    return b;
  };
  const auto renamed = [&](int from, int to) {
    Bytes b = bytes;
    for (const Packet& p : packets)
      if (p.id == from) b[p.at + 3] = uint8_t(to);
    return b;
  };
  const auto longer = [&](size_t at) {
    Bytes b = bytes;
    b[at + 4] = b[at + 5] = 0xFF;
    return b;
  };
  const auto nonsensePacks = [&] {
    Bytes b = bytes;
    for (size_t i = 2; i < packs.size(); i += 3) std::fill(b.begin() + long(packs[i]) + 4, b.begin() + long(packs[i]) + 12, 0);
    return b;
  };
  // Every video packet's time at the largest a 33-bit field holds (its marker bits kept).
  const auto latestTimes = [&] {
    Bytes b = bytes;
    for (size_t at : video) {
      size_t i = at + 6;
      while (b[i] == 0xFF) ++i;
      if ((b[i] & 0xC0) == 0x40) i += 2;
      if ((b[i] & 0xE0) != 0x20) continue;
      b[i] |= 0x0F;
      std::fill(b.begin() + long(i) + 1, b.begin() + long(i) + 5, 0xFF);
    }
    return b;
  };
  ASSERT_NE(latestTimes(), bytes);
  Bytes garbage(3000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i % 7 == 0 ? 0 : i % 11 == 0 ? 1 : 0xE0 + i % 3);
  constexpr int kAny = -1;
  struct Case {
    const char* what;
    Bytes file;
    int opened;  // the result of Open, or kAny for opened or refused
    int fewest, most;  // pictures when opened
  } cases[] = {
      {"whole", bytes, kMovieOpened, kPictures, kPictures},
      {"cut inside the first pack", cut(10), kMovieOpenFailed, 0, 0},
      {"cut after the first video packet", cut(video[1]), kAny, 1, 3},
      {"cut halfway", cut(bytes.size() / 2), kMovieOpened, 1, kPictures - 1},
      {"cut inside the last video packet", cut(video.back() + 40), kMovieOpened, kPictures - 3, kPictures},
      {"the last video packet's length past the end", longer(video.back()), kMovieOpened, kPictures - 3, kPictures},
      {"a middle video packet's length past its pack", longer(video[video.size() / 2]), kMovieOpened, 2, kPictures},
      {"packs with nonsense headers", nonsensePacks(), kAny, 0, kPictures},
      {"garbage between two packs", insert(packs[packs.size() / 2], garbage), kMovieOpened, kPictures, kPictures},
      {"garbage before the first pack", insert(0, garbage), kMovieOpenFailed, 0, 0},
      {"more garbage than is searched through", insert(video[video.size() / 2], Bytes(CProgramStreamReader::kMaxResyncBytes + 10, 7)),
       kMovieOpened, 1, kPictures - 1},
      {"no video stream", renamed(0xE0, 0xBE), kMovieNoDecoder, 0, 0},
      {"sound only in a private stream", renamed(0xC0, 0xBD), kMovieNoDecoder, 0, 0},
      {"every picture time at the largest there is", latestTimes(), kMovieOpened, 1, kPictures},
      {"video in a stream id of its own", renamed(0xE0, 0xE7), kMovieOpened, kPictures, kPictures},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(bad, c.file);
    CMpegMovie m;
    const int opened = m.Open(bad);
    if (c.opened != kAny) {
      EXPECT_EQ(opened, c.opened);
    }
    EXPECT_NE(opened, kMovieNotFound);
    if (opened != kMovieOpened) continue;
    const int pictures = PlayThrough(m);
    EXPECT_GE(pictures, c.fewest);
    EXPECT_LE(pictures, c.most);
  }
}

// What the built-in decoder refuses still plays when the module decodes it; what nobody can
// read keeps the built-in decoder's reason.
TEST_F(MpegMovieTest, WhatTheBuiltInDecoderRefusesGoesToTheModule) {
  const std::string good = dir + "/good.mpg", privateSound = dir + "/private.mpg", junk = dir + "/junk.mpg";
  ASSERT_TRUE(MakeBusyMovie(good, 160, 120, 25, 10, 441));
  std::vector<uint8_t> bytes = ReadBytes(good);
  for (const Packet& p : Packets(bytes))
    if (p.id == 0xC0) bytes[p.at + 3] = 0xBD;
  WriteBytes(privateSound, bytes);
  std::vector<uint8_t> noVideo = ReadBytes(good);
  for (const Packet& p : Packets(noVideo))
    if (p.id == 0xE0) noVideo[p.at + 3] = 0xBE;
  WriteBytes(junk, noVideo);
  CMpegMovie builtIn;
  ASSERT_EQ(builtIn.Open(privateSound), kMovieNoDecoder);
  CMovieDecoder d;
  ASSERT_EQ(d.Open(privateSound), kMovieOpened);
  EXPECT_EQ(d.Width(), 160);
  int pictures = 1;
  while (d.NextPicture()) ++pictures;
  EXPECT_EQ(pictures, 10);
  // Pictures wider than the built-in decoder takes.
  const std::string wide = dir + "/wide.mpg";
  ASSERT_TRUE(MakeBusyMovie(wide, 2080, 32, 25, 4, 0));
  EXPECT_EQ(builtIn.Open(wide), kMovieNoDecoder);
  ASSERT_EQ(d.Open(wide), kMovieOpened);
  EXPECT_EQ(d.Width(), 2080);
  EXPECT_EQ(d.Open(junk), kMovieNoDecoder);
  EXPECT_FALSE(d.IsOpen());
}

}  // namespace
}  // namespace movie_test
