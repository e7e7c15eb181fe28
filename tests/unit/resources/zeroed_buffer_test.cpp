#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "resources/zeroed_buffer.h"

namespace {

// Resident memory of this process in bytes.
long long Resident() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long long pages = 0, resident = -1;
  if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

bool AllZero(const ZeroedBuffer& b) {
  return std::all_of(b.get(), b.get() + b.size(), [](uint8_t v) { return v == 0; });
}

TEST(ZeroedBufferTest, EveryBlockStartsZeroAlsoAfterAFreedBlockOfItsSize) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{100}, ZeroedBuffer::kMappedFrom - 1,
                      ZeroedBuffer::kMappedFrom, size_t{800 * 602 * 4}}) {
    SCOPED_TRACE(size);
    for (int round = 0; round < 2; ++round) {
      ZeroedBuffer b = AllocateZeroed(size);
      ASSERT_TRUE(b);
      ASSERT_GE(b.size(), size);
      EXPECT_TRUE(AllZero(b));
      std::memset(b.get(), 0xA5, b.size());
    }
  }
}

TEST(ZeroedBufferTest, MovingHandsTheBlockOverOnce) {
  ZeroedBuffer a = AllocateZeroed(ZeroedBuffer::kMappedFrom * 2);
  uint8_t* p = a.get();
  p[5] = 7;
  ZeroedBuffer b = std::move(a);
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), p);
  EXPECT_EQ(b.get()[5], 7);
  ZeroedBuffer c = AllocateZeroed(10);
  c = std::move(b);
  EXPECT_EQ(c.get(), p);
  c.reset();
  EXPECT_FALSE(c);
  EXPECT_EQ(c.size(), 0u);
}

// The point of the mapped blocks: a picture never drawn takes no memory, and a freed one gives
// its memory back.
TEST(ZeroedBufferTest, UntouchedBlocksCostNothingAndFreedBlocksGoBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's own shadow memory changes the resident size";
#endif
  constexpr size_t kSize = 64u << 20;
  const long long before = Resident();
  ASSERT_GT(before, 0);
  ZeroedBuffer b = AllocateZeroed(kSize);
  ASSERT_TRUE(b);
  EXPECT_LT(Resident() - before, 4LL << 20);
  std::memset(b.get(), 1, kSize);
  EXPECT_GT(Resident() - before, 60LL << 20);
  b.reset();
  EXPECT_LT(Resident() - before, 4LL << 20);
}

// Clearing: every byte reads 0 again, in a small block and in a mapped one, and the mapped
// block's memory goes back while the block stays where it is and can be written again.
TEST(ZeroedBufferTest, ClearZeroesAndGivesTheMappedPagesBack) {
  for (size_t size : {size_t{1}, size_t{100}, ZeroedBuffer::kMappedFrom - 1, ZeroedBuffer::kMappedFrom + 3,
                      size_t{800 * 602 * 4}}) {
    SCOPED_TRACE(size);
    ZeroedBuffer b = AllocateZeroed(size);
    ASSERT_TRUE(b);
    uint8_t* p = b.get();
    std::memset(p, 0x5A, b.size());
    b.Clear();
    EXPECT_EQ(b.get(), p);
    EXPECT_EQ(b.size(), size);
    EXPECT_TRUE(AllZero(b));
    std::memset(p, 3, b.size());
    EXPECT_EQ(p[size - 1], 3);
  }
  ZeroedBuffer none;
  none.Clear();
  EXPECT_FALSE(none);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  constexpr size_t kSize = 64u << 20;
  ZeroedBuffer b = AllocateZeroed(kSize);
  ASSERT_TRUE(b);
  const long long before = Resident();
  std::memset(b.get(), 1, kSize);
  EXPECT_GT(Resident() - before, 60LL << 20);
  b.Clear();
  EXPECT_LT(Resident() - before, 4LL << 20);
#endif
}

}  // namespace
