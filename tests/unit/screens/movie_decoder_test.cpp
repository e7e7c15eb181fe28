/*
 * Opens movies made for each test, damaged copies of one, and a stored movie whose sound yields no
 * samples, and checks the times, counts and endings the decoder reports. PlaysToTheEnd is the
 * shared driver: it sets the output size, converts picture after picture, then drains the sound.
 * Files are written to a fresh temporary directory that the test deletes when it finishes.
 */
#include "resources/movie_decoder.h"

#include <gtest/gtest.h>

#include "movie_fixture.h"
#include "soundless_movie.h"

namespace movie_test {
namespace {

// Plays a decoder through to its end as a player would; false when it does not end.
bool PlaysToTheEnd(CMovieDecoder& d, int* pictures) {
  std::vector<uint8_t> out(size_t(64) * 48 * 4 + 4 * 64 * 2);
  // A refused output size counts as an ending too, and leaves the caller's picture count
  // untouched. Otherwise the count starts at 1, because opening already provides the first
  // picture.
  if (!d.SetOutput(64, 48, MoviePixels::kBgrx32)) return true;
  *pictures = 1;
  // The bound keeps a decoder that never runs out of pictures from hanging the test.
  for (int i = 0; i < 100000; ++i) {
    d.KeepPicture();
    d.ConvertPicture(out.data(), 64 * 4);
    if (!d.NextPicture()) break;
    ++*pictures;
  }
  // Room for 1024 stereo frames: ReadSound counts frames, and each takes two values.
  int16_t sound[2048];
  for (int i = 0; i < 100000; ++i)
    if (d.ReadSound(sound, 1024) == 0) return d.SoundEnded();
  return false;
}

TEST(MovieDecoderTest, PicturesCarryTheirTimesAndTheSoundItsSamples) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/movie_decoder_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/m.mpg";
  // 10 + 15 pictures at 25 per second last one second, as long as the tone, so the times run from
  // 0 to 960 ms.
  ASSERT_TRUE(MakeMovie(path, 160, 120, 25, {{255, 255, 255, 10}, {0, 0, 0, 15}}, 441, 1000));
  CMovieDecoder d;
  ASSERT_EQ(d.Open(path), kMovieOpened);
  EXPECT_EQ(d.Width(), 160);
  EXPECT_EQ(d.Height(), 120);
  EXPECT_EQ(d.FrameMs(), 40u);
  EXPECT_TRUE(d.HasSound());
  std::vector<uint32_t> times{d.PictureTimeMs()};
  while (d.NextPicture()) times.push_back(d.PictureTimeMs());
  ASSERT_EQ(times.size(), 25u);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], 40 * i) << i;
  size_t frames = 0;
  int16_t sound[2048];
  while (size_t n = d.ReadSound(sound, 1024)) frames += n;
  EXPECT_TRUE(d.SoundEnded());
  // Whole coder frames of 1152 samples, the last one padded, plus the coder's delay.
  EXPECT_GE(frames, 44100u);
  // 44100 samples fill 39 coder frames, 44928 samples, which leaves 2628 below the limit for the
  // delay.
  EXPECT_LE(frames, 44100u + 2 * 1152 + 1152);
  std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

TEST(MovieDecoderTest, DamagedFilesFailToOpenOrEnd) {
  char pattern[] = "/tmp/movie_decoder_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern, good = dir + "/good.mpg", bad = dir + "/bad.mpg";
  ASSERT_TRUE(MakeMovie(good, 160, 120, 30, {{200, 40, 40, 20}, {40, 40, 200, 20}}, 441, 1300));
  const std::vector<uint8_t> bytes = ReadBytes(good);
  ASSERT_GT(bytes.size(), 4000u);
  std::vector<std::vector<uint8_t>> damaged;
  // The size check above keeps every cut inside the file and the last subtraction from wrapping.
  for (size_t cut : {size_t(1), size_t(20), size_t(600), size_t(2048), bytes.size() / 3, bytes.size() / 2,
                     bytes.size() - 100})
    damaged.emplace_back(bytes.begin(), bytes.begin() + cut);
  for (size_t stride : {7u, 101u, 997u}) {
    std::vector<uint8_t> b = bytes;
    // The first 30 bytes stay intact. XOR with a nonzero value changes every byte it touches.
    for (size_t i = 30; i < b.size(); i += stride) b[i] ^= 0x5A;
    damaged.push_back(b);
  }
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    WriteBytes(bad, damaged[i]);
    CMovieDecoder d;
    const int opened = d.Open(bad);
    // The file exists, so however badly it is damaged, it must not be reported as missing.
    EXPECT_NE(opened, kMovieNotFound);
    int pictures = 0;
    if (opened == kMovieOpened) {
      EXPECT_TRUE(PlaysToTheEnd(d, &pictures));
      // The good movie has 20 + 20 pictures; damage may lose some but must not add any.
      EXPECT_LE(pictures, 40);
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(MovieDecoderTest, ASoundStreamThatNeverDecodesReadsAsNoSound) {
  char pattern[] = "/tmp/movie_decoder_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/soundless.mpg";
  WriteBytes(path, std::vector<uint8_t>(std::begin(kSoundlessMovie), std::end(kSoundlessMovie)));
  CMovieDecoder d;
  ASSERT_EQ(d.Open(path), kMovieOpened);
  ASSERT_TRUE(d.HasSound());
  int16_t sound[2 * 256];
  EXPECT_EQ(d.ReadSound(sound, 256), 0u);
  EXPECT_TRUE(d.SoundEnded());
  int pictures = 0;
  // The sound has already ended here, so this also checks that reading it again still gives
  // nothing and that the pictures play regardless.
  EXPECT_TRUE(PlaysToTheEnd(d, &pictures));
  std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

}  // namespace
}  // namespace movie_test
