#include "resources/lzss.h"

#include <algorithm>
#include <cstring>
#include <memory>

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

// Hash chains over 3, 6 and 12 leading bytes. A candidate that beats a match of length L shares
// at least L + 1 leading bytes with the current position, so once a match is known the search can
// move to the chain of the widest prefix that is still short enough: it holds every candidate that
// could do better, and far fewer that cannot.
constexpr size_t kLevels = 3;
constexpr size_t kWidths[kLevels] = {3, 6, 12};
constexpr size_t kPadding = 16;

class Encoder {
 public:
  Encoder(const uint8_t* in, size_t size, const LzssEncodeOptions& options) : options_(options) {
    // Zero bytes after the end let the hash read whole words; end_ is where the data stops.
    data_.reserve(kLzssRingSize + size + kPadding);
    data_.assign(kLzssRingSize, 0);
    data_.insert(data_.end(), in, in + size);
    end_ = data_.size();
    data_.resize(end_ + kPadding, 0);
    // The chain heads are the thread's own, kept empty between encodings (the destructor empties
    // what this one filled), so that a small input does not pay for clearing 384 kB; a thread
    // runs one encoder at a time (LzssEncode makes one and runs it). A link is only read at a
    // position that was inserted, which sets it first.
    HeadTables& heads = ThreadHeads();
    for (size_t k = 0; k < kLevels; ++k) {
      head_[k] = heads[k].get();
      prev_[k].reset(new int32_t[end_]);
    }
    out_.reserve(size + size / 8 + 16);
  }
  ~Encoder() {
    for (size_t p = kFirstInsert; p < nextInsert_; ++p)
      for (size_t k = 0; k < kLevels; ++k) {
        if (p + kWidths[k] > end_) break;
        head_[k][Hash(k, p)] = -1;
      }
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  std::vector<uint8_t> Run() {
    if (options_.parse == LzssParse::kOptimal && end_ - kLzssRingSize < (size_t{400} << 20)) {
      RunOptimal();
    } else {
      RunGreedy(options_.parse == LzssParse::kLazy);
    }
    return std::move(out_);
  }

 private:
  struct Match {
    size_t len = 0;  // 0 when below the minimum
    size_t at = 0;   // data coordinate of the source
  };

  // Data coordinates: the first 4096 bytes are the ring's initial zeros, the input follows.
  void RunGreedy(bool lazy) {
    const size_t end = end_;
    size_t p = kLzssRingSize;
    Match m;
    bool pending = false;
    while (p < end) {
      if (!pending) {
        InsertUpTo(p);
        m = FindMatch(p, Match{});
      }
      pending = false;
      if (m.len >= kLzssMinMatch) {
        if (lazy && m.len < kLzssMaxMatch && p + 1 < end) {
          InsertUpTo(p + 1);
          Match next = FindMatch(p + 1, Match{});
          if (next.len > m.len) {
            EmitLiteral(data_[p]);
            ++p;
            m = next;
            pending = true;
            continue;
          }
        }
        EmitMatch(RingPosition(m.at), m.len);
        p += m.len;
      } else {
        EmitLiteral(data_[p]);
        ++p;
      }
    }
  }

  // Longest match at every position, then the cheapest parse from the end backwards: a literal
  // costs 9 bits, a reference 17 bits for any length from 3 up to the longest match there (every
  // shorter length is a prefix of the same match).
  void RunOptimal() {
    const size_t n = end_ - kLzssRingSize;
    std::vector<uint8_t> longest(n);
    std::vector<uint16_t> ringPos(n);
    Match prev;
    for (size_t i = 0; i < n; ++i) {
      const size_t p = kLzssRingSize + i;
      InsertUpTo(p);
      // The match found one position back, shortened by one, still holds here.
      Match start;
      if (prev.len > kLzssMinMatch) {
        start.len = prev.len - 1;
        start.at = prev.at + 1;
      }
      prev = FindMatch(p, start);
      longest[i] = static_cast<uint8_t>(prev.len);
      ringPos[i] = static_cast<uint16_t>(RingPosition(prev.at));
    }
    // Costs in bits fit 32 bits for any input below 400 MB; bigger inputs take the lazy parse.
    std::vector<uint32_t> cost(n + kLzssMaxMatch + 1, 0);
    std::vector<uint8_t> step(n, 1);
    for (size_t i = n; i-- > 0;) {
      const size_t longestHere = longest[i];
      uint32_t best = 9 + cost[i + 1];
      uint8_t take = 1;
      if (longestHere >= kLzssMinMatch) {
        const uint32_t* c = cost.data() + i;
        uint32_t low = c[kLzssMinMatch];
        for (size_t len = kLzssMinMatch + 1; len <= longestHere; ++len) low = std::min(low, c[len]);
        if (17 + low <= best) {  // ties go to the longer item: fewer items decode faster
          best = 17 + low;
          size_t len = longestHere;
          while (c[len] != low) --len;
          take = static_cast<uint8_t>(len);
        }
      }
      cost[i] = best;
      step[i] = take;
    }
    for (size_t i = 0; i < n; i += step[i]) {
      if (step[i] == 1) {
        EmitLiteral(data_[kLzssRingSize + i]);
      } else {
        EmitMatch(ringPos[i], step[i]);
      }
    }
  }

  // Data coordinate c is output index c - 4096, written at ring position 4078 + that index.
  static size_t RingPosition(size_t at) { return (at + kLzssFirstWrite) & (kLzssRingSize - 1); }

  uint32_t Hash(size_t level, size_t p) const {
    const uint8_t* d = data_.data() + p;
    uint64_t a, b = 0;
    std::memcpy(&a, d, 8);
    if (level == 0) {
      a &= 0xFFFFFFu;
    } else if (level == 1) {
      a &= 0xFFFFFFFFFFFFull;
    } else {
      uint32_t tail;
      std::memcpy(&tail, d + 8, 4);
      b = tail;
    }
    const uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
    return static_cast<uint32_t>(h >> (64 - kHashBits));
  }

  void InsertUpTo(size_t limit) {
    for (; nextInsert_ < limit; ++nextInsert_) {
      for (size_t k = 0; k < kLevels; ++k) {
        if (nextInsert_ + kWidths[k] > end_) break;
        const uint32_t h = Hash(k, nextInsert_);
        prev_[k][nextInsert_] = head_[k][h];
        head_[k][h] = static_cast<int32_t>(nextInsert_);
      }
    }
  }

  // The longest match for the data at p among the 4096 positions before it, at least as long
  // as start (a match already known to hold there).
  Match FindMatch(size_t p, Match start) const {
    size_t maxLen = end_ - p;
    if (maxLen > kLzssMaxMatch) maxLen = kLzssMaxMatch;
    if (maxLen < kLzssMinMatch) return Match{};
    const uint8_t* cur = data_.data() + p;
    size_t best = start.len < maxLen ? start.len : maxLen;
    size_t bestAt = start.at;
    size_t budget = options_.maxChain;
    while (best < maxLen && budget > 0) {
      // The widest chain whose prefix an improving candidate must share.
      size_t level = 0;
      while (level + 1 < kLevels && kWidths[level + 1] <= best + 1 && kWidths[level + 1] <= maxLen) ++level;
      bool switched = false;
      for (int32_t c = head_[level][Hash(level, p)]; c >= 0 && budget > 0; c = prev_[level][c], --budget) {
        const size_t cand = static_cast<size_t>(c);
        if (p - cand > kLzssRingSize) break;
        const uint8_t* ref = data_.data() + cand;
        if (ref[best] != cur[best]) continue;
        size_t n = 0;
        while (n < maxLen && ref[n] == cur[n]) ++n;
        if (n > best) {
          best = n;
          bestAt = cand;
          if (best == maxLen) break;
          if (level + 1 < kLevels && kWidths[level + 1] <= best + 1 && kWidths[level + 1] <= maxLen) {
            switched = true;
            break;
          }
        }
      }
      if (!switched) break;
    }
    if (best < kLzssMinMatch) return Match{};
    return Match{best, bestAt};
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
  size_t end_ = 0;
  static constexpr size_t kHeads = size_t{1} << kHashBits;
  using HeadTables = std::unique_ptr<int32_t[]>[kLevels];
  // Empty chains: -1 in every byte, set once per thread.
  static HeadTables& ThreadHeads() {
    thread_local HeadTables tables;
    if (!tables[0]) {
      for (auto& t : tables) {
        t.reset(new int32_t[kHeads]);
        std::memset(t.get(), 0xFF, kHeads * sizeof(int32_t));
      }
    }
    return tables;
  }
  int32_t* head_[kLevels] = {};
  std::unique_ptr<int32_t[]> prev_[kLevels];
  // The ring's zero prefix is indexed from the last position that still has a whole match of
  // zeros ahead of it: every earlier one holds the same bytes, further back, so none of them
  // could ever give a longer or nearer match, and skipping them keeps every result the same.
  static constexpr size_t kFirstInsert = kLzssRingSize - kLzssMaxMatch;
  size_t nextInsert_ = kFirstInsert;
  std::vector<uint8_t> out_;
  size_t flagAt_ = 0;
  unsigned bit_ = 8;
};

}  // namespace

std::vector<uint8_t> LzssEncode(const uint8_t* in, size_t size, const LzssEncodeOptions& options) {
  return Encoder(in, size, options).Run();
}
