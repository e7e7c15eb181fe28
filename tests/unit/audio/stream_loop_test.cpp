// The streaming reader of WAV and MP3 images, looped: whatever the length of the sound (one
// frame, a few, more than the ring holds) and however the reads are cut, the bytes that come out
// are the sound's own bytes over and over, exactly as one pass decodes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/mp3_stream.h"
#include "sound_fixtures.h"

namespace {

using soundtest::Bytes;

// One pass of the sound as the reader gives it without looping.
Bytes OnePass(const Bytes& image) {
  CMp3 reader;
  EXPECT_EQ(reader.Open(image.data(), image.size()), 0);
  Bytes all;
  Bytes piece(4096);
  for (;;) {
    size_t produced = 0;
    const int rc = reader.CopyPcm(piece.data(), piece.size(), 0, &produced);
    all.insert(all.end(), piece.begin(), piece.begin() + static_cast<long>(produced));
    if (rc != 0) break;
  }
  return all;
}

TEST(StreamLoop, ALoopedSoundOfAnyLengthRepeatsItsOwnBytes) {
  std::vector<float> floats = {0.5f, -0.25f, 0.125f, 1.0f, -1.0f, 0.0f};
  struct Case {
    std::string name;
    Bytes image;
  };
  const Case cases[] = {
      {"one stereo frame", soundtest::Wav(soundtest::Ramp(1), 2, 44100)},
      {"three mono frames", soundtest::Wav({100, -200, 300}, 1, 22050)},
      {"a ramp longer than the ring", soundtest::Wav(soundtest::Ramp(100000), 2, 44100)},
      // Decoded over several refills: the pass began before bytes were taken out of the ring.
      {"a 12500-frame ramp", soundtest::Wav(soundtest::Ramp(12500), 2, 44100)},
      {"a 1001-frame ramp", soundtest::Wav(soundtest::Ramp(1001), 2, 44100)},
      {"three float frames", soundtest::FloatWav(floats, 2, 44100)},
      {"IMA ADPCM", soundtest::ImaAdpcmWav(soundtest::Ramp(700), 2, 44100)},
  };
  for (const Case& c : cases) {
    const Bytes pass = OnePass(c.image);
    ASSERT_FALSE(pass.empty()) << c.name;
    CMp3 reader;
    ASSERT_EQ(reader.Open(c.image.data(), c.image.size()), 0) << c.name;
    // Reads of uneven sizes, many times the ring, with a rewind on the way.
    const size_t sizes[] = {4, 16384, 12, 70000, 4096 * 7, 100000, 1000};
    size_t offset = 0;  // where in the pass the next byte is
    for (int round = 0; round < 3; ++round) {
      for (size_t size : sizes) {
        Bytes got(size);
        size_t produced = 0;
        ASSERT_EQ(reader.CopyPcm(got.data(), got.size(), 1, &produced), 0) << c.name;
        ASSERT_EQ(produced, size) << c.name;
        for (size_t i = 0; i < size; ++i) {
          if (got[i] != pass[(offset + i) % pass.size()]) {
            FAIL() << c.name << ": byte " << i << " of a read of " << size << " in round " << round;
          }
        }
        offset = (offset + size) % pass.size();
      }
      reader.Rewind();
      offset = 0;
    }
  }
}

}  // namespace
