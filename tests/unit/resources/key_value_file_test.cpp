/*
 * Tests a file of key=value lines that is parsed into a sorted map, changed in memory and written
 * back. Parsing drops spaces and tabs, ends lines at CR and keeps the first value of a repeated
 * key. Read takes its bytes from an archive when one is given and from disk otherwise, then adds
 * the pairs to those already present. Write puts out the map in key order, and what it wrote reads
 * back as the same map.
 */
#include <gtest/gtest.h>
#include <dirent.h>

#include <map>
#include <string>
#include <vector>

#include "resource_test_support.h"
#include "resources/archive.h"
#include "resources/key_value_file.h"

namespace {

using restest::Bytes;
using restest::TempDir;
using Map = std::map<std::string, std::string>;

Map Parse(const std::string& text) {
  CKeyValueFile file;
  EXPECT_EQ(file.Parse(text.data(), text.size()), 1);
  return file.Map();
}

// LF counts as part of the line end only after a CR. On its own it is ordinary text, so
// "a=1\nb=2\n" is a single pair whose value contains the second line.
TEST(KeyValueFile, ParsingRules) {
  const struct {
    const char* what;
    std::string text;
    Map expected;
  } cases[] = {
      {"spaces are removed everywhere", "a = b c\r\n", {{"a", "bc"}}},
      {"tabs too, inside keys", "ke\ty=v\r\n", {{"key", "v"}}},
      {"nothing after the first = is ignored", "a=\r\nb=1\r\n", {{"b", "1"}}},
      {"empty key", "=rest\r\n", {{"", "rest"}}},
      {"second = belongs to the value", "a=b=c\r\n", {{"a", "b=c"}}},
      {"LF alone does not end a line", "a=1\nb=2\n", {{"a", "1\nb=2\n"}}},
      {"CR alone ends a line", "a=1\rb=2", {{"a", "1"}, {"b", "2"}}},
      {"comment, also after spaces", "//a=1\r\n  // b=2\r\nc=3", {{"c", "3"}}},
      {"single slash is no comment", "/a=1\r\n", {{"/a", "1"}}},
      {"first occurrence wins", "k=1\r\nk=2\r\n", {{"k", "1"}}},
      {"line without =", "just text\r\n\r\n\r\nx=y", {{"x", "y"}}},
      {"keys compare case-sensitively", "K=1\r\nk=2\r\n", {{"K", "1"}, {"k", "2"}}},
      {"cp932 key and value", "ムービーの読み飛ばし = ON\r\n", {{"ムービーの読み飛ばし", "ON"}}},
      {"NUL and high bytes are ordinary", std::string("a\0b=\xFF\x01", 6), {{std::string("a\0b", 3), "\xFF\x01"}}},
      {"CR LF CR", "a=1\r\n\rb=2", {{"a", "1"}, {"b", "2"}}},
      {"empty text", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.what;
}

TEST(KeyValueFile, ArbitraryBytesNeverBreakTheRules) {
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    std::vector<uint8_t> noise = restest::NoiseBytes(2000, seed);
    // Every 17th byte becomes one of the five characters that matter to the parser. As 17 and 5
    // share no factor, all five take turns; plain noise would rarely form keys and values.
    for (size_t i = 0; i < noise.size(); i += 17) noise[i] = "=\r\n /"[i % 5];
    CKeyValueFile file;
    file.Parse(noise.data(), noise.size());
    for (const auto& [key, value] : file.Map()) {
      EXPECT_FALSE(value.empty());
      for (const std::string* s : {&key, &value}) {
        // LF is missing from this set on purpose, since a lone LF may stay in a key or value.
        EXPECT_EQ(s->find_first_of(std::string(" \t\r", 3)), std::string::npos);
      }
    }
  }
}

TEST(KeyValueFile, GetOfAMissingKeyIsEmptyAndAddsNothing) {
  CKeyValueFile file;
  file.Set("a", "1");
  EXPECT_EQ(file.Get("a"), "1");
  EXPECT_EQ(file.Get("missing"), "");
  // Asked after Get, to show that looking up a missing key did not insert it.
  EXPECT_FALSE(file.Has("missing"));
  // Set replaces the value, unlike parsing, where the first one stays.
  file.Set("a", "2");
  EXPECT_EQ(file.Get("a"), "2");
}

// Lists names in whatever order the system returns them, so a comparison with more than one
// expected name would need sorting. A folder that cannot be opened gives an empty list.
std::vector<std::string> DirEntries(const std::string& path) {
  std::vector<std::string> out;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
    }
    closedir(d);
  }
  return out;
}

TEST(KeyValueFile, WritesSortedPairsAndReplacesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("setting.ini");
  ASSERT_TRUE(restest::WriteText(path, "old contents that are much longer than the new ones\r\n"));
  CKeyValueFile file;
  file.Set("b", "2");
  file.Set("a", "1");
  file.Set("\x83\x80", "hi");  // bytes above 0x7F sort after ASCII
  ASSERT_EQ(file.Write(path.c_str()), 1);
  EXPECT_EQ(restest::ReadBytes(path), Bytes("a=1\r\nb=2\r\n\x83\x80=hi\r\n"));
  // No temporary file may be left next to the result.
  EXPECT_EQ(DirEntries(dir.Path()), std::vector<std::string>{"setting.ini"});

  CKeyValueFile back;
  ASSERT_EQ(back.Read(path.c_str(), nullptr), 1);
  EXPECT_EQ(back.Map(), file.Map());

  // Write does not create missing folders.
  EXPECT_EQ(file.Write(dir.File("no/such/folder/x.ini").c_str()), 0);
}

TEST(KeyValueFile, ReadsFromAnArchiveOrDisk) {
  TempDir dir;
  ASSERT_TRUE(restest::MakeArchive(dir.File("Script.arc"), {"InstantChange.csv"},
                                   {Bytes("count=2\r\nx=1,2,3\r\n")}, true, "Ms7"));
  CArchive arc;
  arc.SetKey("Ms7");
  ASSERT_EQ(arc.Open(dir.File("Script.arc").c_str()), 1);
  CKeyValueFile file;
  file.Set("keep", "me");
  ASSERT_EQ(file.Read("instantchange.csv", &arc), 1);
  EXPECT_EQ(file.Get("x"), "1,2,3");
  EXPECT_EQ(file.Get("keep"), "me");  // Read adds to what is there

  EXPECT_EQ(file.Read("absent.csv", &arc), 0);
  EXPECT_EQ(file.Read(dir.File("absent.ini").c_str(), nullptr), 0);
  // The three are keep, count and x: failed reads leave the map as it was.
  EXPECT_EQ(file.Map().size(), 3u);
}

}  // namespace
