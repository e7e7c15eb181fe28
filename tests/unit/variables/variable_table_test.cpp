/*
 * Checks the table of script variables from loading to reset. Rows of text fill numbered slots,
 * and values are then reached by name or by slot. SetValue clamps to the row's bounds, while
 * loading and RestoreValueAt store the value as it is. A new game puts back initial values except
 * for system names, and each load empties the table before filling it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <string>

#include "../resources/resource_test_support.h"
#include "resources/archive.h"
#include "script/variable_table.h"

namespace {

using restest::Bytes;

// Ten slots come from these rows, in order and counting both "dup" rows; the empty line takes
// none. Tests use the slot numbers directly, so a row inserted in the middle shifts them.
const char kTable[] =
    "name,initial,min,max\r\n"
    "flag,3,0,10\r\n"
    "G_seen,5,0,100\r\n"
    "g_lower,6,0,100\r\n"
    "dup,1,0,100\r\n"
    "\r\n"
    "dup,2,0,100\r\n"
    "inverted,50,20,10\r\n"
    "unclamped,500,0,10\r\n"
    "a_name_longer_than_nineteen,1,0,9\r\n"
    "日付,401,0,1231\r\n"
    "missing_fields\r\n";

TEST(VariableTable, LoadsTheTableAndSkipsTheHeadingAndEmptyLines) {
  VariableTable vars;
  vars.LoadFromText(kTable);
  EXPECT_EQ(vars.Count(), 10);
  EXPECT_STREQ(vars.At(0).name, "flag");
  EXPECT_EQ(vars.At(0).minimum, 0);
  EXPECT_EQ(vars.At(0).maximum, 10);
  EXPECT_EQ(vars.GetValue("unclamped"), 500);  // not clamped when loaded
  EXPECT_EQ(vars.GetValue("日付"), 401);
  // A name keeps its first 19 characters, here "a_name_longer_than_".
  EXPECT_EQ(std::string(vars.At(7).name), std::string("a_name_longer_than_nineteen").substr(0, 19));
  // A row that ends after its name still takes a slot, with 0 for the absent numbers.
  EXPECT_EQ(vars.GetValue("missing_fields"), 0);
  EXPECT_EQ(vars.At(9).maximum, 0);
  EXPECT_EQ(vars.GetValue("nobody"), -1);
  EXPECT_EQ(vars.GetValue("FLAG"), -1);  // names are exact
}

// The rows past the limit are dropped, so v1999 in slot 1999 is the last one kept. Slots outside 0
// to 1999 are refused with 0 and change nothing.
TEST(VariableTable, TakesAtMost2000Variables) {
  std::string text = "heading\n";
  for (int i = 0; i < 2100; ++i) text += "v" + std::to_string(i) + "," + std::to_string(i) + ",0,100000\n";
  VariableTable vars;
  vars.LoadFromText(text);
  EXPECT_EQ(vars.Count(), 2000);
  EXPECT_EQ(vars.GetValue("v1999"), 1999);
  EXPECT_EQ(vars.GetValue("v2000"), -1);
  EXPECT_EQ(vars.SetValueAt(1999, 7), 1);
  EXPECT_EQ(vars.SetValueAt(2000, 7), 0);
  EXPECT_EQ(vars.SetValueAt(-1, 7), 0);
}

// With minimum 20 and maximum 10 the order shows: 15 is raised to 20 and then cut to 10. The other
// order would leave 20.
TEST(VariableTable, SetValueClampsMinimumFirstThenMaximum) {
  VariableTable vars;
  vars.LoadFromText(kTable);
  const struct {
    const char* name;
    int32_t set, expected;
  } cases[] = {
      {"flag", 15, 10}, {"flag", -3, 0}, {"flag", 7, 7}, {"flag", INT32_MIN, 0},
      {"inverted", 15, 10}, {"inverted", 0, 10}, {"inverted", 100, 10},  // minimum > maximum: the maximum wins
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vars.SetValue(c.name, c.set), 1);
    EXPECT_EQ(vars.GetValue(c.name), c.expected) << c.name << " " << c.set;
  }
  EXPECT_EQ(vars.SetValue("nobody", 1), 0);
}

// The "dup" rows sit in slots 3 and 4. Writing by name changes slot 4 alone, and the earlier row
// keeps its 1.
TEST(VariableTable, TheLastSlotWithANameIsReadAndWritten) {
  VariableTable vars;
  vars.LoadFromText(kTable);
  EXPECT_EQ(vars.GetValue("dup"), 2);
  EXPECT_EQ(vars.FindSlot("dup"), 4);
  vars.SetValue("dup", 9);
  EXPECT_EQ(vars.At(3).value, 1);
  EXPECT_EQ(vars.At(4).value, 9);
}

TEST(VariableTable, NewGameResetsOnlyGameVariables) {
  VariableTable vars;
  vars.LoadFromText(kTable);
  // 9 lies within the bounds of all four and differs from their initial values, so a reset cannot
  // be mistaken for clamping.
  for (const char* n : {"flag", "G_seen", "g_lower", "日付"}) vars.SetValue(n, 9);
  vars.ResetGameVariables();
  EXPECT_EQ(vars.GetValue("flag"), 3);
  EXPECT_EQ(vars.GetValue("G_seen"), 9);
  EXPECT_EQ(vars.GetValue("g_lower"), 9);
  EXPECT_EQ(vars.GetValue("日付"), 401);
  // A system name begins with G or g followed directly by an underscore; nothing need follow it.
  EXPECT_TRUE(VariableTable::IsSystemName("G_x"));
  EXPECT_TRUE(VariableTable::IsSystemName("g_"));
  EXPECT_FALSE(VariableTable::IsSystemName("G"));
  EXPECT_FALSE(VariableTable::IsSystemName("xG_"));
  EXPECT_FALSE(VariableTable::IsSystemName("G-x"));
}

TEST(VariableTable, LoadsFromTheArchiveWithItsMessages) {
  restest::TempDir dir;
  ASSERT_TRUE(restest::MakeArchive(dir.File("Script.arc"), {"num.csv"}, {Bytes(kTable)}, true, "Ms7"));
  CArchive arc;
  arc.SetKey("Ms7");
  ASSERT_EQ(arc.Open(dir.File("Script.arc").c_str()), 1);
  // Collects the message boxes of the failed loads below, whose order is checked at the end.
  restest::RecordingHost host;
  VariableTable vars;
  EXPECT_EQ(vars.LoadVariables("num.csv", &arc, ""), 1);
  EXPECT_EQ(vars.GetValue("flag"), 3);
  EXPECT_EQ(vars.LoadVariables("other.csv", &arc, ""), 0);
  EXPECT_EQ(vars.Count(), 0);  // cleared first
  // A development folder is used in place of the archive: the load fails although the archive
  // holds num.csv.
  EXPECT_EQ(vars.LoadVariables("num.csv", &arc, dir.File("dev")), 0);
  ASSERT_EQ(mkdir(dir.File("dev").c_str(), 0755), 0);
  // mkdir makes one level at a time, so the parent folder has to come first.
  ASSERT_EQ(mkdir(dir.File("dev/csv").c_str(), 0755), 0);
  ASSERT_TRUE(restest::WriteText(dir.File("dev/csv/num.csv"), "h\nloose,4,0,9\n"));
  EXPECT_EQ(vars.LoadVariables("num.csv", nullptr, dir.File("dev")), 1);
  EXPECT_EQ(vars.GetValue("loose"), 4);
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].text, "スクリプトがありません");
  EXPECT_EQ(host.boxes[1].text, "hensu.csvファイルが読み込めませんでした");
  EXPECT_EQ(host.boxes[0].caption, "ERROR");
}

TEST(VariableTable, RestoringAStoredValueDoesNotClamp) {
  VariableTable vars;
  vars.LoadFromText(kTable);
  vars.RestoreValueAt(0, 99);
  EXPECT_EQ(vars.GetValue("flag"), 99);
}

// A value restored into a slot past the loaded rows (a save of a longer table) is still put
// back by a new game and emptied by the next load, however far out the slot lies.
TEST(VariableTable, AValueRestoredPastTheLoadedRowsIsResetAndCleared) {
  // Rows fill slots 0 to 9, so each of these lies beyond the loaded rows, up to the very last slot
  // of the table.
  for (int slot : {11, 12, 500, VariableTable::kSlots - 1}) {
    SCOPED_TRACE(slot);
    VariableTable vars;
    vars.LoadFromText(kTable);
    ASSERT_LT(vars.Count(), slot);
    vars.RestoreValueAt(slot, 77);
    EXPECT_EQ(vars.At(slot).value, 77);
    vars.ResetGameVariables();
    EXPECT_EQ(vars.At(slot).value, 0);
    vars.RestoreValueAt(slot, 78);
    vars.LoadFromText("name\r\nonly,1,0,9\r\n");
    EXPECT_EQ(vars.At(slot).value, 0);
    EXPECT_EQ(vars.At(1).name[0], '\0');  // the rows of the longer table are gone too
    // The copy is given its own far value and cleared, to show that clearing reaches that slot in
    // a copied table as well.
    VariableTable copy = vars;
    copy.RestoreValueAt(slot, 79);
    copy.Clear();
    EXPECT_EQ(copy.At(slot).value, 0);
  }
}

}  // namespace
