#include <gtest/gtest.h>

#include "graphics/pixel_convert.h"
#include "graphics/pixel_format.h"
#include "movie_fixture.h"

namespace movie_test {
namespace {

constexpr uint32_t kGrey = 0xFF404040u;

uint32_t BackPixel(CDraw& draw, int x, int y) {
  CDirectDrawSurface* back = draw.BackBuffer();
  uint8_t bgr[3];
  RowTo24(back->FormatCode(), bgr, back->Row(y) + x * BytesPerPixel(back->FormatCode()), 1);
  return 0xFF000000u | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
}

TEST_F(MovieTest, DsPlayerShowsEachPictureAtItsTimeUnscaledAndKeepsTheLast) {
  ASSERT_TRUE(MakeColourMovie(MoviePath("colours.mpg")));
  for (int format : {kFormat8888, kFormat888, kFormat565, kFormat555}) {
    SCOPED_TRACE(format);
    Start(format);
    ASSERT_EQ(movies->Play("colours.mpg"), 1);
    EXPECT_EQ(&movies->Current(), static_cast<CMoviePlayer*>(&movies->ds));
    EXPECT_TRUE(waiter.waiting);
    EXPECT_EQ(draw->moviePresenting, 1);
    struct Sample {
      uint32_t atMs;
      int r, g, b;
    } samples[] = {{250, 255, 0, 0}, {750, 0, 255, 0}, {1250, 0, 0, 255}};
    for (const Sample& s : samples) {
      RunFor(s.atMs - Elapsed());
      SCOPED_TRACE(s.atMs);
      EXPECT_TRUE(Near(host.Pixel(10, 10), s.r, s.g, s.b)) << std::hex << host.Pixel(10, 10);
      EXPECT_TRUE(Near(host.Pixel(319, 239), s.r, s.g, s.b));
      EXPECT_TRUE(Near(host.Pixel(320, 240), 64, 64, 64));  // outside the movie: the window as it was
      EXPECT_TRUE(waiter.Poll());                            // the story still waits
    }
    RunFor(600);
    EXPECT_FALSE(waiter.Poll());
    EXPECT_FALSE(movies->Playing());
    EXPECT_EQ(draw->moviePresenting, 0);
    EXPECT_EQ(tasks.Contains(&movies->ds), 0);
    Send(WM_MOUSEMOVE);  // a dispatch lets go of the receivers that left
    EXPECT_FALSE(window.Receivers().Contains(&movies->ds));
    // The last frame is in the back buffer now and stays on the screen.
    EXPECT_TRUE(Near(BackPixel(*draw, 10, 10), 0, 0, 255));
    EXPECT_TRUE(Near(BackPixel(*draw, 400, 300), 64, 64, 64));
    RunFor(100);
    EXPECT_TRUE(Near(host.Pixel(10, 10), 0, 0, 255));
    EXPECT_TRUE(host.boxes.empty());
  }
}

TEST_F(MovieTest, TheToneIsInTheMixInStepWithThePictures) {
  ASSERT_TRUE(MakeColourMovie(MoviePath("colours.mpg")));
  Start(kFormat8888);
  pump->ClearCaptured();
  ASSERT_EQ(movies->Play("colours.mpg"), 1);
  RunFor(2200);
  const std::vector<int16_t>& mix = Mix();
  size_t onset = 0;
  while (onset < mix.size() / 2 && std::abs(mix[2 * onset]) < 1000) ++onset;
  // The sound starts with the first picture (within the coder's delay) and lasts its 1.5 s.
  EXPECT_LT(onset, 44100u * 60 / 1000);
  const ToneFacts playing = MeasureTone(mix, onset + 4410, 44100);
  EXPECT_NEAR(playing.rms, 8000 / std::sqrt(2.0), 400);
  EXPECT_NEAR(playing.hz, 441, 6);
  EXPECT_LT(MeasureTone(mix, onset + 44100 * 17 / 10, 4410).rms, 50);
}

TEST_F(MovieTest, AFrameThatComesLateShowsThePictureDueNowAndTheMovieKeepsItsEnd) {
  ASSERT_TRUE(MakeColourMovie(MoviePath("colours.mpg")));
  Start(kFormat8888);
  ASSERT_EQ(movies->Play("colours.mpg"), 1);
  RunFor(100);
  // The frame loop stalls (a modal box on the real clock): 1.1 s pass in one frame.
  AdvanceVirtualClock(1100);
  pump->AdvanceTo(TimeGetTime());
  tasks.Run(0);
  EXPECT_TRUE(Near(host.Pixel(10, 10), 0, 0, 255));
  EXPECT_TRUE(waiter.Poll());
  RunFor(450);
  EXPECT_FALSE(waiter.Poll());
}

TEST_F(MovieTest, MciPlayerFillsThePictureAndAClickEndsIt) {
  ASSERT_TRUE(MakeColourMovie(MoviePath("colours.mpg")));
  Start(0);
  ASSERT_EQ(movies->Play("colours.mpg"), 1);
  EXPECT_EQ(&movies->Current(), static_cast<CMoviePlayer*>(&movies->mci));
  RunFor(250);
  EXPECT_TRUE(Near(host.Pixel(0, 0), 255, 0, 0));
  EXPECT_TRUE(Near(host.Pixel(799, 599), 255, 0, 0));
  EXPECT_TRUE(waiter.Poll());
  Send(WM_LBUTTONUP);
  RunFor(40);
  EXPECT_FALSE(waiter.Poll());
  EXPECT_FALSE(movies->Playing());
  // The window shows the back buffer again, which the movie never touched.
  EXPECT_EQ(host.Pixel(400, 300), kGrey);
  EXPECT_EQ(BackPixel(*draw, 10, 10), kGrey);
  EXPECT_TRUE(movies->ConsumeSkipped());
  EXPECT_FALSE(movies->ConsumeSkipped());
}

TEST_F(MovieTest, SkipRulesOfBothPlayers) {
  ASSERT_TRUE(MakeColourMovie(MoviePath("colours.mpg")));
  struct Case {
    int format, setting;
    UINT message;
    WPARAM wParam;
    bool ends;
  } cases[] = {
      {kFormat8888, 0, WM_LBUTTONUP, 0, false}, {kFormat8888, 0, WM_KEYUP, VK_RETURN, false},
      {kFormat8888, 1, WM_LBUTTONUP, 0, true},  {kFormat8888, 1, WM_KEYUP, VK_RETURN, true},
      {0, 0, WM_KEYUP, VK_RETURN, true},        {0, 0, WM_KEYUP, VK_SPACE, false},
      {0, 0, WM_RBUTTONUP, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " setting " << c.setting << " message " << c.message);
    movieSkip = c.setting;
    Start(c.format);
    ASSERT_EQ(movies->Play("colours.mpg"), 1);
    RunFor(200);
    Send(c.message, c.wParam);
    RunFor(70);
    EXPECT_EQ(!waiter.Poll(), c.ends);
    EXPECT_EQ(movies->ConsumeSkipped(), c.ends);
  }
}

TEST_F(MovieTest, APausedMovieHoldsItsPictureAndSound) {
  ASSERT_TRUE(MakeColourMovie(MoviePath("colours.mpg")));
  Start(kFormat8888);
  ASSERT_EQ(movies->Play("colours.mpg"), 1);
  RunFor(250);
  movies->Pause();
  pump->ClearCaptured();
  RunFor(3000);
  EXPECT_TRUE(Near(host.Pixel(10, 10), 255, 0, 0));
  EXPECT_LT(MeasureTone(Mix(), 0, Mix().size() / 2).rms, 1);
  EXPECT_TRUE(waiter.Poll());
  movies->Resume();
  RunFor(500);
  EXPECT_TRUE(Near(host.Pixel(10, 10), 0, 255, 0));
  RunFor(1000);
  EXPECT_FALSE(waiter.Poll());
}

TEST_F(MovieTest, FailuresShowTheirMessageAndTheStoryGoesOn) {
  ASSERT_TRUE(MakeColourMovie(dir + "/colours.mpg"));  // beside Movie/, where ".." would lead
  ASSERT_TRUE(MakeColourMovie(MoviePath("colours.mpg")));
  WriteBytes(MoviePath("empty.mpg"), {});
  WriteBytes(MoviePath("junk.mpg"), std::vector<uint8_t>(4000, 'x'));
  std::system(("mkdir -p '" + MoviePath("folder.mpg") + "'").c_str());
  const std::string notFound = CMoviePlayer::kNotFoundText, initFailed = CMoviePlayer::kInitFailedText;
  struct Case {
    const char* name;
    const char* dsCaption;
    const char* mciCaption;
    bool found;
  } cases[] = {
      {"missing.mpg", "ERROR", "ERROR.Mci", false},
      {"../colours.mpg", "ERROR", "ERROR.Mci", false},
      {"..", "ERROR", "ERROR.Mci", false},
      {"sub/colours.mpg", "ERROR", "ERROR.Mci", false},
      {"..\\colours.mpg", "ERROR", "ERROR.Mci", false},
      {"", "ERROR", "ERROR.Mci", false},
      {"folder.mpg", "ERROR", "ERROR.Mci", false},
      {"empty.mpg", "ERROR.DxShow", "ERROR.Mci.0x00", true},
      {"junk.mpg", "ERROR.DxShow", "ERROR.Mci.0x00", true},
  };
  for (int format : {kFormat8888, 0}) {
    Start(format);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << format << " " << c.name);
      host.boxes.clear();
      EXPECT_EQ(movies->Play(c.name), 0);
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_EQ(host.boxes[0].first, format ? c.dsCaption : c.mciCaption);
      EXPECT_EQ(host.boxes[0].second, c.found ? initFailed : notFound);
      EXPECT_FALSE(waiter.waiting);
      EXPECT_FALSE(movies->Playing());
      EXPECT_EQ(draw->moviePresenting, 0);
    }
    EXPECT_EQ(movies->Play(("/" + dir + "/Movie/colours.mpg").c_str()), 0);
  }
}

TEST_F(MovieTest, NamesAreFileNamesOfMovieFolderInAnyAsciiCase) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"op.mpg", true},          {"\x95\x5C.mpg", true},  // a cp932 character whose second byte is 0x5C
      {"a..b.mpg", false},       {"../op.mpg", false},    {"/etc/passwd", false},
      {"op\\..\\x.mpg", false},  {"dir/op.mpg", false},   {"", false},
      {"concat:op.mpg", true},
  };
  for (const Case& c : cases) EXPECT_EQ(CMovies::IsPlainFileName(c.name), c.plain) << c.name;
  ASSERT_TRUE(MakeColourMovie(MoviePath("Opening.mpg")));
  Start(kFormat8888);
  EXPECT_EQ(movies->MoviePath("OPENING.MPG"), MoviePath("Opening.mpg"));
  EXPECT_EQ(movies->Play("opening.mpg"), 1);
}

}  // namespace
}  // namespace movie_test
