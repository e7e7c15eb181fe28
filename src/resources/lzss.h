// LZSS as stored in compressed archives: a 4096-byte ring that starts as zero bytes, first write
// at position 4078, match lengths 3 to 18. Each flag byte governs the next eight items, least
// significant bit first: 1 = one literal byte, 0 = a two-byte reference b0 b1 to ring position
// b0 | (b1 & 0xF0) << 4 with length (b1 & 0x0F) + 3.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kLzssRingSize = 4096;
constexpr size_t kLzssFirstWrite = 4078;
constexpr size_t kLzssMinMatch = 3;
constexpr size_t kLzssMaxMatch = 18;

// Decodes at most outSize bytes from the stored bytes. Never reads past inSize nor writes past
// outSize. Returns the number of bytes produced: outSize when the stream was complete, fewer
// when the stored bytes ran out first.
size_t LzssDecode(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);

// How the encoder chooses between literals and references. Every reference costs the same 17
// bits whatever its length, so the optimal parse (the cheapest sequence of items over the longest
// matches at every position) beats both greedy and lazy choices.
enum class LzssParse { kGreedy, kLazy, kOptimal };

// The default finds the longest match in the whole window at every position and parses optimally.
struct LzssEncodeOptions {
  size_t maxChain = kLzssRingSize;  // candidates examined per position
  LzssParse parse = LzssParse::kOptimal;
};

// Encodes size bytes into a stream that LzssDecode turns back into the same bytes.
std::vector<uint8_t> LzssEncode(const uint8_t* in, size_t size, const LzssEncodeOptions& options = {});
