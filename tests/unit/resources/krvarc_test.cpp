/*
 * Runs the krvarc command-line tool as a separate process and checks its exit code, its output and
 * the files it leaves. RunTool sends both output streams to files in the test's temporary folder
 * and reads them back into a Result. Where the outcome matters to the engine as well, the packed
 * archive is also opened with CArchive, or built with MakeArchive to hold names the tool should
 * refuse. The tests are skipped when the tool has not been built.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "resource_test_support.h"
#include "resources/archive.h"
#include "resources/data_keys.h"

namespace {

using restest::Bytes;
using restest::TempDir;

// Narrow literals are cp932 in this code base; files on disk and the tool's output are UTF-8.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// An empty result means that the build folder is not known, which SetUp treats like a missing
// tool.
std::string Krvarc() {
  const char* build = std::getenv("KRV_BUILD_DIR");
  return build ? std::string(build) + "/tools/krvarc" : std::string();
}

struct Result {
  int code;
  std::string out, err;
};

// Runs krvarc with arguments that are already shell-safe (temporary paths and fixed words).
Result RunTool(const TempDir& dir, const std::string& args) {
  const std::string out = dir.File("stdout"), err = dir.File("stderr");
  const std::string command = "'" + Krvarc() + "' " + args + " >'" + out + "' 2>'" + err + "'";
  int status = std::system(command.c_str());
  Result r;
  // A tool that was ended by a signal gives -1, so a crash cannot pass for the exit code 1 of an
  // orderly refusal.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::vector<uint8_t> o = restest::ReadBytes(out), e = restest::ReadBytes(err);
  r.out.assign(o.begin(), o.end());
  r.err.assign(e.begin(), e.end());
  return r;
}

class KrvarcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st;
    if (Krvarc().empty() || stat(Krvarc().c_str(), &st) != 0) {
      GTEST_SKIP() << "krvarc is not built (looked for " << Krvarc() << ")";
    }
  }
  // One-line reason on standard error.
  static void ExpectOneLineFailure(const Result& r) {
    EXPECT_EQ(r.code, 1);
    // Needed before the next check: for empty text, find returns npos and size() - 1 wraps around
    // to the same value, so the comparison would succeed.
    ASSERT_FALSE(r.err.empty());
    // The first line break has to be the last byte, which means exactly one finished line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
};

TEST_F(KrvarcTest, PackCompressedThenExtractGivesBackEveryFile) {
  TempDir dir;
  const std::string src = dir.File("src");
  ASSERT_EQ(mkdir(src.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((src + "/pict").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((src + "/pict/deep").c_str(), 0755), 0);
  const struct {
    std::string path;  // under src, UTF-8
    std::vector<uint8_t> data;
  } files[] = {
      {"main.txt", Bytes("<BG 01>\r\n【ミラ】「おはよう」<KW>\r\n")},
      {"num.csv", Bytes("name,init,min,max\r\nflag,0,0,1\r\n")},
      {"pict/BG01.bmp", restest::NoiseBytes(30000, 1)},
      {"pict/deep/zeros.bmp", std::vector<uint8_t>(50000, 0)},
      {U8(u8"pict/deep/背景.bmp"), Bytes(std::string(4000, 'a') + std::string(4000, 'b'))},
      {"se.ogg", restest::NoiseBytes(1, 2)},
  };
  for (const auto& f : files) ASSERT_TRUE(restest::WriteBytes(src + "/" + f.path, f.data)) << f.path;
  // Files whose names start with a dot are left out, so this one must not appear in the list or in
  // the entry count.
  ASSERT_TRUE(restest::WriteText(src + "/.hidden", "skipped"));

  Result pack = RunTool(dir, "pack '" + dir.File("t.arc") + "' --compress '" + src + "'");
  ASSERT_EQ(pack.code, 0) << pack.err;
  Result verify = RunTool(dir, "verify '" + dir.File("t.arc") + "'");
  EXPECT_EQ(verify.code, 0) << verify.out << verify.err;
  Result list = RunTool(dir, "list '" + dir.File("t.arc") + "'");
  EXPECT_EQ(list.code, 0);
  // Names are cp932 inside the archive but the tool prints them as UTF-8.
  EXPECT_NE(list.out.find(U8(u8"背景.bmp")), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find(".hidden"), std::string::npos);

  // Neither out nor out/sub exists yet, so extract has to create both levels.
  Result extract = RunTool(dir, "extract '" + dir.File("t.arc") + "' -o '" + dir.File("out/sub") + "'");
  ASSERT_EQ(extract.code, 0) << extract.err;
  for (const auto& f : files) {
    // Archives hold plain names without folders: pict/deep/zeros.bmp comes back as zeros.bmp
    // directly in the output folder. The ternary keeps the whole path when it has no slash.
    const std::string base = f.path.substr(f.path.rfind('/') == std::string::npos ? 0 : f.path.rfind('/') + 1);
    EXPECT_EQ(restest::ReadBytes(dir.File("out/sub/" + base)), f.data) << base;
  }

  // The engine reads the same archive with the default key; names are cp932 inside.
  CArchive arc;
  arc.SetKey(ArchiveIndexKey().c_str());
  ASSERT_EQ(arc.Open(dir.File("t.arc").c_str()), 1);
  EXPECT_TRUE(arc.IsCompressed());
  EXPECT_NE(arc.Find("背景.BMP"), nullptr);  // cp932, letter case ignored
  EXPECT_EQ(arc.EntryCount(), 6u);
}

// The choice goes by extension in any letter case, so a.TXT is converted and c.bmp keeps its UTF-8
// bytes. The byte order mark at the start of a.TXT is dropped.
TEST_F(KrvarcTest, ToCp932ConvertsOnlyTextAndTables) {
  TempDir dir;
  const std::string text = U8(u8"【ミラ】「雨だ」\r\n");
  ASSERT_TRUE(restest::WriteText(dir.File("a.TXT"), "\xEF\xBB\xBF" + text));
  ASSERT_TRUE(restest::WriteText(dir.File("b.csv"), text));
  ASSERT_TRUE(restest::WriteText(dir.File("c.bmp"), text));
  Result pack = RunTool(dir, "pack '" + dir.File("t.arc") + "' --to-cp932 --key 'x y' '" + dir.File("a.TXT") + "' '" +
                             dir.File("b.csv") + "' '" + dir.File("c.bmp") + "'");
  ASSERT_EQ(pack.code, 0) << pack.err;
  Result extract = RunTool(dir, "extract '" + dir.File("t.arc") + "' --key 'x y' -o '" + dir.File("out") + "'");
  ASSERT_EQ(extract.code, 0) << extract.err;
  EXPECT_EQ(restest::ReadBytes(dir.File("out/a.TXT")), Bytes("【ミラ】「雨だ」\r\n"));
  EXPECT_EQ(restest::ReadBytes(dir.File("out/b.csv")), Bytes("【ミラ】「雨だ」\r\n"));
  EXPECT_EQ(restest::ReadBytes(dir.File("out/c.bmp")), Bytes(text));

  // Text that cp932 cannot hold is refused rather than packed with question marks.
  ASSERT_TRUE(restest::WriteText(dir.File("d.txt"), "emoji \xF0\x9F\x98\x80"));
  ExpectOneLineFailure(RunTool(dir, "pack '" + dir.File("u.arc") + "' --to-cp932 '" + dir.File("d.txt") + "'"));
}

// The order matters: the 31-byte name is packed successfully into a.arc, and the later extract and
// verify calls need that archive to exist. Their failures then come from the absent entry and the
// wrong key, not from a missing file.
TEST_F(KrvarcTest, RefusesWhatCannotWork) {
  TempDir dir;
  ASSERT_TRUE(restest::WriteText(dir.File(std::string(32, 'n')), "x"));
  ASSERT_TRUE(restest::WriteText(dir.File(std::string(31, 'm')), "x"));
  ASSERT_TRUE(restest::WriteText(dir.File("Same.txt"), "1"));
  ASSERT_EQ(mkdir(dir.File("other").c_str(), 0755), 0);
  ASSERT_TRUE(restest::WriteText(dir.File("other/same.TXT"), "2"));

  Result tooLong = RunTool(dir, "pack '" + dir.File("a.arc") + "' '" + dir.File(std::string(32, 'n')) + "'");
  ExpectOneLineFailure(tooLong);
  EXPECT_NE(tooLong.err.find("longer than 31"), std::string::npos) << tooLong.err;
  EXPECT_EQ(RunTool(dir, "pack '" + dir.File("a.arc") + "' '" + dir.File(std::string(31, 'm')) + "'").code, 0);
  // Same.txt and other/same.TXT collide, because folders are dropped and letter case is ignored.
  ExpectOneLineFailure(RunTool(dir, "pack '" + dir.File("b.arc") + "' '" + dir.File("Same.txt") + "' '" +
                                    dir.File("other") + "'"));
  ExpectOneLineFailure(RunTool(dir, "pack '" + dir.File("b.arc") + "' '" + dir.File("missing") + "'"));
  ExpectOneLineFailure(RunTool(dir, "list '" + dir.File("missing.arc") + "'"));
  ExpectOneLineFailure(RunTool(dir, "extract '" + dir.File("a.arc") + "' absent.txt"));
  ExpectOneLineFailure(RunTool(dir, "verify '" + dir.File("a.arc") + "' --key other"));
  // The C++ escape puts a real tab character into the key.
  ExpectOneLineFailure(RunTool(dir, "pack '" + dir.File("c.arc") + "' --key 'tab\there' '" + dir.File("Same.txt") + "'"));
  ExpectOneLineFailure(RunTool(dir, "frobnicate"));
  struct stat st;
  // Both failed pack calls above were given b.arc as their target.
  EXPECT_NE(stat(dir.File("b.arc").c_str(), &st), 0);  // nothing half-written is left behind
}

TEST_F(KrvarcTest, ExtractNeverWritesOutsideTheFolder) {
  TempDir dir;
  // With out as the target, "../escape.txt" would land beside it in the temporary folder. Two dots
  // anywhere in a name are enough for a refusal, so "a..b" fails as well.
  for (const std::string evil : {"../escape.txt", "sub/inner.txt", "..", "a..b"}) {
    SCOPED_TRACE(evil);
    // The acceptable entry comes first, so a tool that checked each name just before writing it
    // would already have left fine.txt behind.
    ASSERT_TRUE(restest::MakeArchive(dir.File("evil.arc"), {"fine.txt", evil}, {Bytes("ok"), Bytes("bad")}, true,
                                     ArchiveIndexKey()));
    ExpectOneLineFailure(RunTool(dir, "extract '" + dir.File("evil.arc") + "' -o '" + dir.File("out") + "'"));
    struct stat st;
    EXPECT_NE(stat(dir.File("escape.txt").c_str(), &st), 0);
    EXPECT_NE(stat(dir.File("out/sub").c_str(), &st), 0);
    EXPECT_NE(stat(dir.File("out/fine.txt").c_str(), &st), 0);  // refused before anything is written
  }
}

TEST_F(KrvarcTest, VerifyFindsDamage) {
  TempDir dir;
  ASSERT_TRUE(restest::WriteBytes(dir.File("a.bin"), restest::NoiseBytes(5000, 9)));
  ASSERT_TRUE(restest::WriteBytes(dir.File("b.bin"), restest::NoiseBytes(5000, 10)));
  ASSERT_EQ(RunTool(dir, "pack '" + dir.File("t.arc") + "' --compress '" + dir.File("a.bin") + "' '" + dir.File("b.bin") + "'").code, 0);
  std::vector<uint8_t> bytes = restest::ReadBytes(dir.File("t.arc"));
  ASSERT_GT(bytes.size(), 100u);
  // The last 100 bytes belong to b.bin, which was packed second. The content of a.bin stays whole
  // and must not be reported.
  bytes.erase(bytes.end() - 100, bytes.end());
  ASSERT_TRUE(restest::WriteBytes(dir.File("t.arc"), bytes));
  Result verify = RunTool(dir, "verify '" + dir.File("t.arc") + "'");
  ExpectOneLineFailure(verify);
  EXPECT_NE(verify.out.find("b.bin"), std::string::npos) << verify.out;
  EXPECT_EQ(verify.out.find("a.bin"), std::string::npos) << verify.out;
}

TEST_F(KrvarcTest, VerifyNamesTheShadowedEntryOfTwoWithTheSameName) {
  // The writer refuses two entries of one name, so the third name is changed in the index
  // afterwards (stored bytes are the plain bytes minus the key's bytes).
  TempDir dir;
  const std::string key = ArchiveIndexKey();
  ASSERT_TRUE(restest::MakeArchive(dir.File("t.arc"), {"Same.bin", "b.bin", "xxxx.bin"},
                                   {Bytes("first"), Bytes("other"), Bytes("later")}, false, key));
  std::vector<uint8_t> bytes = restest::ReadBytes(dir.File("t.arc"));
  // As long as "xxxx.bin", so overwriting these eight bytes leaves the terminator and the rest of
  // the name field valid.
  const std::string later = "SAME.bin";
  for (size_t i = 0; i < later.size(); ++i) {
    // The key runs on through the whole index, so its position is counted from the start of the
    // index, 88 bytes before this entry, and not from the entry itself. The 8 header bytes are
    // added only for the place in the file, and the key must not be empty.
    const size_t at = 2 * 44 + i;  // name field of the third entry, counted in the index
    bytes[8 + at] = static_cast<uint8_t>(later[i] - key[at % key.size()]);
  }
  ASSERT_TRUE(restest::WriteBytes(dir.File("t.arc"), bytes));

  CArchive arc;
  arc.SetKey(key.c_str());
  ASSERT_EQ(arc.Open(dir.File("t.arc").c_str()), 1);
  std::vector<uint8_t> read(5);
  ASSERT_EQ(arc.Read("same.bin", read.data()), 1);
  EXPECT_EQ(read, Bytes("later"));  // the later entry is the one the engine reads

  // The report is about the first entry, which lookup by name can no longer reach. The third
  // entry, which took over the name, and the unrelated b.bin are not listed.
  Result verify = RunTool(dir, "verify '" + dir.File("t.arc") + "'");
  ExpectOneLineFailure(verify);
  EXPECT_NE(verify.out.find("Same.bin: entry 1 of 3: entry 3 has the same name; this one can never be read"),
            std::string::npos)
      << verify.out;
  EXPECT_EQ(verify.out.find("SAME.bin"), std::string::npos) << verify.out;
  EXPECT_EQ(verify.out.find("b.bin"), std::string::npos) << verify.out;
  EXPECT_NE(verify.err.find("1 of 3 entries damaged"), std::string::npos) << verify.err;
}

}  // namespace
