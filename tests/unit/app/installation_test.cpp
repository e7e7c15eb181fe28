/*
 * Checks how the game finds its folder and archives, from the working directory or from a registry
 * file, and how it holds back a second start. The registry file and the locks live in a temporary
 * folder. Message boxes are answered by a host that counts them and keeps the last text, so a
 * refusal can be told by its message or by its silence.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "app/installation.h"
#include "platform/headless/headless_host.h"
#include "platform/paths.h"

namespace {

// Answers every box with a fixed button and remembers the last text.
struct AnsweringHost : HeadlessHost {
  int MessageBox(const char* text, const char*, unsigned) override {
    last = text;
    ++boxes;
    return answer;
  }
  int answer = IDCANCEL;
  int boxes = 0;
  std::string last;
};

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/krv-install-XXXXXX";
    dir = mkdtemp(tmpl);
    // Locks and registry file both go to dir, so the tests neither see a real installation nor
    // collide with a running game.
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    CNamedLock::SetDirectory(dir);
    SetHost(&host);
  }
  void TearDown() override {
    SetHost(nullptr);
    // The lock directory is static and outlives the test, so it is reset before dir is deleted.
    CNamedLock::SetDirectory("");
    std::string cmd = "rm -rf '" + dir + "'";
    (void)system(cmd.c_str());
  }
  std::string dir;
  AnsweringHost host;
};

}  // namespace

TEST_F(InstallationTest, WorkingDirectoryModeAppendsOneSlashAndNamesTheArchives) {
  CInstallation inst;
  ASSERT_TRUE(inst.LookUpInstallation(false));
  const InstallationData& d = inst.Data();
  EXPECT_EQ(d.installPath, WithTrailingSlash(CurrentDirectory()));
  // The comparison above would still pass if WithTrailingSlash itself doubled the slash, hence
  // this look at the last two characters.
  EXPECT_NE(d.installPath.substr(d.installPath.size() - 2), "//");
  EXPECT_EQ(d.scriptArcPath, d.installPath + "Script.arc");
  EXPECT_EQ(d.voiceArcPath, d.installPath + "Voice.arc");
  EXPECT_EQ(d.installType, 0);
}

TEST_F(InstallationTest, RegistryModeReadsEveryValueOrRefusesWithItsMessage) {
  CInstallation missing;
  EXPECT_FALSE(missing.LookUpInstallation(true));
  EXPECT_EQ(host.last, "ミラソル（体験版）がインストールされていません。");

  MakeDirectory(JoinPath(dir, "KITEWORKS"));
  // Two of the values alone: the lookup must refuse them and not go on with the others missing.
  std::string partial = "INSTALL_PATH=/games/mira\r\nPICT_ARC=/games/mira/Pict.arc\r\n";
  ASSERT_TRUE(WriteFileAtomically(CInstallation::RegistryFilePath(), partial.data(), partial.size()));
  EXPECT_FALSE(CInstallation().LookUpInstallation(true));

  std::string full = partial +
                     "SCRIPT_ARC=/s.arc\r\nBGM_ARC=/b.arc\r\nVOICE_ARC=/v.arc\r\nSE_ARC=/e.arc\r\n"
                     "INSTALL_TYPE=1\r\nMEDIA_TYPE=CD\r\n";
  ASSERT_TRUE(WriteFileAtomically(CInstallation::RegistryFilePath(), full.data(), full.size()));
  CInstallation inst;
  ASSERT_TRUE(inst.LookUpInstallation(true));
  // INSTALL_PATH stands in the file without a slash at its end and gets one here, while the
  // archive paths are taken as written.
  EXPECT_EQ(inst.Data().installPath, "/games/mira/");
  EXPECT_EQ(inst.Data().voiceArcPath, "/v.arc");
  EXPECT_EQ(inst.Data().installType, 1);
  EXPECT_EQ(inst.Data().mediaType, "CD");
}

TEST_F(InstallationTest, SecondInstanceAndLauncherLock) {
  CInstallation first, second;
  EXPECT_TRUE(first.CheckSingleInstance());
  // last keeps its old text when no box comes, so the number of boxes is what proves the silence.
  int boxesBefore = host.boxes;
  EXPECT_FALSE(second.CheckSingleInstance());
  EXPECT_EQ(host.boxes, boxesBefore);  // silent
  first.ReleaseInstance();
  EXPECT_TRUE(second.CheckSingleInstance());
  second.ReleaseInstance();

  CNamedLock launcher;
  // Holding this lock by hand plays the part of a running launcher. Both earlier instances are
  // released, so the refusal can come from this lock alone.
  ASSERT_TRUE(launcher.Acquire(kMenuLockName));
  CInstallation third;
  EXPECT_FALSE(third.CheckSingleInstance());
  EXPECT_EQ(host.last, "起動メニューが起動されています、起動メニューを終了して再度起動して下さい。");
  launcher.Release();
  // The refusal is not remembered: the same object succeeds once the launcher's lock is free.
  EXPECT_TRUE(third.CheckSingleInstance());
}

TEST_F(InstallationTest, DiscCheckCancelGivesUp) {
  // No optical medium here carries the game's program, so the question comes and Cancel ends it.
  CInstallation inst;
  host.answer = IDCANCEL;
  EXPECT_EQ(inst.CheckDisc(), 0);
  EXPECT_EQ(host.last, "音声を再生する場合は、disc1を挿入しOKボタンを押して下さい。");
}
