/*
 * Checks the steps that turn a CSV table into values: loading its bytes, splitting them into lines
 * and fields, reading numbers and copying text into fixed-size fields. The splitting, number and
 * field functions are tested on literal text alone. LoadTable is run against a real archive and a
 * loose folder, with a recording host that collects the error boxes it shows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "resource_test_support.h"
#include "resources/archive.h"
#include "resources/csv_table.h"

namespace {

using restest::Bytes;
using restest::TempDir;

// Copies the views into owning strings so that they can be compared with the expected lists.
std::vector<std::string> Strings(const std::vector<std::string_view>& v) { return {v.begin(), v.end()}; }

TEST(CsvTable, LinesAndFields) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a,b\r\nc\r\n", {"a,b", "c"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\n\nb", {"a", "b"}},            // lines starting with CR, and empty lines, are left out
      {"\rnot empty\r\nx", {"x"}},            // a line starting with CR counts as empty
      {"last line without end", {"last line without end"}},
      {"", {}},
      {"a\r\r\n", {"a\r"}},                    // only one trailing CR goes
  };
  for (const auto& c : cases) EXPECT_EQ(Strings(SplitTableLines(c.text)), c.lines) << c.text;

  // Each comma starts a new field, so three commas give four fields, the last one empty. An empty
  // line still has one field, whereas an empty text has no lines.
  EXPECT_EQ(Strings(SplitTableFields("a,,b,")), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(Strings(SplitTableFields("")), std::vector<std::string>{""});
}

// Parsing stops at the first byte that does not fit, allows one sign and clamps to the int32_t
// range. "0" and "abc" both read as 0, and only HasLeadingInt tells them apart.
TEST(CsvTable, LeadingNumbers) {
  const struct {
    const char* text;
    int32_t value;
    bool has;
  } cases[] = {
      {"0", 0, true},       {"007", 7, true},      {"+3", 3, true},     {"-5", -5, true},
      {"  \t12abc", 12, true}, {"abc", 0, false}, {"", 0, false},      {"-", 0, false},
      {"+-1", 0, false},    {"1 2", 1, true},      {"2147483647", INT32_MAX, true},
      {"-2147483648", INT32_MIN, true},            {"2147483648", INT32_MAX, true},
      {"-99999999999999999999", INT32_MIN, true},  {"\x82\x4f", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadLeadingInt(c.text), c.value) << c.text;
    EXPECT_EQ(HasLeadingInt(c.text), c.has) << c.text;
  }
}

// The capacity includes the terminator: 8 holds seven characters. With capacity 5, "abc" plus a
// two-byte character needs five bytes where four are free, so the whole character is dropped.
TEST(CsvTable, FixedFieldsAreCutAtCharactersAndTerminated) {
  const struct {
    std::string text;
    size_t capacity;
    std::string stored;
  } cases[] = {
      {"short", 8, "short"},
      {"exactly7", 8, "exactly"},
      {"abc\x82\xA0", 5, "abc"},           // the double-byte character would not fit whole
      {"ab\x82\xA0", 5, "ab\x82\xA0"},
      {"\x82", 4, "\x82"},                  // a lone lead byte at the end stays a single byte
      {"", 4, ""},
      {"x", 1, ""},
  };
  for (const auto& c : cases) {
    std::vector<char> field(c.capacity + 4, '#');
    CopyTableField(field.data(), c.capacity, c.text);
    EXPECT_EQ(std::string(field.data()), c.stored) << c.text;
    // The rest of the field is filled with zeros, not just terminated.
    for (size_t i = c.stored.size(); i < c.capacity; ++i) EXPECT_EQ(field[i], '\0');
    for (size_t i = c.capacity; i < field.size(); ++i) EXPECT_EQ(field[i], '#') << "past the field";
  }
}

TEST(CsvTable, LoadTableFromTheArchiveOrLooseFiles) {
  TempDir dir;
  const std::vector<uint8_t> table = Bytes("a,1\r\nb,2\r\n");
  ASSERT_TRUE(restest::MakeArchive(dir.File("Script.arc"), {"iconlist.csv"}, {table}, true, "Ms7"));
  CArchive arc;
  arc.SetKey("Ms7");
  ASSERT_EQ(arc.Open(dir.File("Script.arc").c_str()), 1);

  restest::RecordingHost host;
  std::vector<uint8_t> out;
  EXPECT_EQ(LoadTable("IconList.csv", &arc, "", out), 1);
  EXPECT_EQ(out, table);

  EXPECT_EQ(LoadTable("highlight.csv", &arc, "", out), 0);
  EXPECT_EQ(LoadTable("highlight.csv", nullptr, "", out), 0);
  ASSERT_EQ(mkdir(dir.File("dev").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.File("dev/csv").c_str(), 0755), 0);
  ASSERT_TRUE(restest::WriteText(dir.File("dev/csv/name.csv"), "loose"));
  EXPECT_EQ(LoadTable("name.csv", &arc, dir.File("dev"), out), 1);
  EXPECT_EQ(out, Bytes("loose"));
  // The archive does hold this table, but once a folder is given only its csv subfolder is
  // searched, without falling back to the archive.
  EXPECT_EQ(LoadTable("iconlist.csv", &arc, dir.File("dev"), out), 0);

  ASSERT_EQ(host.boxes.size(), 3u);
  EXPECT_EQ(host.boxes[0].text, "highlight.csvのサイズ取得が出来ませんでした。");
  EXPECT_EQ(host.boxes[1].text, "highlight.csvのサイズ取得が出来ませんでした。");
  EXPECT_EQ(host.boxes[2].text, "iconlist.csvが読み込めませんでした。");
  for (const auto& box : host.boxes) EXPECT_EQ(box.caption, "ERROR");
}

TEST(CsvTable, NoHostInstalledIsNoCrash) {
  std::vector<uint8_t> out;
  // A failure still returns 0 when there is nobody to show the message to.
  EXPECT_EQ(LoadTable("x.csv", nullptr, "", out), 0);
}

}  // namespace
