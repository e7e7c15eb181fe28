/*
 * Checks the LZSS decoder and encoder against written-out results and against RingDecode, a plain
 * decoder kept here as the yardstick. Decode wraps LzssDecode and puts guard bytes behind the
 * output, so the tests that go through it also catch writes past the wanted size. The encoder
 * tests feed it generated noise, text and runs, expect both decoders to give the input back, and
 * hold the packed size under a computed limit. All generated data comes from fixed seeds, so a
 * failure repeats on the next run.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "resource_test_support.h"
#include "resources/lzss.h"

namespace {

using restest::Bytes;

// The scheme as written down: a real 4096-byte ring, copied byte by byte. The decoder under test
// works without a ring, so the two must agree on every stream.
std::vector<uint8_t> RingDecode(const std::vector<uint8_t>& in, size_t outSize) {
  // The ring starts as zeros, and that is part of the format: a reference may point at bytes not
  // yet written and must then yield 0.
  std::vector<uint8_t> ring(4096, 0), out;
  // Writing starts at 4096 - 18 = 4078, where 18 is the longest match. References hold absolute
  // ring positions, so another start would shift what each of them means.
  size_t r = 4078, ip = 0;
  while (out.size() < outSize && ip < in.size()) {
    unsigned flags = in[ip++];
    // Flag bits are used from the lowest up. The size test also stops the unused bits of the last
    // flag byte from being taken for further items.
    for (int bit = 0; bit < 8 && out.size() < outSize; ++bit) {
      if (flags & (1u << bit)) {
        if (ip >= in.size()) return out;
        uint8_t c = in[ip++];
        out.push_back(c);
        ring[r] = c;
        r = (r + 1) & 4095;
      } else {
        // A reference needs both of its bytes; if only one is left, it is dropped and the output
        // so far is the result.
        if (ip + 2 > in.size()) return out;
        // Position is 12 bits: the low byte, then the high nibble of the second byte as bits 8 to
        // 11. The low nibble plus 3 is the length. For EE F2 that gives position 0xFEE = 4078 and
        // length 5.
        size_t pos = in[ip] | ((in[ip + 1] & 0xF0) << 4);
        size_t len = (in[ip + 1] & 0x0F) + 3;
        ip += 2;
        for (size_t k = 0; k < len && out.size() < outSize; ++k) {
          uint8_t c = ring[(pos + k) & 4095];
          out.push_back(c);
          // Each byte goes into the ring before the next is read, so a match may overlap its own
          // output. After a literal 'A' at 4078, position 4078 with length 5 reads four bytes that
          // this same loop wrote.
          ring[r] = c;
          r = (r + 1) & 4095;
        }
      }
    }
  }
  return out;
}

// Runs the decoder under test with 64 bytes of 0xEE behind the output, which must still be 0xEE
// afterwards. The result is cut to the returned count, so a stream that ends early compares as a
// shorter vector.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& in, size_t outSize) {
  std::vector<uint8_t> out(outSize + 64, 0xEE);
  size_t n = LzssDecode(in.data(), in.size(), out.data(), outSize);
  for (size_t i = outSize; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "wrote past the output at " << i;
  out.resize(n);
  return out;
}

// One stream with its exact output. When the stream ends too soon, expected is shorter than
// outSize: only whole items decoded before the end count.
struct StreamCase {
  const char* what;
  std::vector<uint8_t> stream;
  size_t outSize;
  std::vector<uint8_t> expected;
};

TEST(Lzss, HandMadeStreams) {
  const std::vector<StreamCase> cases = {
      {"reference into never-written ring bytes gives zeros", {0x00, 0x00, 0x00}, 3, {0, 0, 0}},
      {"reference just before the first write position", {0x00, 0xED, 0xFF}, 18, std::vector<uint8_t>(18, 0)},
      {"literal then overlapping copy repeats it", {0x01, 'A', 0xEE, 0xF2}, 6, Bytes("AAAAAA")},
      {"copy that runs from unwritten zeros into written bytes",
       {0x03, 'x', 'y', 0xEC, 0xF3}, 8, {'x', 'y', 0, 0, 'x', 'y', 0, 0}},
      {"output stops at the size inside a match", {0x01, 'B', 0xEE, 0xFF}, 4, Bytes("BBBB")},
      {"literals only, LSB first", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01, 'i'}, 9, Bytes("abcdefghi")},
      {"stream ends before a literal", {0x03, 'a'}, 5, Bytes("a")},
      {"stream ends inside a reference", {0x00, 0x00}, 5, {}},
      {"stream ends where a flag byte should be", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, 10, Bytes("abcdefgh")},
      {"empty stream", {}, 4, {}},
      {"nothing wanted", {0x01, 'q'}, 0, {}},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.stream, c.outSize), c.expected);
    // The yardstick is held to the same written-out bytes, so a mistake shared by both decoders
    // cannot pass as agreement.
    EXPECT_EQ(RingDecode(c.stream, c.outSize), c.expected);
  }
}

// Noise is a usable stream because every flag bit and every byte pair has a meaning. Sizes grow
// with the seed, from 87 bytes for 97 wanted up to 7450 bytes for 19400 wanted, which is more than
// four times round the ring.
TEST(Lzss, AgreesWithRingOnArbitraryStreams) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::vector<uint8_t> stream = restest::NoiseBytes(50 + seed * 37, seed);
    size_t outSize = seed * 97;
    ASSERT_EQ(Decode(stream, outSize), RingDecode(stream, outSize)) << "seed " << seed;
  }
}

// A stream placed at the very end of a readable page, followed by an unreadable one: any read
// past the stored bytes faults.
TEST(Lzss, NeverReadsPastTheStoredBytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* mem = mmap(nullptr, page * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  ASSERT_EQ(mprotect(static_cast<uint8_t*>(mem) + page, page, PROT_NONE), 0);
  // The short streams each break off at a different point: after a flag byte, in the middle of a
  // reference, or before a promised literal. Each must fit in one page, as it is placed backwards
  // from the page's end.
  const std::vector<std::vector<uint8_t>> streams = {
      {0x01}, {0x01, 'a', 0x00}, {0x00, 0x10}, {0x00, 0x10, 0x22, 0x05}, {0xFF, 'a', 'b'},
      restest::NoiseBytes(300, 7), restest::NoiseBytes(1000, 8)};
  for (const auto& s : streams) {
    uint8_t* at = static_cast<uint8_t*>(mem) + page - s.size();
    std::memcpy(at, s.data(), s.size());
    // Far more room than these streams can fill: 17 bytes give at most 8 * 18 = 144, so 1000 bytes
    // stay below 9000. The end of the input, not of the output, has to stop the decoder.
    std::vector<uint8_t> out(100000);
    size_t n = LzssDecode(at, s.size(), out.data(), out.size());
    EXPECT_LE(n, out.size());
  }
  munmap(mem, page * 2);
}

// Joins words picked by a fixed-seed generator, so a shorter text is always the beginning of a
// longer one. The final cut may split a multi-byte character, which does not matter to a byte
// coder.
std::vector<uint8_t> ScriptLikeText(size_t n) {
  const std::string words[] = {"<KW>", "【ミラ】", "「おはよう」", "\r\n", "今日は", "<BG 01,02>", "、", "。", "雨が降る"};
  std::string out;
  uint32_t s = 99;
  while (out.size() < n) {
    s = s * 214013u + 2531011u;
    // The upper bits are used because the low bits of such a generator repeat after short cycles.
    // The 9 is the number of words.
    out += words[(s >> 16) % 9];
  }
  out.resize(n);
  return Bytes(out);
}

TEST(Lzss, RoundTripsVariedData) {
  std::vector<uint8_t> farRepeat = restest::NoiseBytes(1000, 3);
  std::vector<uint8_t> filler = restest::NoiseBytes(3000, 4);
  std::vector<uint8_t> far = farRepeat;
  far.insert(far.end(), filler.begin(), filler.end());
  far.insert(far.end(), farRepeat.begin(), farRepeat.end());
  std::vector<uint8_t> period4096 = restest::NoiseBytes(4096, 5);
  period4096.insert(period4096.end(), period4096.begin(), period4096.end());
  std::vector<uint8_t> period4097 = restest::NoiseBytes(4097, 6);
  period4097.insert(period4097.end(), period4097.begin(), period4097.end());
  std::vector<uint8_t> runs;
  // Run lengths go from 0 to 39, across the shortest match of 3 and the longest of 18, and
  // neighbouring runs differ in value.
  for (int i = 0; i < 3000; ++i) runs.insert(runs.end(), static_cast<size_t>(i % 40), static_cast<uint8_t>(i));

  const struct {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"one byte", {0x42}},
      {"two zero bytes", {0, 0}},
      {"zeros", std::vector<uint8_t>(20000, 0)},
      {"noise", restest::NoiseBytes(100000, 1)},
      {"script-like text", ScriptLikeText(60000)},
      {"runs of every length", runs},
      {"repeat 4000 bytes back", far},
      {"period of exactly the window", period4096},
      {"period one past the window", period4097},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (LzssParse parse : {LzssParse::kOptimal, LzssParse::kLazy, LzssParse::kGreedy}) {
      LzssEncodeOptions options;
      options.parse = parse;
      std::vector<uint8_t> packed = LzssEncode(c.data.data(), c.data.size(), options);
      EXPECT_EQ(Decode(packed, c.data.size()), c.data);
      EXPECT_EQ(RingDecode(packed, c.data.size()), c.data);
      // The worst case is all literals, one flag bit for each byte: 100000 bytes may become
      // 112500. For empty input the limit is 0, so nothing at all may be written.
      EXPECT_LE(packed.size(), c.data.size() + (c.data.size() + 7) / 8);
    }
  }
}

TEST(Lzss, CompressesWhatTheWindowAllows) {
  // Leading zeros match the ring's initial zeros: about 2 bytes per 18, plus the flags.
  std::vector<uint8_t> zeros(18000, 0);
  // 1000 references take 2000 bytes and their flags 125; with 2 to spare the limit is 2127.
  EXPECT_LE(LzssEncode(zeros.data(), zeros.size()).size(), 18000u / 18 * 2 + 18000u / 18 / 8 + 2);

  // A block repeated 4000 bytes later is found across almost the whole window.
  std::vector<uint8_t> block = restest::NoiseBytes(1800, 3);
  std::vector<uint8_t> data = block;
  std::vector<uint8_t> filler = restest::NoiseBytes(2200, 4);
  data.insert(data.end(), filler.begin(), filler.end());
  data.insert(data.end(), block.begin(), block.end());
  size_t literalsOnly = 4000 + 4000 / 8 + 1;
  // The first 4000 bytes may cost 4501 as literals. The repeat needs 100 references, 200 bytes,
  // and the last 40 cover their flags and some imperfect matches, 4741 in all.
  EXPECT_LE(LzssEncode(data.data(), data.size()).size(), literalsOnly + 1800 / 18 * 2 + 40);

  // Script text shrinks well.
  std::vector<uint8_t> text = ScriptLikeText(100000);
  EXPECT_LT(LzssEncode(text.data(), text.size()).size(), text.size() / 3);
}

// Every item has a fixed cost, so the optimal parse is never larger than greedy or lazy ones
// (up to the padding of the last flag byte).
TEST(Lzss, OptimalParseNeverLoses) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::vector<uint8_t> data = ScriptLikeText(5000 + seed * 100);
    std::vector<uint8_t> noise = restest::NoiseBytes(2000, seed);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] &= 0x03;  // short matches everywhere
    data.insert(data.end(), noise.begin(), noise.end());
    const size_t optimal = LzssEncode(data.data(), data.size()).size();
    for (LzssParse parse : {LzssParse::kLazy, LzssParse::kGreedy}) {
      LzssEncodeOptions options;
      options.parse = parse;
      EXPECT_LE(optimal, LzssEncode(data.data(), data.size(), options).size() + 1) << seed;
    }
  }
}

}  // namespace

// Guards against state kept between calls, such as reused tables, leaking into a later result.
TEST(Lzss, AnEncodingIsTheSameWhateverWasEncodedBefore) {
  const std::vector<uint8_t> inputs[] = {ScriptLikeText(300), std::vector<uint8_t>(50, 0),
                                         restest::NoiseBytes(2000, 7), ScriptLikeText(9000)};
  // Each alone, on a thread that has encoded nothing yet.
  std::vector<std::vector<uint8_t>> alone;
  for (const auto& in : inputs) {
    // A new thread has fresh thread-local state. It is joined at once, so the results are stored
    // in input order and no two threads touch the vector together.
    std::thread t([&] { alone.push_back(LzssEncode(in.data(), in.size())); });
    t.join();
  }
  // Then all on this thread, each after larger and different ones.
  std::vector<uint8_t> big = restest::NoiseBytes(70000, 8);
  std::vector<uint8_t> text = ScriptLikeText(50000);
  for (size_t i = 0; i < std::size(inputs); ++i) {
    LzssEncode(big.data(), big.size());
    // This text starts with the same bytes as the two script-like inputs, so leftovers from it
    // would look like plausible matches. It also uses other options, which must not carry over.
    LzssEncode(text.data(), text.size(), {16, LzssParse::kGreedy});
    EXPECT_EQ(LzssEncode(inputs[i].data(), inputs[i].size()), alone[i]) << i;
  }
}
