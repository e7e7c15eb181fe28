/*
 * Tests reading archives from start to finish: name lookup, index key, compressed and stored
 * contents, damaged input and the cache. Archives come either from the support library's
 * MakeArchive, which gives well-formed ones, or from RawArchive, which writes whatever counts,
 * sizes and offsets a case needs, including impossible ones. A test writes the file into a
 * temporary folder, sets the key if there is one, opens the archive and then asks for a size
 * before reading. Guard bytes behind the buffers show whether a read went past the size it was
 * given.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/log.h"
#include "resource_test_support.h"
#include "resources/archive.h"
#include "resources/archive_name.h"
#include "resources/lzss.h"

namespace {

using restest::Bytes;
using restest::TempDir;

// Writes x with its lowest byte first, whatever the byte order of the machine. The caller makes
// sure that v holds four bytes from at onwards.
void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A hand-built archive: header, plain index and contents laid out as given.
struct RawEntry {
  std::string name;
  uint32_t unpacked, stored, offset;
};
// The count field is independent of the number of entries passed in, which lets a case claim more
// entries than exist. Contents stay zero until the caller copies them in. totalSize has to cover
// the 8-byte header and 44 bytes for each entry given, since the writes are not bounds-checked.
std::vector<uint8_t> RawArchive(uint32_t count, uint32_t compressed, const std::vector<RawEntry>& entries,
                                size_t totalSize) {
  std::vector<uint8_t> v(totalSize, 0);
  PutU32(v, 0, count);
  PutU32(v, 4, compressed);
  for (size_t i = 0; i < entries.size(); ++i) {
    size_t at = 8 + i * 44;
    // At most 32 bytes are copied, so a name of exactly 32 fills its field and leaves no
    // terminator.
    std::memcpy(&v[at], entries[i].name.data(), std::min<size_t>(entries[i].name.size(), 32));
    PutU32(v, at + 32, entries[i].unpacked);
    PutU32(v, at + 36, entries[i].stored);
    PutU32(v, at + 40, entries[i].offset);
  }
  return v;
}

// Returns an empty vector when either the size lookup or the read fails. An empty file would look
// the same, so the contents compared through it are never empty.
std::vector<uint8_t> ReadAll(CArchive& arc, const char* name) {
  uint32_t size = 0;
  if (!arc.GetSize(name, size)) return {};
  std::vector<uint8_t> out(size);
  if (!arc.Read(name, out.data(), out.size())) return {};
  return out;
}

TEST(ArchiveName, LoweringTouchesOnlyAsciiCapitals) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"NUM.CSV", "num.csv"},
      {"Num.Csv", "num.csv"},
      {"a-Z_09@[`{", "a-z_09@[`{"},
      {"\x83\x41.BMP", "\x83\x61.bmp"},  // second byte of a double-byte character in 'A'-'Z'
      {"\x82\xA0\x82\x60", "\x82\xA0\x82\x60"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LowerArchiveName(c.in), c.out) << c.in;
}

TEST(Archive, RoundTripsWithEveryKeyAndMode) {
  const std::vector<std::string> names = {"num.csv", "main.txt", "BG01.bmp", "\x83\x41\x83\x43.ogg", "z"};
  // The contents cover different loads for the packer: short text, a long run with a different
  // tail, noise, all zeros and a single byte.
  const std::vector<std::vector<uint8_t>> files = {
      Bytes("name,init,min,max\r\nflag,0,0,1\r\n"), Bytes(std::string(5000, 'x') + "<KW>"),
      restest::NoiseBytes(7000, 2), std::vector<uint8_t>(9000, 0), Bytes("1")};
  for (bool compress : {false, true}) {
    for (const std::string key : {"", "Ms7", "a much longer key than three"}) {
      SCOPED_TRACE(std::string(compress ? "compressed" : "stored") + " key '" + key + "'");
      TempDir dir;
      const std::string path = dir.File("t.arc");
      ASSERT_TRUE(restest::MakeArchive(path, names, files, compress, key));
      CArchive arc;
      arc.SetKey(key.c_str());
      ASSERT_EQ(arc.Open(path.c_str()), 1);
      EXPECT_EQ(arc.EntryCount(), names.size());
      EXPECT_EQ(arc.IsCompressed(), compress);
      for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ReadAll(arc, names[i].c_str()), files[i]) << names[i];
    }
  }
}

TEST(Archive, IndexBytesAreStoredMinusTheKey) {
  TempDir dir;
  const std::vector<std::string> names = {"one.txt", "two.txt", "three.txt"};
  const std::vector<std::vector<uint8_t>> files = {Bytes("1"), Bytes("22"), Bytes("333")};
  ASSERT_TRUE(restest::MakeArchive(dir.File("plain.arc"), names, files, false, ""));
  ASSERT_TRUE(restest::MakeArchive(dir.File("keyed.arc"), names, files, false, "Ab~"));
  std::vector<uint8_t> plain = restest::ReadBytes(dir.File("plain.arc"));
  std::vector<uint8_t> keyed = restest::ReadBytes(dir.File("keyed.arc"));
  ASSERT_EQ(plain.size(), keyed.size());
  const std::string key = "Ab~";
  // The 8 header bytes and the contents after the index are the same in both files; only the 3 *
  // 44 = 132 index bytes differ. Under key byte 'A' (0x41) a plain 'o' (0x6F) is stored as 0x2E.
  // Since 44 mod 3 is 2, the second entry starts at key[2], not at key[0].
  for (size_t i = 0; i < plain.size(); ++i) {
    if (i >= 8 && i < 8 + 3 * 44) {
      // The key position runs on across entries: byte i of the index uses key[i mod 3].
      EXPECT_EQ(static_cast<uint8_t>(keyed[i] + key[(i - 8) % 3]), plain[i]) << i;
    } else {
      EXPECT_EQ(keyed[i], plain[i]) << i;
    }
  }
  CArchive wrong;
  wrong.SetKey("Ab}");
  // A wrong key may or may not make Open fail, so both results are accepted. If it opens, the
  // third letter of "one.txt" decodes as 'd' instead of 'e', because '}' is one less than '~', and
  // the name cannot match.
  if (wrong.Open(dir.File("keyed.arc").c_str())) {
    EXPECT_EQ(wrong.Find("one.txt"), nullptr);
  }
}

TEST(Archive, NamesIgnoreAsciiCaseOnly) {
  TempDir dir;
  ASSERT_TRUE(restest::MakeArchive(dir.File("t.arc"), {"num.csv", "\x83\x41.bmp"},
                                   {Bytes("n"), Bytes("pic")}, false, "Ms7"));
  CArchive arc;
  arc.SetKey("Ms7");
  ASSERT_EQ(arc.Open(dir.File("t.arc").c_str()), 1);
  for (const char* name : {"num.csv", "NUM.CSV", "Num.cSv", "\x83\x41.BMP", "\x83\x61.bmp"}) {
    EXPECT_NE(arc.Find(name), nullptr) << name;
  }
  // Trailing spaces are not trimmed and a prefix is not a match.
  for (const char* name : {"num.csv ", "num", "\x83\x42.bmp", ""}) {
    // Starts at a non-zero value to prove that a failed lookup resets the size to 0 instead of
    // leaving the caller's old number.
    uint32_t size = 77;
    EXPECT_EQ(arc.GetSize(name, size), 0) << name;
    EXPECT_EQ(size, 0u);
    char buf[8];
    EXPECT_EQ(arc.Read(name, buf), 0);
  }
}

TEST(Archive, LaterDuplicateWinsAndEmptyEntriesAreNotFound) {
  // The index ends at 8 + 3 * 44 = 140, which is where the first contents begin.
  TempDir dir;
  // Three entries: "A.txt" (4 bytes "aaaa"), "a.TXT" (2 bytes "bb"), "empty" with storedSize 0.
  std::vector<uint8_t> raw = RawArchive(3, 0, {{"A.txt", 4, 4, 140}, {"a.TXT", 2, 2, 144}, {"empty", 0, 0, 146}}, 146);
  std::memcpy(&raw[140], "aaaabb", 6);
  ASSERT_TRUE(restest::WriteBytes(dir.File("d.arc"), raw));
  CArchive arc;
  ASSERT_EQ(arc.Open(dir.File("d.arc").c_str()), 1);
  EXPECT_EQ(ReadAll(arc, "a.txt"), Bytes("bb"));
  EXPECT_EQ(arc.GetSize("empty"), 0u);
  EXPECT_EQ(arc.Find("empty"), nullptr);
  EXPECT_EQ(arc.Entries().size(), 3u);  // every index entry stays listed in index order
  EXPECT_STREQ(arc.Entries()[0].name, "A.txt");
  // The hidden entry can still be read by its position, and never through the cache of its twin.
  arc.SetCacheLimit(1000);
  char buf[4];
  EXPECT_EQ(arc.ReadAt(0, buf, sizeof buf), 1);
  EXPECT_EQ(std::string(buf, 4), "aaaa");
  // Position 2 exists but has nothing stored; position 3 is one past the last entry. Both are
  // refused.
  EXPECT_EQ(arc.ReadAt(2, buf, sizeof buf), 0);
  EXPECT_EQ(arc.ReadAt(3, buf, sizeof buf), 0);
}

// Damage to the header or the index makes Open fail, while an entry with bad numbers leaves the
// archive open and is refused when it is asked for. With one entry the index ends at 52, so a
// 60-byte file has 8 content bytes: 20 bytes from offset 52 would end at 72.
TEST(Archive, DamagedArchivesFailOrRefuseTheEntry) {
  std::vector<uint8_t> packed = LzssEncode(reinterpret_cast<const uint8_t*>("hello hello hello"), 17);
  const uint32_t p = static_cast<uint32_t>(packed.size());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int open;            // expected Open result
    const char* name;    // entry to try when open
    bool readable;
  };
  std::vector<Case> cases = {
      {"empty file", {}, 0, nullptr, false},
      {"header cut short", {1, 0, 0, 0, 0, 0}, 0, nullptr, false},
      {"count larger than the file", RawArchive(0x10000000, 0, {}, 8), 0, nullptr, false},
      {"index cut short", RawArchive(2, 0, {{"a", 1, 1, 96}}, 60), 0, nullptr, false},
      {"offset past the end", RawArchive(1, 0, {{"a", 4, 4, 1000}}, 60), 1, "a", false},
      {"size past the end", RawArchive(1, 0, {{"a", 20, 20, 52}}, 60), 1, "a", false},
      {"offset plus size wraps 32 bits", RawArchive(1, 0, {{"a", 16, 16, 0xFFFFFFF8u}}, 60), 1, "a", false},
      {"stored and unpacked differ when not compressed", RawArchive(1, 0, {{"a", 8, 4, 52}}, 60), 1, "a", false},
      {"unpacked size impossible for LZSS", RawArchive(1, 1, {{"a", 4000, 4, 52}}, 60), 1, "a", false},
      {"zero entries", RawArchive(0, 0, {}, 8), 1, nullptr, false},
  };
  // A compressed entry whose stream yields fewer bytes than the index promises: the read fails.
  std::vector<uint8_t> shortStream = RawArchive(1, 1, {{"s", 40, p, 52}}, 52 + p);
  std::memcpy(&shortStream[52], packed.data(), p);
  cases.push_back({"stream shorter than unpacked size", shortStream, 1, "s", false});
  std::vector<uint8_t> goodStream = RawArchive(1, 1, {{"s", 17, p, 52}}, 52 + p);
  std::memcpy(&goodStream[52], packed.data(), p);
  cases.push_back({"intact compressed entry", goodStream, 1, "s", true});
  // A name field with no terminator is cut to 31 bytes.
  std::vector<uint8_t> longName = RawArchive(1, 0, {{std::string(32, 'n'), 1, 1, 52}}, 53);
  cases.push_back({"unterminated name field", longName, 1, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", true});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_TRUE(restest::WriteBytes(dir.File("x.arc"), c.bytes));
    CArchive arc;
    EXPECT_EQ(arc.Open(dir.File("x.arc").c_str()), c.open);
    EXPECT_EQ(arc.IsOpen(), c.open == 1);
    // Cases without a name end here, having checked only the result of Open.
    if (!c.name) continue;
    uint32_t size = 0;
    int found = arc.GetSize(c.name, size);
    // The 16 extra bytes are guards. If the lookup failed, size is 0 and the whole buffer is
    // guard.
    std::vector<uint8_t> buf(size + 16, 0xAB);
    int read = arc.Read(c.name, buf.data(), size);
    EXPECT_EQ(read == 1, c.readable);
    if (!c.readable) {
      // It does not matter whether the size lookup or the read refuses the entry, as long as one
      // of them does.
      EXPECT_TRUE(found == 0 || read == 0);
    }
    for (size_t i = size; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xAB) << "wrote past the buffer";
  }
}

// Random archives of every kind: whatever Open accepts can be read or refused, never overrun.
TEST(Archive, ArbitraryBytesNeverOverrun) {
  TempDir dir;
  int opened = 0, read = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::vector<uint8_t> bytes = restest::NoiseBytes(200 + seed * 7, seed);
    // With counts of 0 to 5 the index needs at most 228 bytes.
    bytes[0] = static_cast<uint8_t>(seed % 6);  // small counts, so that the index fits often
    bytes[1] = bytes[2] = bytes[3] = 0;
    // Odd seeds give uncompressed archives, even seeds keep a random compression field.
    if (seed % 2) bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0;
    for (size_t e = 0; e < bytes[0]; ++e) {  // keep some offsets and sizes in range
      size_t at = 8 + e * 44;
      // Every third seed keeps its index as pure noise, so wild offsets and sizes are tried too.
      if (at + 44 > bytes.size() || seed % 3 == 0) break;
      PutU32(bytes, at + 36, static_cast<uint32_t>(bytes[at + 36] % 64));
      PutU32(bytes, at + 40, static_cast<uint32_t>(bytes[at + 40] % bytes.size()));
      // Copies the stored size, already below 64, into the unpacked size. Uncompressed entries
      // need the two to be equal, or they would all be refused.
      if (seed % 2) PutU32(bytes, at + 32, static_cast<uint32_t>(bytes[at + 36] % 64));
    }
    ASSERT_TRUE(restest::WriteBytes(dir.File("r.arc"), bytes));
    CArchive arc;
    if (!arc.Open(dir.File("r.arc").c_str())) continue;
    ++opened;
    for (size_t i = 0; i < arc.Entries().size(); ++i) {
      const ArchiveEntry& e = arc.Entries()[i];
      ASSERT_EQ(std::strlen(e.name) < 32, true);
      uint32_t size = arc.GetSize(e.name);
      std::vector<uint8_t> buf(size + 8, 0x5A);
      read += arc.Read(e.name, buf.data(), size);
      // The size was looked up by name, while this reads by position. When names repeat, the entry
      // at i may be larger than the buffer, so passing the size is what keeps ReadAt within it.
      read += arc.ReadAt(i, buf.data(), size);
      for (size_t k = size; k < buf.size(); ++k) ASSERT_EQ(buf[k], 0x5A) << "seed " << seed;
    }
  }
  EXPECT_GT(opened, 100);  // the cases reach the reading code, not only the header checks
  EXPECT_GT(read, 20);
}

// Open keeps the index, but contents are fetched from the file on each read, so a change on disk
// after Open shows up here. Damage at the end leaves a.txt readable, as its bytes lie before the
// cut.
TEST(Archive, ReadsFailWhenTheFileChangesUnderneath) {
  TempDir dir;
  const std::string path = dir.File("t.arc");
  ASSERT_TRUE(restest::MakeArchive(path, {"a.txt", "b.txt"}, {Bytes("first"), Bytes("second file")}, false, ""));
  CArchive arc;
  ASSERT_EQ(arc.Open(path.c_str()), 1);
  // Cut the file inside b.txt: its read comes up short and fails instead of handing back stale bytes.
  std::vector<uint8_t> bytes = restest::ReadBytes(path);
  ASSERT_GT(bytes.size(), 3u);
  bytes.erase(bytes.end() - 3, bytes.end());
  ASSERT_TRUE(restest::WriteBytes(path, bytes));
  EXPECT_EQ(ReadAll(arc, "a.txt"), Bytes("first"));
  char buf[32];
  EXPECT_EQ(arc.Read("b.txt", buf, sizeof buf), 0);

  // Gone altogether: the read fails and says which archive is missing.
  restest::RecordingHost host;
  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_EQ(arc.Read("a.txt", buf, sizeof buf), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, path + "ファイルが見当たりません\n");
}

TEST(Archive, OpeningAMissingFileShowsTheMessage) {
  restest::RecordingHost host;
  CArchive arc;
  EXPECT_EQ(arc.Open("/nonexistent/dir/Pict.arc"), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "/nonexistent/dir/Pict.arcファイルが見当たりません\n");
  EXPECT_FALSE(arc.IsOpen());
}

TEST(Archive, ReadingIntoATooSmallBufferIsRefused) {
  TempDir dir;
  ASSERT_TRUE(restest::MakeArchive(dir.File("t.arc"), {"a"}, {Bytes("0123456789")}, true, ""));
  CArchive arc;
  ASSERT_EQ(arc.Open(dir.File("t.arc").c_str()), 1);
  // One byte less than the ten the entry unpacks to.
  char buf[9];
  EXPECT_EQ(arc.Read("a", buf, sizeof buf), 0);
}

TEST(Archive, CacheOffDecodesEveryTimeCacheOnServesRepeats) {
  TempDir dir;
  std::vector<uint8_t> text = Bytes(std::string(3000, 'q') + "tail");
  ASSERT_TRUE(restest::MakeArchive(dir.File("t.arc"), {"Main.txt"}, {text}, true, "Ms7"));
  CArchive arc;
  arc.SetKey("Ms7");
  arc.SetCacheLimit(0);
  ASSERT_EQ(arc.Open(dir.File("t.arc").c_str()), 1);
  EXPECT_EQ(ReadAll(arc, "main.txt"), text);
  EXPECT_EQ(ReadAll(arc, "main.txt"), text);
  EXPECT_EQ(arc.Cache().Count(), 0u);

  arc.SetCacheLimit(1000000);
  // The first read with the cache on is a miss that stores the file, hence 0 hits. The next one,
  // in other letter case, is the first hit.
  EXPECT_EQ(ReadAll(arc, "main.txt"), text);
  ASSERT_EQ(arc.Cache().Count(), 1u);
  EXPECT_EQ(arc.Cache().At(0).hits, 0u);
  EXPECT_EQ(arc.Cache().At(0).name, "main.txt");  // as requested
  EXPECT_EQ(ReadAll(arc, "MAIN.TXT"), text);      // served from the cache
  EXPECT_EQ(arc.Cache().At(0).hits, 1u);

  // Uncompressed archives never use the cache.
  ASSERT_TRUE(restest::MakeArchive(dir.File("u.arc"), {"a"}, {text}, false, ""));
  CArchive plain;
  plain.SetCacheLimit(1000000);
  ASSERT_EQ(plain.Open(dir.File("u.arc").c_str()), 1);
  EXPECT_EQ(ReadAll(plain, "a"), text);
  EXPECT_EQ(plain.Cache().Count(), 0u);
}

}  // namespace
