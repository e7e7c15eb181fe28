/*
 * Checks CReadFlags, the record of which click waits a player has already passed, through its
 * in-memory image, its sys/kidoku.dat file and a running ScriptEngine. Building scans the script
 * files, counts their <KW> tags and lays out names, start offsets and one flag per wait. The
 * engine then marks a flag at a wait and reports through alreadyRead whether it was set before.
 * Flags must be built or loaded before the engine is given them, and saved before another object
 * can load them. Damaged files, unreadable scripts and an unloaded object are covered as well.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/log.h"
#include "persist/read_flags.h"
#include "platform/paths.h"
#include "resources/data_keys.h"
#include "script/script_engine.h"
#include "resources/script_files.h"

namespace {

// mkdtemp overwrites the X characters in place, so the pattern has to be a writable array, and the
// result is copied into the returned string before that array goes away.
std::string TempDir() {
  char pattern[] = "/tmp/krv_kidoku_XXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir ? dir : "/tmp";
}

// Going through uint8_t first stops a char of 0x80 or more from being sign-extended over the
// higher bytes. The bytes 02 00 00 00 give 2, and four FF bytes give -1.
int32_t I32At(const std::string& b, size_t at) {
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
  return static_cast<int32_t>(u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24);
}

// The order of the Add calls fixes the entry numbers the tests rely on: a.txt is 0, num.csv 1,
// c.txt 2 and the long name 3. Adding a file or a <KW> here shifts the expected sizes and starts
// below.
class ReadFlagsTest : public testing::Test {
 protected:
  ReadFlagsTest() : dir(TempDir()) {
    files.Add("a.txt", "one<KW>\r\ntwo<KW>\r\nend\r\n#\r\n");
    files.Add("num.csv", "<KW><KW>\r\n");
    files.Add("c.txt", "<Jump L>\r\n#\r\n[L]three<KW>\r\n");
    files.Add("longer_than_thirty_two_bytes_name.txt", "<KW>\r\n");
  }
  std::string dir;
  CMemoryScriptFiles files;
};

TEST_F(ReadFlagsTest, BuildWritesCountsScrambledNamesStartsAndTheSpareArea) {
  CReadFlags flags;
  ASSERT_EQ(flags.BuildReadFlags(dir, files), 1);
  std::string file;
  ASSERT_TRUE(ReadWholeFile(dir + "/sys/kidoku.dat", file));
  const size_t n = 4;
  const size_t total = 2 + 1 + 1;  // the ".csv" entry has no flags
  // The fixed part is 4 bytes of count and 100000 spare bytes. An entry costs 32 bytes of name and
  // 4 of start, so four entries and four flags give 100004 + 144 + 4 = 100152.
  ASSERT_EQ(file.size(), 100004 + 36 * n + total);
  EXPECT_EQ(I32At(file, 0), 4);
  const std::string key = ReadFlagNameKey();
  EXPECT_EQ(static_cast<uint8_t>(file[4]), static_cast<uint8_t>('a' + key[0]));
  EXPECT_EQ(static_cast<uint8_t>(file[4 + 32 + 1]), static_cast<uint8_t>('u' + key[1]));
  // Index 31 of the long name is the 'm' of "name", so a cut name fills its 32 bytes with no room
  // for a terminator.
  EXPECT_EQ(static_cast<uint8_t>(file[4 + 96 + 31]), static_cast<uint8_t>('m' + key[3]));  // cut to 32
  const size_t starts = 4 + 32 * n;
  EXPECT_EQ(I32At(file, starts), 0);
  // The .csv entry holds 0 and not the running total of 2. Its tags are not counted, so c.txt
  // still starts at 2, right after the two waits of a.txt.
  EXPECT_EQ(I32At(file, starts + 4), 0);
  EXPECT_EQ(I32At(file, starts + 8), 2);
  EXPECT_EQ(I32At(file, starts + 12), 3);
  EXPECT_EQ(flags.FindScript("A.TXT"), 0);
  EXPECT_EQ(flags.FindScript("c.txt"), 2);
  // Emptying the last log line first proves that the message checked below comes from the failed
  // lookup. "c.tx" also shows that a mere prefix of a name does not match.
  g_log.Write("");
  EXPECT_EQ(flags.FindScript("c.tx"), -1);
  EXPECT_STREQ(g_log.GetLast(), "既読ファイル名が検索できませんでした");
}

TEST_F(ReadFlagsTest, ClickWaitsMarkAndFindTheirFlagsAcrossFilesAndLoads) {
  CReadFlags flags;
  ASSERT_EQ(flags.LoadReadFlags(dir, files), 1);  // missing: built
  ScriptEngine engine;
  engine.SetScriptFiles(&files);
  engine.SetReadFlags(&flags);
  ASSERT_EQ(engine.LoadScript("a.txt"), 1);
  EXPECT_EQ(engine.readFlagIndex, 0);
  EXPECT_EQ(engine.RunScript(), 2);
  EXPECT_EQ(engine.alreadyRead, 0);
  EXPECT_EQ(engine.currentStop, 2);  // stop 1 was marked, the next is 2
  EXPECT_EQ(flags.GetReadFlag(0, 1), 1);
  EXPECT_EQ(flags.GetReadFlag(0, 2), 0);
  EXPECT_EQ(engine.RunScript(), 2);
  EXPECT_EQ(flags.GetReadFlag(0, 2), 1);

  // The "#" before the click wait of c.txt makes its stop number −1: nothing is consulted.
  ASSERT_EQ(engine.LoadScript("c.txt"), 1);
  // The index is the entry number in the archive order, so num.csv still takes up number 1
  // although it has no flags.
  EXPECT_EQ(engine.readFlagIndex, 2);
  const std::vector<uint8_t> before = flags.FileImage();
  EXPECT_EQ(engine.RunScript(), 2);
  EXPECT_EQ(engine.currentStop, -1);
  EXPECT_EQ(engine.alreadyRead, 0);
  EXPECT_EQ(flags.FileImage(), before);

  ASSERT_EQ(flags.SaveReadFlags(dir), 1);
  CReadFlags again;
  ASSERT_EQ(again.LoadReadFlags(dir, files), 1);
  // The engine now works on a second object filled from the file, so a set flag can only have
  // arrived through the save and the load.
  engine.SetReadFlags(&again);
  ASSERT_EQ(engine.LoadScript("a.txt"), 1);
  EXPECT_EQ(engine.IsNextPageRead(), 1);  // the page up to the first stop was read
  EXPECT_EQ(engine.RunScript(), 2);
  EXPECT_EQ(engine.alreadyRead, 1);
}

TEST(ReadFlagsLastPage, AWaitRightBeforeTheEndMarkerIsRemembered) {
  CMemoryScriptFiles files;
  files.Add("end.txt", "one<KW>\r\nlast<KW>\r\n#\r\n");
  CReadFlags flags;
  ASSERT_EQ(flags.BuildReadFlags(TempDir(), files), 1);
  ScriptEngine engine;
  engine.SetScriptFiles(&files);
  engine.SetReadFlags(&flags);
  ASSERT_EQ(engine.LoadScript("end.txt"), 1);
  EXPECT_EQ(engine.RunScript(), 2);
  EXPECT_EQ(engine.RunScript(), 2);
  // The script has two waits, so 3 is one past the last of them. Stop 2 must still have been
  // marked on the way.
  EXPECT_EQ(engine.currentStop, 3);
  EXPECT_EQ(flags.GetReadFlag(0, 2), 1);
  ASSERT_EQ(engine.LoadScript("end.txt"), 1);
  engine.RunScript();
  engine.RunScript();
  EXPECT_EQ(engine.alreadyRead, 1);
}

TEST_F(ReadFlagsTest, OutOfRangeFlagsReadUnreadAndAreNotWritten) {
  CReadFlags flags;
  ASSERT_EQ(flags.BuildReadFlags(dir, files), 1);
  const std::vector<uint8_t> before = flags.FileImage();
  // Three ways to be out of range: entry 9 of four, a negative stop, and a stop beyond the end.
  // Four flags and 100000 spare bytes make 100004, so from start 3 stop 100005 lies outside while
  // 100000 still fits.
  flags.SetReadFlag(9, 0, 1);
  flags.SetReadFlag(0, -1, 1);
  flags.SetReadFlag(3, 100005, 1);
  EXPECT_EQ(flags.FileImage(), before);
  EXPECT_EQ(flags.GetReadFlag(3, 100005), 0);
  flags.SetReadFlag(3, 100000, 1);  // inside the spare area: kept
  EXPECT_EQ(flags.GetReadFlag(3, 100000), 1);
}

struct DamageCase {
  const char* title;
  size_t keep;       // bytes of the good file kept (0 = all)
  int patchAt;  // −1 = none
  int32_t patchValue;
};

class DamagedReadFlagsTest : public ReadFlagsTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedReadFlagsTest, AFileThatCannotBeRightIsRebuilt) {
  const DamageCase& c = GetParam();
  CReadFlags good;
  ASSERT_EQ(good.BuildReadFlags(dir, files), 1);
  std::vector<uint8_t> image = good.FileImage();
  // Cutting comes before patching. The patched cases keep the whole image, so the four bytes at
  // patchAt exist.
  if (c.keep) image.resize(c.keep);
  if (c.patchAt >= 0) {
    // Writes the value low byte first, the order I32At reads; -1 becomes four FF bytes.
    for (int i = 0; i < 4; ++i) image[static_cast<size_t>(c.patchAt + i)] = static_cast<uint8_t>(c.patchValue >> (8 * i));
  }
  ASSERT_TRUE(WriteFileAtomically(dir + "/sys/kidoku.dat", image.data(), image.size()));
  CReadFlags flags;
  // Loading reports 1 for a rebuilt file too, so it is the comparison with the good image that
  // shows the damage is gone.
  ASSERT_EQ(flags.LoadReadFlags(dir, files), 1) << c.title;
  EXPECT_EQ(flags.EntryCount(), 4) << c.title;
  EXPECT_EQ(flags.FileImage(), good.FileImage()) << c.title;
}

// The offsets follow the layout: 4 + 128 is the first start, +4 that of num.csv and +8 that of
// c.txt. A start of 5000 would land in the spare area, yet only four flags exist. A count of 1 <<
// 28 at 36 bytes each needs 9663676416 bytes, more than 32 bits can hold.
INSTANTIATE_TEST_SUITE_P(Damage, DamagedReadFlagsTest,
                         testing::Values(DamageCase{"three bytes", 3, -1, 0},
                                         DamageCase{"no spare area", 1000, -1, 0},
                                         DamageCase{"negative count", 0, 0, -1},
                                         DamageCase{"huge count", 0, 0, 1 << 28},
                                         DamageCase{"start past the flags", 0, 4 + 128 + 8, 5000},
                                         DamageCase{"negative start", 0, 4 + 128 + 4, -2}));

// An archive whose index names a script that cannot be read.
class BrokenEntryFiles : public CMemoryScriptFiles {
 public:
  // The base class still lists gone.txt, so the builder meets the name and fails only when it asks
  // for the text.
  int ReadFile(const char* name, std::string& out) override {
    return std::string(name) == "gone.txt" ? kReadFailed : CMemoryScriptFiles::ReadFile(name, out);
  }
};

TEST(ReadFlagsBuild, AnUnreadableScriptCountsNoStops) {
  BrokenEntryFiles files;
  files.Add("gone.txt", "<KW><KW>");
  files.Add("b.txt", "<KW>");
  CReadFlags flags;
  g_log.Write("");
  ASSERT_EQ(flags.BuildReadFlags(TempDir(), files), 1);
  EXPECT_STREQ(g_log.GetLast(), "既読情報がありません");
  const std::vector<uint8_t> image = flags.FileImage();
  // Both entries take their 36 bytes, but the two tags in gone.txt add no flag, which leaves the
  // single one of b.txt.
  EXPECT_EQ(image.size(), 100004u + 36 * 2 + 1);
  EXPECT_EQ(image[4 + 64 + 4], 0);  // b.txt starts at 0
}

TEST(ReadFlagsUnloaded, OperationsSayNothingIsLoaded) {
  CReadFlags flags;
  g_log.Write("");
  EXPECT_EQ(flags.GetReadFlag(0, 0), 0);
  EXPECT_STREQ(g_log.GetLast(), "既読情報が設定されていません");
}

TEST(ClickWaitTags, CountedByTagName) {
  // Only the first and last tags count: lower case, a space before the bracket and another tag
  // name are all passed over.
  EXPECT_EQ(CountClickWaitTags("<KW><kw><KW ><TW>a<KW>"), 2);
  EXPECT_EQ(CountClickWaitTags("<KW"), 0);
}

}  // namespace

TEST(ReadFlagNames, ScramblingAddsTheKeyByteOfEachPositionAndTakesItAway) {
  struct Case {
    std::string key;
    std::vector<uint8_t> plain, coded;
  } cases[] = {
      {"ABC", {0, 0, 0, 0, 0, 0, 0}, {'A', 'B', 'C', 'A', 'B', 'C', 'A'}},
      {"\x01\xFF", {0xFF, 1, 0x10, 0x20, 0x30}, {0x00, 0x00, 0x11, 0x1F, 0x31}},
      {"K", {}, {}},
  };
  // False adds the key and true subtracts it, modulo 256, with the key repeating. In the second
  // case 0xFF + 0x01 wraps to 0x00 and 0x20 + 0xFF to 0x1F. The empty case must do nothing for a
  // length of 0.
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.plain;
    ScrambleReadFlagNames(bytes.data(), bytes.size(), c.key, false);
    EXPECT_EQ(bytes, c.coded) << c.key;
    ScrambleReadFlagNames(bytes.data(), bytes.size(), c.key, true);
    EXPECT_EQ(bytes, c.plain) << c.key;
  }
}
