#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "base/log.h"
#include "display_fixture.h"
#include "graphics/pixel_format.h"

namespace display_test {
namespace {

// A 24-bit bottom-up BMP of w × h whose pixel (x, y) is (r, g, b) = (x * 16, y * 16, 99).
std::vector<uint8_t> MakeBmp(int w, int h) {
  return fixture::MakeBmp24(w, h, [](int x, int y, uint8_t* p) {
    p[0] = 99;
    p[1] = uint8_t(y * 16);
    p[2] = uint8_t(x * 16);
  });
}

class SurfaceLossTest : public DisplayTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/display_loss_XXXXXX";
    dir_ = mkdtemp(pattern);
    picturePath = dir_ + "/pic.bmp";
    std::vector<uint8_t> bmp = MakeBmp(6, 4);
    std::FILE* f = std::fopen(picturePath.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);
  }
  void TearDown() override {
    std::system(("rm -rf '" + dir_ + "'").c_str());
    DisplayTest::TearDown();
  }
  static std::vector<uint8_t> Pixels(CDirectDrawSurface& s) {
    std::vector<uint8_t> out;
    for (int y = 0; y < s.Height(); ++y)
      out.insert(out.end(), s.Row(y), s.Row(y) + s.Width() * BytesPerPixel(s.FormatCode()));
    return out;
  }

  std::string picturePath;

 private:
  std::string dir_;
};

// Every way a surface comes back: a picture is read again, a blank one is blank at the same
// size, the primary is the primary again; all stay registered and nothing stays lost.
TEST_F(SurfaceLossTest, RestoreLostAndReloadRecreateEverySurface) {
  for (bool reload : {false, true}) {
    SCOPED_TRACE(reload ? "Reload" : "RestoreLost");
    CDraw& d = Start(565);
    CDirectDrawSurface blank, picture, untouched;
    ASSERT_EQ(blank.Create(40, 30, CDirectDrawSurface::kCapsSystemMemory), 0);
    ASSERT_EQ(picture.Load(picturePath.c_str(), nullptr), 0);
    ASSERT_EQ(untouched.Create(8, 8), 0);
    const std::vector<uint8_t> loaded = Pixels(picture);
    blank.FillRect(0, 0, 40, 30, 255, 255, 255);
    untouched.FillRect(0, 0, 8, 8, 255, 0, 0);
    const std::vector<uint8_t> untouchedBefore = Pixels(untouched);
    picture.FillRect(0, 0, 6, 4, 0, 0, 0);  // drawn over: a reload brings the file back
    EXPECT_EQ(Manager().RegistryCount(), 5u);  // primary, back buffer and the three

    Manager().SignalSurfaceLoss();
    untouched.lost = 0;  // this one survived
    if (reload)
      Manager().Reload();
    else
      Manager().RestoreLost();

    for (CDirectDrawSurface* s : {&blank, &picture, d.BackBuffer(), d.Primary()}) {
      EXPECT_FALSE(CDirectDrawManager::IsLost(s));
      EXPECT_TRUE(Manager().IsRegistered(s));
    }
    EXPECT_EQ(blank.Width(), 40);
    EXPECT_EQ(blank.Height(), 30);
    EXPECT_EQ(blank.FormatCode(), 565);
    EXPECT_EQ(Pixels(blank), std::vector<uint8_t>(40 * 30 * 2, 0));
    EXPECT_EQ(Pixels(picture), loaded);
    EXPECT_EQ(picture.sourceName, picturePath);
    EXPECT_EQ(d.BackBuffer()->isBackBuffer, 1);
    EXPECT_EQ(d.BackBuffer()->Width(), 800);
    EXPECT_EQ(d.Primary()->isPrimary, 1);
    EXPECT_EQ(d.Primary()->formatCode, 565);
    // Only Reload re-creates a surface that was not lost.
    EXPECT_EQ(Pixels(untouched) == untouchedBefore, !reload);
    EXPECT_EQ(Manager().RegistryCount(), 5u);
  }
}

TEST_F(SurfaceLossTest, APictureThatCannotBeReadAgainComesBackBlank) {
  Start(8888);
  CDirectDrawSurface picture;
  ASSERT_EQ(picture.Load(picturePath.c_str(), nullptr), 0);
  ASSERT_EQ(std::remove(picturePath.c_str()), 0);
  Manager().Reload();
  EXPECT_TRUE(picture.HasPixels());
  EXPECT_EQ(picture.Width(), 6);
  EXPECT_EQ(picture.Height(), 4);
  EXPECT_EQ(Pixels(picture), std::vector<uint8_t>(6 * 4 * 4, 0));
  EXPECT_TRUE(Manager().IsRegistered(&picture));
}

TEST_F(SurfaceLossTest, ReleasedSurfacesLeaveTheRegistry) {
  Start(8888);
  const size_t base = Manager().RegistryCount();
  {
    CDirectDrawSurface s;
    s.Create(4, 4);
    EXPECT_EQ(Manager().RegistryCount(), base + 1);
    s.Release();
    EXPECT_EQ(Manager().RegistryCount(), base);
    s.Create(4, 4);
  }
  EXPECT_EQ(Manager().RegistryCount(), base);
}

TEST_F(SurfaceLossTest, NothingIsRecreatedInDibMode) {
  CDraw& d = Start(8888, 1);
  d.BackBuffer()->FillRect(0, 0, 800, 600, 10, 20, 30);
  const std::vector<uint8_t> before = Pixels(*d.BackBuffer());
  Manager().SignalSurfaceLoss();
  Manager().Reload();
  Manager().RestoreLost();
  EXPECT_EQ(Pixels(*d.BackBuffer()), before);
}

// A present that finds the back buffer lost restores the primary and the back buffer, shows
// nothing that frame and goes on with the next.
TEST_F(SurfaceLossTest, APresentFindingTheBackBufferLostRestoresIt) {
  CDraw& d = Start(8888);
  CDirectDrawSurface picture;
  ASSERT_EQ(picture.Load(picturePath.c_str(), nullptr), 0);
  d.BackBuffer()->FillRect(0, 0, 10, 10, 1, 1, 1);
  Manager().SignalSurfaceLoss();
  d.Present();
  EXPECT_TRUE(host.presents.empty());
  EXPECT_STREQ(g_log.GetLast(), "Flip 887601c2");
  EXPECT_FALSE(CDirectDrawManager::IsLost(d.BackBuffer()));
  EXPECT_FALSE(CDirectDrawManager::IsLost(d.Primary()));
  EXPECT_TRUE(CDirectDrawManager::IsLost(&picture));  // left to the next RestoreLost

  d.BackBuffer()->FillRect(0, 0, 10, 10, 1, 1, 1);
  d.Present();
  EXPECT_EQ(host.presents.size(), 1u);
}

// A display change re-creates every surface; the back buffer keeps the picture it showed.
TEST_F(SurfaceLossTest, ThePictureSurvivesADisplayChange) {
  struct Case {
    UINT message;
    const char* log;
  } cases[] = {
      {WM_DISPLAYCHANGE, "CDraw::WndProcにWM_DISPLAYCHANGEが来たよ"},
      {WM_SYSCOLORCHANGE, "CDraw::WndProcにWM_SYSCOLORCHANGEが来たよ"},
      {WM_PALETTECHANGED, "CDraw::WndProcにWM_PALETTECHANGEDが来たよ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    CDraw& d = Start(555);
    CDirectDrawSurface work;
    work.Create(16, 16);
    work.FillRect(0, 0, 16, 16, 255, 255, 255);
    d.BackBuffer()->FillRect(100, 100, 50, 50, 255, 128, 0);
    d.BackBuffer()->ClearDirty();
    const std::vector<uint8_t> before = Pixels(*d.BackBuffer());
    EXPECT_EQ(Send(c.message), 0);
    EXPECT_EQ(Pixels(*d.BackBuffer()), before);
    EXPECT_EQ(Pixels(work), std::vector<uint8_t>(16 * 16 * 2, 0));  // a blank surface is blank
    EXPECT_TRUE(d.BackBuffer()->IsDirty());
    d.Present();
    ASSERT_FALSE(host.presents.empty());
    EXPECT_EQ(host.presents.back().dirty.right, 800);
  }
}

TEST_F(SurfaceLossTest, DisplayChangesDuringASwitchAreIgnored) {
  CDraw& d = Start(8888);
  CDirectDrawSurface work;
  work.Create(4, 4);
  work.FillRect(0, 0, 4, 4, 255, 255, 255);
  d.switching = 1;
  Send(WM_DISPLAYCHANGE);
  d.switching = 0;
  EXPECT_EQ(work.Row(3)[12], 0xFF);  // not re-created
  EXPECT_EQ(work.Row(3)[14], 0xFF);
}

}  // namespace
}  // namespace display_test
