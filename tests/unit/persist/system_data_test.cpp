/*
 * Checks the SystemData record: its defaults, the byte offsets of its fields, its trip through
 * sys/system.dat and the menu commands that flip its flags. SetDefaults fills the record, taking
 * speaker names and colours from name.csv, and Serialize lays it out as a block of fixed size.
 * Saving and loading also pass the system variables between the script's variable table and the
 * record through a binding. A missing or short file leaves defaults in whatever it does not
 * supply.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "persist/system_data.h"
#include "platform/paths.h"
#include "resources/script_files.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"

namespace {

int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  // A byte promotes to int, and shifting one of 0x80 or more by 24 would reach the sign bit, so
  // the top byte goes through uint32_t.
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

std::string TempDir() {
  char pattern[] = "/tmp/krv_sysdata_XXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir ? dir : "/tmp";
}

CMemoryScriptFiles NameCsv() {
  CMemoryScriptFiles files;
  // The first row is a heading and yields no speaker. The last row lacks the trailing comma of the
  // other two, and its name must be read all the same.
  files.Add("name.csv", "r,g,b,name\r\n255,0,0,太郎,\r\n0,128,255,花子,\r\n1,2,3,末尾\r\n");
  return files;
}

// One expected default: where it sits in the serialised block, how wide it is and its value.
struct DefaultCase {
  size_t offset;
  int size;  // 1 or 4
  int32_t value;
};

class SystemDefaultsTest : public testing::TestWithParam<DefaultCase> {};

TEST_P(SystemDefaultsTest, FieldSitsAtItsOffsetWithItsDefault) {
  CMemoryScriptFiles files = NameCsv();
  SystemData data;
  SetDefaults(data, false, &files);
  std::vector<uint8_t> bytes(SystemData::kSize);
  data.Serialize(bytes.data());
  const DefaultCase& c = GetParam();
  // One-byte fields are read as 0 to 255, which is why the table can list 255 for them.
  const int32_t got = c.size == 1 ? bytes[c.offset] : I32At(bytes, c.offset);
  EXPECT_EQ(got, c.value) << "offset " << c.offset;
}

// Offsets 116, 120 and 124 hold the speaker colours with red in the low byte: 255,0,0 gives 255,
// 0,128,255 gives 0xFF8000 and 1,2,3 gives 0x030201. The values at 26964 and 26968 come right
// after the 2000 system variables.
INSTANTIATE_TEST_SUITE_P(
    Record, SystemDefaultsTest,
    testing::Values(DefaultCase{0, 4, 0}, DefaultCase{4, 4, 446}, DefaultCase{8, 4, 324}, DefaultCase{12, 4, 24},
                    DefaultCase{16, 4, 18}, DefaultCase{20, 4, 50}, DefaultCase{24, 4, 300},
                    DefaultCase{28, 4, 600}, DefaultCase{32, 4, 200}, DefaultCase{36, 1, 0},
                    DefaultCase{72, 4, 1}, DefaultCase{76, 4, 0}, DefaultCase{88, 1, 255}, DefaultCase{90, 1, 255},
                    DefaultCase{92, 4, 1}, DefaultCase{100, 4, 3}, DefaultCase{104, 4, 3}, DefaultCase{112, 1, 0},
                    DefaultCase{113, 1, 255}, DefaultCase{114, 1, 255}, DefaultCase{116, 4, 255},
                    DefaultCase{120, 4, 0xFF8000}, DefaultCase{124, 4, 0x030201}, DefaultCase{10676, 4, 1},
                    DefaultCase{10692, 4, 128}, DefaultCase{10732, 4, 1}, DefaultCase{10740, 4, 1},
                    DefaultCase{10744, 4, 0}, DefaultCase{10748, 4, 0}, DefaultCase{26964, 4, 1},
                    DefaultCase{26968, 4, 1}));

TEST(SystemData, StringsAndLargeAreasAtTheirOffsets) {
  CMemoryScriptFiles files = NameCsv();
  SystemData data;
  SetDefaults(data, false, &files);
  // First and last elements are set so that both ends of each array are pinned. The last picture
  // word is at 10772 + 4 * 2047 = 18960, directly before the system variables at 18964.
  data.seenPictures[2047] = 1;
  data.systemVariables[0] = -5;
  data.systemVariables[1999] = 9;
  data.saveSortDirection = 4;
  data.reserved10768 = 6;
  std::vector<uint8_t> bytes(SystemData::kSize);
  data.Serialize(bytes.data());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[37])), "ＭＳ ゴシック");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[276])), "太郎");
  // Each speaker name has a slot of 260 bytes, so the second starts at 536 and the third at 796.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[276 + 260])), "花子");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[276 + 520])), "末尾");
  EXPECT_EQ(I32At(bytes, 10764), 4);
  EXPECT_EQ(I32At(bytes, 10768), 6);
  EXPECT_EQ(I32At(bytes, 10772 + 4 * 2047), 1);
  EXPECT_EQ(I32At(bytes, 18964), -5);
  EXPECT_EQ(I32At(bytes, 18964 + 4 * 1999), 9);
  EXPECT_EQ(data.FindSpeaker("花子"), 1);
  EXPECT_EQ(data.FindSpeaker("誰"), -1);
  EXPECT_EQ(data.FindSpeaker(""), -1);  // not the first unused entry
}

TEST(SystemData, ResetWithHistoryKeepsSeenPicturesAndSortWords) {
  CMemoryScriptFiles files = NameCsv();
  SystemData data;
  SetDefaults(data, false, &files);
  data.MarkSeen(5);
  data.MarkSeen(4000);  // outside the table: ignored
  data.saveSortDirection = 1;
  data.reserved10768 = 3;
  data.reserved10752[0] = 9;
  data.textSpeed = 7;
  // With true, the seen pictures, the sort direction and the reserved words survive, while
  // ordinary settings such as the text speed go back to their defaults.
  SetDefaults(data, true, &files);
  EXPECT_TRUE(data.Seen(5));
  EXPECT_EQ(data.saveSortDirection, 1);
  EXPECT_EQ(data.reserved10768, 3);
  EXPECT_EQ(data.reserved10752[0], 9);
  EXPECT_EQ(data.textSpeed, 1);
  SetDefaults(data, false, &files);
  EXPECT_FALSE(data.Seen(5));
  EXPECT_EQ(data.saveSortDirection, 0);
  EXPECT_EQ(data.reserved10768, 0);
}

TEST(SystemData, SaveAndLoadCarrySystemVariablesOnly) {
  const std::string dir = TempDir();
  CMemoryScriptFiles files = NameCsv();
  VariableTable table;
  table.LoadFromText("name,initial,min,max\r\nlocal,0,0,100\r\nG_clear,0,0,100\r\ng_seen,0,0,100\r\n");
  CVariableBinding binding(table);
  SystemData data;
  // The result 0 only says that no file was read; the record is filled and usable.
  EXPECT_EQ(LoadSystemData(data, dir, &binding, &files), 0);  // no file yet: defaults
  EXPECT_EQ(data.windowOpacity, 128);
  table.SetValue("local", 11);
  table.SetValue("G_clear", 22);
  table.SetValue("g_seen", 33);
  data.textSpeed = 9;
  // Saving collects the current values of the two system variables from the table. The test never
  // creates the sys folder, so that is left to the save.
  ASSERT_EQ(SaveSystemData(data, dir, &binding), 1);
  std::string file;
  ASSERT_TRUE(ReadWholeFile(dir + "/sys/system.dat", file));
  EXPECT_EQ(file.size(), SystemData::kSize);

  // With all three at 1, the later 22 and 33 can only come from the file, and local staying at 1
  // shows that its 11 was not stored.
  table.SetValue("local", 1);
  table.SetValue("G_clear", 1);
  table.SetValue("g_seen", 1);
  SystemData loaded;
  EXPECT_EQ(LoadSystemData(loaded, dir, &binding, &files), 1);
  EXPECT_EQ(loaded.textSpeed, 9);
  EXPECT_EQ(table.GetValue("local"), 1);
  EXPECT_EQ(table.GetValue("G_clear"), 22);
  EXPECT_EQ(table.GetValue("g_seen"), 33);
}

TEST(SystemData, ShortFileGivesDefaultsThenTheBytesPresent) {
  const std::string dir = TempDir();
  ASSERT_TRUE(MakeDirectory(dir + "/sys"));
  // 72 bytes: display mode 1, the reserved words, and a face name with no terminator.
  std::vector<uint8_t> bytes(72, 'F');
  bytes[0] = 1;
  bytes[1] = bytes[2] = bytes[3] = 0;
  // The file is written directly here and not by SaveSystemData, which is why the sys folder had
  // to be made first.
  ASSERT_TRUE(WriteFileAtomically(dir + "/sys/system.dat", bytes.data(), bytes.size()));
  CMemoryScriptFiles files = NameCsv();
  SystemData data;
  // A short file still counts as loaded. The null binding means that no script variables are
  // filled in.
  EXPECT_EQ(LoadSystemData(data, dir, nullptr, &files), 1);
  EXPECT_EQ(data.displayMode, 1);
  EXPECT_EQ(data.windowOpacity, 128);  // past the end: default
  EXPECT_EQ(data.textSpeed, 1);
  // The face name runs from byte 37 to 71, 35 bytes all holding 'F'. The last one has to give way
  // to the terminator, which leaves 34 characters.
  EXPECT_EQ(std::strlen(data.fontFace), 34u);  // always terminated
  EXPECT_STREQ(data.speakerNames[0], "太郎");
}

struct ToggleCase {
  int command;
  // A pointer to member lets one test body reach a different field for each command.
  int32_t SystemData::*field;
  int32_t initial;
};

class MenuToggleTest : public testing::TestWithParam<ToggleCase> {};

TEST_P(MenuToggleTest, FlipsItsFlag) {
  SystemData data;
  const ToggleCase& c = GetParam();
  data.*c.field = c.initial;
  // The call returns the new state of the flag, and the field and MenuFlag must both agree with
  // it.
  EXPECT_EQ(ToggleMenuFlag(data, c.command), c.initial ? 0 : 1);
  EXPECT_EQ(data.*c.field, c.initial ? 0 : 1);
  EXPECT_EQ(MenuFlag(data, c.command), c.initial ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, MenuToggleTest,
    testing::Values(ToggleCase{40108, &SystemData::bgmMute, 0}, ToggleCase{40038, &SystemData::seMute, 1},
                    ToggleCase{40043, &SystemData::voiceMute, 0}, ToggleCase{40040, &SystemData::effectsCut, 0},
                    ToggleCase{40112, &SystemData::autoMode, 0}, ToggleCase{40113, &SystemData::skipUnread, 0},
                    ToggleCase{40042, &SystemData::cursorFollow, 1},
                    ToggleCase{40082, &SystemData::lowerMusicDuringVoice, 1},
                    ToggleCase{1053, &SystemData::voiceReplayLoops, 0},
                    ToggleCase{40084, &SystemData::namePlateFlag, 1}, ToggleCase{40085, &SystemData::secondFlag, 1},
                    ToggleCase{40104, &SystemData::windowShown, 1}));

TEST(MenuToggle, AllMuteSetsTheClassMutesAndUnknownCommandsAreRefused) {
  SystemData data;
  // Starting with one class already muted shows that command 40107 sets all three alike and does
  // not flip them one by one.
  data.bgmMute = 1;
  EXPECT_EQ(ToggleMenuFlag(data, 40107), 1);
  EXPECT_EQ(data.seMute + data.bgmMute + data.voiceMute, 3);
  EXPECT_EQ(ToggleMenuFlag(data, 40107), 0);
  EXPECT_EQ(data.seMute + data.bgmMute + data.voiceMute, 0);
  // -1 cannot be confused with the 0 or 1 that a known command returns.
  EXPECT_EQ(ToggleMenuFlag(data, 12345), -1);
}

TEST(MenuToggle, AllMuteFollowsTheClassMutes) {
  for (int command : {40108, 40038, 40043}) {
    SystemData data;
    ASSERT_EQ(ToggleMenuFlag(data, 40107), 1);
    // Releasing any one class must clear the common mute flag, and muting it again restores the
    // flag because the other two never changed.
    EXPECT_EQ(ToggleMenuFlag(data, command), 0);
    EXPECT_EQ(MenuFlag(data, 40107), 0) << command;
    EXPECT_EQ(ToggleMenuFlag(data, command), 1);
    EXPECT_EQ(MenuFlag(data, 40107), 1) << command;
  }
  // The same rule from the other side: with two classes muted one by one the common flag stays 0,
  // and the third turns it on without command 40107.
  SystemData data;
  ToggleMenuFlag(data, 40108);
  ToggleMenuFlag(data, 40038);
  EXPECT_EQ(MenuFlag(data, 40107), 0);
  ToggleMenuFlag(data, 40043);
  EXPECT_EQ(MenuFlag(data, 40107), 1);
}

}  // namespace
