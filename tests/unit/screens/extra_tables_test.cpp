// The extras' tables: entries by number, the picture settings with their defaults, the limits
// of names and counts, and a table that cannot be had.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/key_value_file.h"
#include "screens/extra_tables.h"

namespace {

CKeyValueFile Table(const std::string& text) {
  CKeyValueFile t;
  t.Parse(text.data(), text.size());
  return t;
}

}  // namespace

TEST(ExtraTablesTest, GalleryEntriesAndPictureSettings) {
  // Builds "cg1=p0,p1,...,p11". Twelve names must be cut to kMaxPictures, so the check holds only
  // while that limit is not above 12.
  std::string twelve = "cg1=";
  for (int i = 0; i < 12; ++i) twelve += (i ? ",p" : "p") + std::to_string(i);
  std::vector<ExtraCgEntry> cg;
  // The count alone sets the number of entries, so the absent cg2 still gets one. A picture's name
  // is itself the key of its settings, in the order mode, x, y, x2, y2, time.
  ReadExtraCg(Table("count=4\r\ncg0=plain,panned,odd\r\npanned=1,10,20,830,40,2500\r\nodd=1,2,3\r\n" + twelve +
                    "\r\ncg3=x\r\n"),
              cg);
  ASSERT_EQ(cg.size(), 4u);
  ASSERT_EQ(cg[0].pictures.size(), 3u);
  const ExtraPicture& plain = cg[0].pictures[0];
  EXPECT_STREQ(plain.name, "plain");
  EXPECT_EQ(plain.mode, 0);
  EXPECT_EQ(plain.x, 0);
  // With no settings key the time defaults to 1000, unlike the malformed key below, which leaves
  // it 0.
  EXPECT_EQ(plain.time, 1000);
  const ExtraPicture& panned = cg[0].pictures[1];
  EXPECT_EQ(panned.mode, 1);
  EXPECT_EQ(panned.x, 10);
  EXPECT_EQ(panned.y, 20);
  EXPECT_EQ(panned.x2, 830);
  EXPECT_EQ(panned.y2, 40);
  EXPECT_EQ(panned.time, 2500);
  // A key without exactly six numbers sets everything to 0.
  const ExtraPicture& odd = cg[0].pictures[2];
  EXPECT_EQ(odd.mode + odd.x + odd.y + odd.time, 0);
  EXPECT_EQ(cg[1].pictures.size(), size_t(ExtraCgEntry::kMaxPictures));
  EXPECT_TRUE(cg[2].pictures.empty());  // no key: an entry that is never unlocked
  EXPECT_STREQ(cg[3].pictures[0].name, "x");
}

TEST(ExtraTablesTest, TracksScenesAndLimits) {
  std::vector<ExtraTrack> tracks;
  const std::string longName(40, 'a');
  ReadExtraTracks(Table("count=2\r\nbgm0=bgm001,朝\r\nbgm1=" + longName + "\r\n"), tracks);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_STREQ(tracks[0].name, "bgm001");
  // 40 characters are cut to 31, leaving room for the terminating zero.
  EXPECT_EQ(std::strlen(tracks[1].name), 31u);

  std::vector<ExtraScene> scenes;
  ReadExtraScenes(Table("count=2\r\nmem0=scene01,G_mem_kaisou\r\nmem1=scene02,G_a_variable_name_too_long\r\n"),
                  scenes);
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_STREQ(scenes[0].script, "scene01");
  EXPECT_STREQ(scenes[0].variable, "G_mem_kaisou");
  // Variable names are cut shorter than track names: 15 characters, here "G_a_variable_na".
  EXPECT_EQ(std::strlen(scenes[1].variable), 15u);

  struct Case {
    const char* count;
    size_t entries;
  } cases[] = {{"count=-3", 0}, {"count=x", 0}, {"count=999999", size_t(kMaxExtraEntries)}, {"", 0}};
  // The same vector is used throughout and still holds two scenes at first, so a count of 0 also
  // proves that old entries are removed. Negative, non-numeric and absent counts give 0; one too
  // large is held at kMaxExtraEntries.
  for (const Case& c : cases) {
    ReadExtraScenes(Table(c.count), scenes);
    EXPECT_EQ(scenes.size(), c.entries) << c.count;
  }
}

TEST(ExtraTablesTest, LooseFilesInOrderAndAMissingOne) {
  // The process id keeps test processes running side by side out of each other's folder.
  const std::string dir = ::testing::TempDir() + "extra_tables_" + std::to_string(::getpid());
  ASSERT_EQ(std::system(("mkdir -p " + dir + "/csv").c_str()), 0);
  auto write = [&](const char* name, const char* text) {
    std::FILE* f = std::fopen((dir + "/csv/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  };
  write("extra_cg.csv", "count=1\r\ncg0=a\r\n");
  write("extra_bgm.csv", "count=1\r\nbgm0=b\r\n");
  ExtraTables tables;
  std::string failed;
  // Two of the three tables exist, so the load must fail and name the one that is absent.
  EXPECT_EQ(LoadExtraTables(tables, nullptr, dir, &failed), 0);
  EXPECT_EQ(failed, "extra_mem.csv");
  write("extra_mem.csv", "count=1\r\nmem0=s,G_v\r\n");
  // Loads into the object left by the failed attempt; the single entry in cg shows that nothing
  // was added twice.
  ASSERT_EQ(LoadExtraTables(tables, nullptr, dir), 1);
  EXPECT_EQ(tables.cg.size(), 1u);
  EXPECT_STREQ(tables.tracks[0].name, "b");
  EXPECT_STREQ(tables.scenes[0].variable, "G_v");
  std::system(("rm -rf " + dir).c_str());
}
