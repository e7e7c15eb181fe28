#include "resources/lzss.h"

#include <cstring>

// The decoder keeps no ring of its own: the ring always holds the last 4096 bytes written, so a
// ring position is a fixed distance back in the output, and positions that were never written
// stand for the zero bytes the ring started with.
size_t LzssDecode(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
  size_t ip = 0;
  size_t op = 0;
  unsigned flags = 0;
  while (op < outSize) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (ip >= inSize) break;
      flags = in[ip++] | 0xFF00u;
    }
    if (flags & 1) {
      if (ip >= inSize) break;
      out[op++] = in[ip++];
      continue;
    }
    if (inSize - ip < 2) break;
    const unsigned b0 = in[ip];
    const unsigned b1 = in[ip + 1];
    ip += 2;
    const size_t pos = b0 | ((b1 & 0xF0u) << 4);
    size_t len = (b1 & 0x0Fu) + kLzssMinMatch;
    const size_t writePos = (kLzssFirstWrite + op) & (kLzssRingSize - 1);
    size_t dist = (writePos - pos) & (kLzssRingSize - 1);
    if (dist == 0) dist = kLzssRingSize;  // the byte about to be overwritten
    if (len > outSize - op) len = outSize - op;
    if (op >= dist) {
      const uint8_t* src = out + op - dist;
      uint8_t* dst = out + op;
      if (dist >= len) {
        std::memcpy(dst, src, len);
      } else {
        for (size_t k = 0; k < len; ++k) dst[k] = src[k];  // overlapping: repeats bytes
      }
      op += len;
    } else {
      for (size_t k = 0; k < len; ++k, ++op) out[op] = op >= dist ? out[op - dist] : 0;
    }
  }
  return op;
}

namespace {

constexpr int kHashBits = 15;

class Encoder {
 public:
  Encoder(const uint8_t* in, size_t size, const LzssEncodeOptions& options)
      : options_(options), head_(size_t{1} << kHashBits, -1) {
    data_.reserve(kLzssRingSize + size);
    data_.assign(kLzssRingSize, 0);
    data_.insert(data_.end(), in, in + size);
    prev_.assign(data_.size(), -1);
    out_.reserve(size + size / 8 + 16);
  }

  std::vector<uint8_t> Run() {
    // Data coordinates: the first 4096 bytes are the ring's initial zeros, the input follows.
    const size_t end = data_.size();
    size_t p = kLzssRingSize;
    size_t len = 0, pos = 0;
    bool pending = false;
    while (p < end) {
      if (!pending) {
        InsertUpTo(p);
        len = FindMatch(p, pos);
      }
      pending = false;
      if (len >= kLzssMinMatch) {
        if (options_.lazy && len < kLzssMaxMatch && p + 1 < end) {
          InsertUpTo(p + 1);
          size_t pos2 = 0;
          size_t len2 = FindMatch(p + 1, pos2);
          if (len2 > len) {
            EmitLiteral(data_[p]);
            ++p;
            len = len2;
            pos = pos2;
            pending = true;
            continue;
          }
        }
        EmitMatch(pos, len);
        p += len;
      } else {
        EmitLiteral(data_[p]);
        ++p;
      }
    }
    return std::move(out_);
  }

 private:
  uint32_t Hash(size_t p) const {
    uint32_t v = (uint32_t{data_[p]} << 16) | (uint32_t{data_[p + 1]} << 8) | data_[p + 2];
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  void InsertUpTo(size_t limit) {
    for (; nextInsert_ < limit; ++nextInsert_) {
      if (nextInsert_ + 2 >= data_.size()) continue;
      uint32_t h = Hash(nextInsert_);
      prev_[nextInsert_] = head_[h];
      head_[h] = static_cast<int32_t>(nextInsert_);
    }
  }

  // The longest match for data at p among the 4096 positions before it; the result is the
  // length (0 when below the minimum) and, in pos, the ring position to store.
  size_t FindMatch(size_t p, size_t& pos) const {
    size_t maxLen = data_.size() - p;
    if (maxLen > kLzssMaxMatch) maxLen = kLzssMaxMatch;
    if (maxLen < kLzssMinMatch) return 0;
    const uint8_t* cur = data_.data() + p;
    size_t best = 0;
    size_t bestAt = 0;
    size_t chain = options_.maxChain;
    for (int32_t c = head_[Hash(p)]; c >= 0 && chain > 0; c = prev_[c], --chain) {
      const size_t cand = static_cast<size_t>(c);
      if (p - cand > kLzssRingSize) break;
      const uint8_t* ref = data_.data() + cand;
      if (best && ref[best] != cur[best]) continue;
      size_t n = 0;
      while (n < maxLen && ref[n] == cur[n]) ++n;
      if (n > best) {
        best = n;
        bestAt = cand;
        if (n == maxLen) break;
      }
    }
    if (best < kLzssMinMatch) return 0;
    // Data coordinate c is output index c - 4096, written at ring position 4078 + that index.
    pos = (bestAt + kLzssFirstWrite) & (kLzssRingSize - 1);
    return best;
  }

  void BeginItem() {
    if (bit_ == 8) {
      flagAt_ = out_.size();
      out_.push_back(0);
      bit_ = 0;
    }
  }
  void EmitLiteral(uint8_t byte) {
    BeginItem();
    out_[flagAt_] |= static_cast<uint8_t>(1u << bit_);
    ++bit_;
    out_.push_back(byte);
  }
  void EmitMatch(size_t pos, size_t len) {
    BeginItem();
    ++bit_;
    out_.push_back(static_cast<uint8_t>(pos & 0xFF));
    out_.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | (len - kLzssMinMatch)));
  }

  LzssEncodeOptions options_;
  std::vector<uint8_t> data_;
  std::vector<int32_t> head_;
  std::vector<int32_t> prev_;
  size_t nextInsert_ = 0;
  std::vector<uint8_t> out_;
  size_t flagAt_ = 0;
  unsigned bit_ = 8;
};

}  // namespace

std::vector<uint8_t> LzssEncode(const uint8_t* in, size_t size, const LzssEncodeOptions& options) {
  return Encoder(in, size, options).Run();
}
