// The byte codec keeps every access inside its buffer: a field that runs past the end is cut
// there on writing and reads back as zeros past it, and the position still moves by the whole
// field, so that the fields after it keep their offsets.
#include "base/byte_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct WriteCase {
  size_t bufferSize;
  size_t start;
  std::vector<uint8_t> expected;  // the whole buffer afterwards (it starts as 0xEE bytes)
};

TEST(ByteCodec, AFieldPastTheEndIsCutThereAndTheRestOfTheBufferStaysAsItWas) {
  const WriteCase cases[] = {
      {8, 0, {0x04, 0x03, 0x02, 0x01, 0xAA, 0, 0, 0xBB}},
      {6, 0, {0x04, 0x03, 0x02, 0x01, 0xAA, 0}},     // the zeros cut, the last byte dropped
      {3, 0, {0x04, 0x03, 0x02}},                   // the first field itself cut
      {8, 2, {0xEE, 0xEE, 0x04, 0x03, 0x02, 0x01, 0xAA, 0}},
      {4, 6, {0xEE, 0xEE, 0xEE, 0xEE}},             // everything past the end
  };
  for (const WriteCase& c : cases) {
    std::vector<uint8_t> buffer(c.bufferSize, 0xEE);
    ByteWriter w(buffer.data(), buffer.size());
    w.Seek(c.start);
    w.U32(0x01020304);
    w.U8(0xAA);
    w.Zeros(2);
    w.U8(0xBB);
    EXPECT_EQ(w.Position(), c.start + 8) << "buffer " << c.bufferSize << " from " << c.start;
    EXPECT_EQ(buffer, c.expected) << "buffer " << c.bufferSize << " from " << c.start;
  }
}

TEST(ByteCodec, BytesPastTheEndReadAsZerosAndAFixedTextStaysTerminated) {
  const std::vector<uint8_t> bytes = {0x04, 0x03, 0x02, 0x01, 'a', 'b', 'c'};
  struct ReadCase {
    size_t present;  // how much of bytes the reader sees
    int32_t number;
    const char* text;
    uint8_t after;
  };
  const ReadCase cases[] = {
      {7, 0x01020304, "abc", 0},
      {6, 0x01020304, "ab", 0},
      {5, 0x01020304, "a", 0},
      {2, 0x0304, "", 0},
      {0, 0, "", 0},
  };
  for (const ReadCase& c : cases) {
    ByteReader r(bytes.data(), c.present);
    EXPECT_EQ(r.I32(), c.number) << c.present;
    char text[4];
    std::memset(text, 'x', sizeof text);
    r.Text(text, sizeof text);  // "abc" and the byte past the data, forced to NUL
    EXPECT_STREQ(text, c.text) << c.present;
    EXPECT_EQ(r.U8(), c.after) << c.present;
    EXPECT_EQ(r.Position(), 9u) << c.present;
  }
}

TEST(ByteCodec, AnArrayOfNumbersIsStoredAndCutAsTheSameNumbersOneByOne) {
  const int32_t numbers[] = {1, -2, 0x7F00FF01, INT32_MIN};
  struct ArrayCase {
    size_t size;
    int32_t readBack[4];  // the third number cut after three bytes reads with a zero top byte
  };
  const ArrayCase cases[] = {
      {16, {1, -2, 0x7F00FF01, INT32_MIN}}, {11, {1, -2, 0xFF01, 0}}, {4, {1, 0, 0, 0}}, {0, {0, 0, 0, 0}}};
  for (const ArrayCase& c : cases) {
    std::vector<uint8_t> whole(c.size + 1, 0xEE), single(c.size + 1, 0xEE);
    ByteWriter a(whole.data(), c.size);
    a.I32s(numbers, 4);
    ByteWriter b(single.data(), c.size);
    for (int32_t n : numbers) b.I32(n);
    EXPECT_EQ(whole, single) << c.size;
    EXPECT_EQ(whole.back(), 0xEE) << c.size;
    EXPECT_EQ(a.Position(), 16u) << c.size;

    int32_t back[4] = {9, 9, 9, 9};
    ByteReader r(whole.data(), c.size);
    r.I32s(back, 4);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(back[i], c.readBack[i]) << c.size << " number " << i;
    EXPECT_EQ(r.Position(), 16u) << c.size;
  }
}

}  // namespace
