// LZSS: any stored bytes decode into an output of any declared size without reading or writing
// outside either buffer, and any bytes encode into a stream that decodes back to them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "resources/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes declare the unpacked size, as an archive index entry does.
  size_t declared = static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8);
  std::vector<uint8_t> out(declared);
  size_t produced = LzssDecode(data + 2, size - 2, out.data(), out.size());
  if (produced > declared) fuzz::Fail("the decoder reports more bytes than it may write");

  // Encoding costs far more than decoding (the ring's zero prefix is indexed first), so one input
  // in eight also goes round the encoder. The optimal parse is slow on long inputs; the cheaper
  // ones must round-trip as well.
  if (((data[0] ^ data[1]) & 7) != 0) return 0;
  LzssEncodeOptions options;
  if (size > 512) options = {16, data[0] & 1 ? LzssParse::kGreedy : LzssParse::kLazy};
  std::vector<uint8_t> packed = LzssEncode(data, size, options);
  std::vector<uint8_t> back(size);
  if (LzssDecode(packed.data(), packed.size(), back.data(), back.size()) != size ||
      std::memcmp(back.data(), data, size) != 0)
    fuzz::Fail("encoded bytes do not decode back to the input");
  return 0;
}
