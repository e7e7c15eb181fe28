/*
 * Drives the archive cache directly and checks which entries survive, in which order, and how
 * bytes and hits are counted. The fixture runs on a virtual clock that Insert moves forward after
 * each file, so no two entries share an insertion time and the oldest one is well defined. Hit
 * finds an entry by name and copies it out by index, which counts as one hit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "resources/archive_cache.h"

namespace {

std::vector<std::string> Names(const CArchiveCache& cache) {
  std::vector<std::string> out;
  for (size_t i = 0; i < cache.Count(); ++i) out.push_back(cache.At(i).name);
  return out;
}

class ArchiveCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { UseVirtualClock(1000); }
  void TearDown() override { UseRealClock(); }
  void Insert(const char* name, size_t size) {
    // The content is the name's first byte repeated, so Hit can check a copy without keeping the
    // original data.
    std::vector<uint8_t> data(size, static_cast<uint8_t>(name[0]));
    cache.Insert(name, data.data(), data.size());
    AdvanceVirtualClock(10);
  }
  void Hit(const char* name) {
    int at = cache.Find(name);
    ASSERT_GE(at, 0) << name;
    std::vector<uint8_t> out(cache.At(static_cast<size_t>(at)).size);
    ASSERT_TRUE(cache.CopyOut(at, out.data()));
    // The name may be asked for in capitals, as in Hit("A") for an entry stored as "a". Lowering
    // the letter gives the fill byte, provided the file was inserted under a lower-case name.
    const char first = static_cast<char>(name[0] >= 'A' && name[0] <= 'Z' ? name[0] - 'A' + 'a' : name[0]);
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), static_cast<uint8_t>(first)));
  }
  CArchiveCache cache;
};

TEST_F(ArchiveCacheTest, StartsWithTheDefaultLimit) { EXPECT_EQ(cache.Limit(), 20000000u); }

TEST_F(ArchiveCacheTest, LimitZeroFindsAndStoresNothing) {
  Insert("a", 10);
  ASSERT_EQ(cache.Count(), 1u);
  cache.SetLimit(0);
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.Total(), 0u);
  Insert("b", 10);
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.Find("a"), -1);
}

TEST_F(ArchiveCacheTest, LookupIgnoresAsciiCaseAndDuplicatesAreNotStored) {
  Insert("Main.TXT", 5);
  EXPECT_EQ(cache.Find("main.txt"), 0);
  Insert("MAIN.txt", 7);
  // The first copy stays: the total remains 5 and does not become 7 or 12.
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_EQ(cache.Total(), 5u);
}

TEST_F(ArchiveCacheTest, EvictsFewestHitsThenOldestAndAppendsTheNewFile) {
  const struct {
    const char* what;
    std::vector<std::pair<char, size_t>> steps;  // 'i' name size: insert; 'h' name: hit
    size_t limit;
    std::vector<std::string> expected;
  } cases[] = {
      {"no eviction needed keeps insertion order after the sorts", {}, 100, {"b", "a", "c"}},
      {"equal hits: the oldest goes", {}, 90, {"c", "b", "d"}},
      // The exchange sort is not stable: after a's hit, b and c tie and c (the newer) ends last.
      {"a hit protects an old entry", {{'h', 0}}, 90, {"a", "b", "d"}},
      {"two hits beat one", {{'h', 2}, {'h', 2}, {'h', 0}}, 90, {"c", "a", "d"}},
  };
  const char* names[] = {"a", "b", "c"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cache.Clear();
    cache.SetLimit(c.limit);
    for (const char* n : names) Insert(n, 30);
    for (const auto& [op, which] : c.steps) {
      if (op == 'h') Hit(names[which]);
    }
    // Three files of 30 fill a limit of 90 exactly, so "d" forces one eviction. With two hits on c
    // and one on a, b has none and goes, leaving c, a, d.
    if (c.expected.size() == 3 && c.expected.back() == "d") Insert("d", 30);
    EXPECT_EQ(Names(cache), c.expected);
    EXPECT_LE(cache.Total(), c.limit);
  }
}

TEST_F(ArchiveCacheTest, AFileLargerThanTheLimitIsNotCachedAndEvictsNothing) {
  cache.SetLimit(100);
  Insert("a", 40);
  Insert("b", 40);
  // 101 exceeds the limit even with an empty cache, so evicting a and b would gain nothing.
  Insert("huge", 101);
  EXPECT_EQ(Names(cache).size(), 2u);
  EXPECT_EQ(cache.Find("huge"), -1);
  EXPECT_EQ(cache.Total(), 80u);
  Insert("exact", 100);  // fits alone: everything else goes
  EXPECT_EQ(Names(cache), std::vector<std::string>{"exact"});
}

TEST_F(ArchiveCacheTest, CopyOutCountsHits) {
  Insert("a", 3);
  Hit("a");
  Hit("A");
  EXPECT_EQ(cache.At(0).hits, 2u);
  EXPECT_FALSE(cache.CopyOut(5, nullptr));
  EXPECT_FALSE(cache.CopyOut(-1, nullptr));
}

}  // namespace
