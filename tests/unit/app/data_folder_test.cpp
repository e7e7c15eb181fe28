/*
 * Checks where the game keeps its files: in the game folder if that can be written, else in a
 * player's folder under XDG_DATA_HOME, named by an id made from the game folder. Each test gets a
 * fresh temporary root with XDG_DATA_HOME pointing into it, so the choice can be judged by what
 * appears below root.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "app/data_folder.h"
#include "platform/paths.h"

namespace {

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/krv-datafolder-XXXXXX";
    root = mkdtemp(tmpl);
    // The data folder is named but not created, so its absence later proves that nothing was
    // moved.
    setenv("XDG_DATA_HOME", JoinPath(root, "data").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    std::string command = "rm -rf '" + root + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
  std::string Folder(const std::string& relative) {
    std::string path = JoinPath(root, relative);
    EXPECT_TRUE(MakeDirectories(path));
    return path;
  }
  static void Write(const std::string& path, const std::string& text) {
    // ASSERT_TRUE returns from this helper alone: a failed write is reported, but the calling test
    // goes on.
    ASSERT_TRUE(WriteFileAtomically(path, text.data(), text.size()));
  }
  std::string root;
};

TEST_F(DataFolderTest, GameIdsAreOnePathComponentAndDifferPerFolder) {
  // Both folders end in the same name, so an id built from the last component alone would clash.
  // The space in it must not reach the id.
  const std::string a = Folder("one/ミラ ソル"), b = Folder("two/ミラ ソル");
  const std::string idA = GameIdForFolder(a);
  EXPECT_EQ(idA.find('/'), std::string::npos);
  EXPECT_EQ(idA.find(' '), std::string::npos);
  EXPECT_NE(idA, GameIdForFolder(b));
  // The same folder however it is named: a trailing slash, a path through a link.
  EXPECT_EQ(idA, GameIdForFolder(a + "/"));
  ASSERT_EQ(symlink(a.c_str(), JoinPath(root, "link").c_str()), 0);
  EXPECT_EQ(idA, GameIdForFolder(JoinPath(root, "link")));
  // rfind from position 0 can match at the start alone, so this asks whether the id begins with
  // game-. The root folder has no last component to take a name from.
  EXPECT_EQ(GameIdForFolder("/").rfind("game-", 0), 0u);
}

TEST_F(DataFolderTest, AWritableGameFolderKeepsItsOwnFiles) {
  const std::string game = Folder("game");
  EXPECT_EQ(ChooseDataDirectory(game), game + "/");
  EXPECT_FALSE(DirectoryExists(JoinPath(root, "data")));
}

TEST_F(DataFolderTest, AnUnusableGameFolderMovesToThePlayersFolderOnceWithItsFiles) {
  const std::string game = Folder("game");
  // A "save" that is no folder makes the game folder unusable even for root.
  Write(JoinPath(game, "save"), "not a folder");
  Folder("game/sys");
  Write(JoinPath(game, "sys/system.dat"), "settings");
  // Named like a write that was never finished; the copy must leave it behind.
  Write(JoinPath(game, "sys/kidoku.dat.tmpAbCdEf"), "half written");
  ASSERT_FALSE(GameFolderWritable(game));

  const std::string own = ChooseDataDirectory(game);
  EXPECT_EQ(own, JoinPath(JoinPath(JoinPath(root, "data"), "mirasol"), GameIdForFolder(game)) + "/");
  std::string text;
  EXPECT_TRUE(ReadWholeFile(JoinPath(own, "sys/system.dat"), text));
  EXPECT_EQ(text, "settings");
  EXPECT_FALSE(FileExists(JoinPath(own, "sys/kidoku.dat.tmpAbCdEf")));

  // Afterwards the player's copy is the one that counts: it is not copied over again.
  Write(JoinPath(own, "sys/system.dat"), "changed");
  EXPECT_EQ(ChooseDataDirectory(game), own);
  EXPECT_TRUE(ReadWholeFile(JoinPath(own, "sys/system.dat"), text));
  EXPECT_EQ(text, "changed");
}

}  // namespace
