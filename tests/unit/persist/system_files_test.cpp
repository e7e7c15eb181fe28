/*
 * Checks when changes to the system data and the read flags reach the disk, using a fixture that
 * loads both from a temporary folder. Times are passed in as plain numbers, so a test crosses a
 * whole interval without waiting. Writes are seen from outside: by whether a file exists, by its
 * inode, and by loading it again into new objects.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "persist/read_flags.h"
#include "persist/system_data.h"
#include "persist/system_files.h"
#include "platform/paths.h"
#include "resources/script_files.h"

namespace {

std::string TempDir() {
  // mkdtemp fills in the X's in place, so this has to be a writable array and not a pointer to a
  // literal.
  char pattern[] = "/tmp/krv_sysfiles_XXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir ? dir : "/tmp";
}

// The file's identity: every write renames a new file into place.
ino_t FileId(const std::string& path) {
  struct stat st{};
  // A missing file gives 0, so a file that appears between two calls also counts as changed.
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class SystemFilesTest : public testing::Test {
 protected:
  SystemFilesTest() : dir(TempDir()) {
    scripts.Add("a.txt", "one<KW>\r\ntwo<KW>\r\n#\r\n");
    scripts.Add("name.csv", "r,g,b,name\r\n");
    LoadSystemData(data, dir, nullptr, &scripts);
    flags.LoadReadFlags(dir, scripts);  // builds and writes kidoku.dat
    files.Attach(&data, &flags, nullptr, dir);
    // Takes the state loaded above as the saved one at time 1000; the first interval therefore
    // ends at 1000 + kIntervalMs.
    files.Remember(1000);
  }
  std::string SystemPath() const { return dir + "/sys/system.dat"; }
  std::string FlagsPath() const { return dir + "/sys/kidoku.dat"; }

  std::string dir;
  CMemoryScriptFiles scripts;
  SystemData data;
  CReadFlags flags;
  // Declared after data and flags, whose addresses it holds, so that it is destroyed before them.
  CSystemFiles files;
};

TEST_F(SystemFilesTest, NothingIsWrittenWhileNothingChanged) {
  const ino_t flagsBefore = FileId(FlagsPath());
  EXPECT_TRUE(files.WriteIfChanged(2000));
  EXPECT_TRUE(files.Tick(1000 + 2 * CSystemFiles::kIntervalMs));
  // Loading from an empty folder creates no system.dat, so its absence proves that nothing was
  // written. kidoku.dat exists since the fixture and needs the inode comparison.
  EXPECT_FALSE(FileExists(SystemPath()));
  EXPECT_EQ(FileId(FlagsPath()), flagsBefore);
}

TEST_F(SystemFilesTest, AChangeReachesTheDiskAtTheNextMinuteAndOnlyThen) {
  data.effectsCut = 1;
  flags.SetReadFlag(flags.FindScript("a.txt"), 1, 1);
  const ino_t flagsBefore = FileId(FlagsPath());
  EXPECT_TRUE(files.Tick(1000 + CSystemFiles::kIntervalMs - 1));
  EXPECT_FALSE(FileExists(SystemPath()));
  EXPECT_EQ(FileId(FlagsPath()), flagsBefore);

  EXPECT_TRUE(files.Tick(1000 + CSystemFiles::kIntervalMs));
  SystemData reread;
  ASSERT_EQ(LoadSystemData(reread, dir, nullptr, &scripts), 1);
  EXPECT_EQ(reread.effectsCut, 1);
  CReadFlags rereadFlags;
  ASSERT_EQ(rereadFlags.LoadReadFlags(dir, scripts), 1);
  EXPECT_EQ(rereadFlags.GetReadFlag(rereadFlags.FindScript("a.txt"), 1), 1);

  // Written once: the next minute without a change leaves the files alone.
  const ino_t systemAfter = FileId(SystemPath());
  EXPECT_TRUE(files.Tick(1000 + 2 * CSystemFiles::kIntervalMs));
  EXPECT_EQ(FileId(SystemPath()), systemAfter);
}

TEST_F(SystemFilesTest, AnExplicitWriteTakesEffectAtOnceAndRestartsTheMinute) {
  data.autoMode = 1;
  EXPECT_TRUE(files.WriteIfChanged(5000));
  ASSERT_TRUE(FileExists(SystemPath()));
  const ino_t first = FileId(SystemPath());
  data.autoMode = 0;
  // Counted from 1000 this tick would be due, but the write at 5000 moved the next one to 5000 +
  // kIntervalMs.
  EXPECT_TRUE(files.Tick(1000 + CSystemFiles::kIntervalMs));  // less than a minute after 5000
  EXPECT_EQ(FileId(SystemPath()), first);
  EXPECT_TRUE(files.Tick(5000 + CSystemFiles::kIntervalMs));
  EXPECT_NE(FileId(SystemPath()), first);
}

TEST_F(SystemFilesTest, AFolderThatCannotBeWrittenIsReportedAndRetried) {
  // sys/ replaced by a plain file: nothing can be written, whoever runs the test.
  ASSERT_EQ(std::system(("rm -rf '" + dir + "/sys' && touch '" + dir + "/sys'").c_str()), 0);
  data.effectsCut = 1;
  EXPECT_FALSE(files.WriteIfChanged(2000));
  // A failed write must leave the change pending; if it counted as saved, this call would find
  // nothing to do and return true.
  EXPECT_FALSE(files.WriteIfChanged(3000));  // still changed, still failing
  ASSERT_EQ(std::system(("rm -f '" + dir + "/sys'").c_str()), 0);
  // The plain file is gone but no folder took its place, so the write has to create sys/ itself.
  EXPECT_TRUE(files.WriteIfChanged(4000));
  EXPECT_TRUE(FileExists(SystemPath()));
}

}  // namespace
