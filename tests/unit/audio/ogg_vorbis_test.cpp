// The Ogg Vorbis reader on a damaged stream found by fuzzing the sound readers: two streams'
// pages mixed, one page cut short. Looping it once seeked back inside the library, whose next
// read then moved a negative length and crashed; the reader opens the stream again instead.
#include "audio/ogg_vorbis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadFixture(const std::string& name) {
  const char* source = std::getenv("KRV_SOURCE_DIR");
  if (!source) return {};
  std::ifstream in(std::string(source) + "/tests/unit/audio/data/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(OggVorbis, ADamagedStreamLoopsAndSeeksWithoutBreakingTheLibrary) {
  const std::vector<uint8_t> image = ReadFixture("damaged_looped.ogg");
  ASSERT_FALSE(image.empty()) << "KRV_SOURCE_DIR must name the source folder";
  COggVorbis ogg;
  ASSERT_EQ(ogg.OpenStream(image.data(), image.size()), 0);
  const SoundFormat format = ogg.Format();
  ASSERT_GT(format.blockAlign, 0);
  // A quarter of a second a read, at most 16 kB, as the stream readers read.
  const size_t chunk = std::min<size_t>(16384, size_t(format.samplesPerSec) / 4 * format.blockAlign);
  std::vector<uint8_t> pcm(chunk);
  // The stream holds no sound that decodes: every read ends at once, filled with silence.
  for (int i = 0; i < 6; ++i) {
    size_t produced = 1;
    std::fill(pcm.begin(), pcm.end(), 0x55);
    EXPECT_EQ(ogg.Read(pcm.data(), chunk, 1, &produced), 99);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(std::count(pcm.begin(), pcm.end(), 0), long(chunk));
  }
  ogg.SeekTime(10);
  ogg.Read(pcm.data(), chunk, 0);
  ogg.Close();
}

}  // namespace
