/*
 * Plays picture sequences defined by a text table and checks which picture is on the screen at
 * chosen times. Sequence supplies the table, a fake picture loader that fills a surface with one
 * colour per name, and a scene that records what it is told. Table must be called before Start,
 * which reads the definition, reports errors through the harness and draws the first picture;
 * FrameAt then drives the changes. Later tests count live surfaces and withdraw a picture in
 * mid-sequence to check how pictures are held and reloaded.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

#include "effects/transitions/instant_change.h"
#include "harness.h"

using namespace trans_test;

namespace {

constexpr int kW = 16, kH = 12;
const Rgb kBlank{1, 2, 3};

struct RecordingScene : ITransitionScene {
  void MarkPictureSeen(const char* name) override { seen.emplace_back(name); }
  void SetBackgroundPicture(const char* name) override { background = name; }
  std::vector<std::string> seen;
  std::string background;
};

// The environment is filled in after ic has been given its address, so the hooks have to be read
// through that pointer later on. The loader captures this, so a Sequence must stay where it was
// built.
struct Sequence {
  Sequence() : screen(MakeSolid(kFormat8888, kW, kH, kBlank)), ic(&h.env) {
    h.env.scene = &scene;
    h.env.loadPicture = [this](const char* name, int format, CDirectDrawSurface& into) {
      auto it = colours.find(name);
      if (it == colours.end()) return false;
      into.CreateInFormat(kW, kH, CDirectDrawSurface::kCapsSystemMemory, format);
      into.FillRect(0, 0, kW, kH, it->second.r, it->second.g, it->second.b);
      return true;
    };
  }
  // Passing kThree creates a temporary string that is gone when this returns, so ic must not keep
  // a pointer into the text.
  void Table(const std::string& text) {
    ic.SetTable(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  bool Shows(const char* picture) { return RegionIs(*screen, 0, 0, kW, kH, colours.at(picture)); }

  Harness h;
  RecordingScene scene;
  std::map<std::string, Rgb> colours{{"a.bmp", {200, 0, 0}}, {"b.bmp", {0, 200, 0}},
                                     {"c.bmp", {0, 0, 200}}};
  std::unique_ptr<CDirectDrawSurface> screen;
  CInstantChange ic;
};

// The number after each name is the time, counted from the start of the pass, at which that
// picture's turn ends: a.bmp until 100, b.bmp until 250, c.bmp until 400. Spaces around a number
// and further columns are ignored.
const char* kThree =
    "// three pictures\r\n"
    "seq_枚数 = 3\r\n"
    "seq_0=a.bmp,100\r\n"
    "seq_1=b.bmp, 250 ,ignored\r\n"
    "seq_2=c.bmp,400\r\n";

}  // namespace

TEST(InstantChange, ShowsEachPictureUntilItsTime) {
  Sequence s;
  s.Table(kThree);
  Waiter w;
  ASSERT_EQ(s.ic.Start(s.screen.get(), "seq", 1), 1);
  s.ic.LinkWaiter(w.link);
  EXPECT_TRUE(s.Shows("a.bmp"));
  // The scene learns of all the pictures at the start, before b.bmp and c.bmp have been shown, and
  // its background is already the last one.
  EXPECT_EQ(s.scene.seen, (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
  EXPECT_EQ(s.scene.background, "c.bmp");
  struct { uint32_t ms; const char* picture; } frames[] = {
      {33, "a.bmp"}, {99, "a.bmp"}, {100, "b.bmp"}, {249, "b.bmp"}, {250, "c.bmp"}, {399, "c.bmp"}};
  for (auto f : frames) {
    SCOPED_TRACE(f.ms);
    s.h.FrameAt(f.ms);
    EXPECT_TRUE(s.Shows(f.picture));
    EXPECT_TRUE(s.ic.IsRunning());
  }
  s.h.FrameAt(400);
  EXPECT_FALSE(s.ic.IsRunning());
  EXPECT_FALSE(w.StillWaiting());
  EXPECT_TRUE(s.Shows("c.bmp"));
  EXPECT_EQ(s.ic.FrameCount(), 0);  // pictures released
  EXPECT_TRUE(s.h.errors.empty());
}

TEST(InstantChange, RepeatedPassesAreTimedFromTheirOwnStart) {
  Sequence s;
  s.Table(kThree);
  ASSERT_EQ(s.ic.Start(s.screen.get(), "seq", 2), 1);
  s.h.FrameAt(260);
  EXPECT_TRUE(s.Shows("c.bmp"));
  // The second pass is timed from this frame, not from the nominal end at 400. Picture a.bmp
  // therefore lasts until 410 + 100 = 510, and the sequence ends at 410 + 400 = 810.
  s.h.FrameAt(410);  // the first pass is over: the second starts here with picture 0
  EXPECT_TRUE(s.ic.IsRunning());
  EXPECT_TRUE(s.Shows("a.bmp"));
  EXPECT_EQ(s.ic.RepeatsLeft(), 1);
  s.h.FrameAt(509);
  EXPECT_TRUE(s.Shows("a.bmp"));
  s.h.FrameAt(510);
  EXPECT_TRUE(s.Shows("b.bmp"));
  s.h.FrameAt(809);
  EXPECT_TRUE(s.Shows("c.bmp"));
  EXPECT_TRUE(s.ic.IsRunning());
  s.h.FrameAt(810);
  EXPECT_FALSE(s.ic.IsRunning());
  EXPECT_TRUE(s.Shows("c.bmp"));
}

TEST(InstantChange, EndlessUntilSkippedThenLastPicture) {
  Sequence s;
  s.Table(kThree);
  // A repeat count of 0 means no limit, so RepeatsLeft stays 0 however many passes have gone by.
  ASSERT_EQ(s.ic.Start(s.screen.get(), "seq", 0), 1);
  s.ic.SetSkippable(1);
  for (uint32_t ms = 0; ms < 5000; ms += 33) s.h.FrameAt(ms);
  EXPECT_TRUE(s.ic.IsRunning());
  EXPECT_EQ(s.ic.RepeatsLeft(), 0);
  s.h.Send(WM_LBUTTONUP);
  s.h.FrameAt(5083);
  EXPECT_FALSE(s.ic.IsRunning());
  EXPECT_TRUE(s.Shows("c.bmp"));
}

// The code tells the stages apart: 00 for an unusable count, 02 for a missing frame key, 01 for a
// picture that cannot be loaded. Keys must match exactly, so seq_01 does not stand in for seq_1. A
// refused start leaves no trace: no task, no held picture, an untouched screen and nothing
// reported to the scene.
TEST(InstantChange, DefinitionErrorsRefuseTheStart) {
  const std::string prefix = "InstantChange.csvの定義に誤りがあります。";
  struct Case {
    const char* name;
    std::string table;
    const char* code;
  } cases[] = {
      {"no count key", "other_枚数=1\r\nother_0=a.bmp,10\r\n", "0ｘ00"},
      {"count 0", "seq_枚数=0\r\nseq_0=a.bmp,10\r\n", "0ｘ00"},
      {"negative count", "seq_枚数=-2\r\nseq_0=a.bmp,10\r\n", "0ｘ00"},
      {"count not a number", "seq_枚数=abc\r\nseq_0=a.bmp,10\r\n", "0ｘ00"},
      {"frame 1 missing", "seq_枚数=3\r\nseq_0=a.bmp,10\r\nseq_2=c.bmp,30\r\n", "0ｘ02"},
      {"frame key with leading zero", "seq_枚数=2\r\nseq_0=a.bmp,10\r\nseq_01=b.bmp,30\r\n", "0ｘ02"},
      {"picture missing", "seq_枚数=2\r\nseq_0=a.bmp,10\r\nseq_1=nothere.bmp,30\r\n", "0ｘ01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sequence s;
    s.Table(c.table);
    Waiter w;
    EXPECT_EQ(s.ic.Start(s.screen.get(), "seq", 1), 0);
    EXPECT_EQ(s.h.errors, std::vector<std::string>{prefix + c.code});
    EXPECT_FALSE(s.ic.IsRunning());
    EXPECT_FALSE(s.h.tasks.Contains(&s.ic));
    EXPECT_EQ(s.ic.FrameCount(), 0);
    EXPECT_TRUE(RegionIs(*s.screen, 0, 0, kW, kH, kBlank));
    EXPECT_TRUE(s.scene.seen.empty());
    EXPECT_TRUE(s.scene.background.empty());
    // Linking to a sequence that never started must not leave the caller waiting, since no end
    // would come to release it.
    s.ic.LinkWaiter(w.link);
    EXPECT_FALSE(w.StillWaiting());
  }
}

TEST(InstantChange, LongPictureNamesAreCutToTheField) {
  Sequence s;
  const std::string longName(40, 'p');
  // Only the 31-character name is known to the loader, so Start succeeds only if the name is cut
  // before the picture is looked up.
  s.colours[std::string(31, 'p')] = {9, 9, 9};
  s.Table("seq_枚数=1\r\nseq_0=" + longName + ",50\r\n");
  ASSERT_EQ(s.ic.Start(s.screen.get(), "seq", 1), 1);
  EXPECT_EQ(s.scene.background, std::string(31, 'p'));
}

TEST(InstantChange, LoadsTheTableAtStartUp) {
  // mkdtemp writes the generated name into this buffer, so it has to be a writable array.
  char dir[] = "/tmp/ic_table_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string folder = dir;
  Sequence s;
  // No table file: the loader's message has been shown and start-up must stop.
  EXPECT_EQ(s.ic.Load(nullptr, folder), 0);
  ASSERT_EQ(mkdir((folder + "/csv").c_str(), 0700), 0);
  {
    std::ofstream out(folder + "/csv/InstantChange.csv", std::ios::binary);
    out << kThree;
  }
  EXPECT_EQ(s.ic.Load(nullptr, folder), 1);
  EXPECT_EQ(s.ic.Start(s.screen.get(), "seq", 1), 1);
  EXPECT_EQ(s.ic.FrameCount(), 3);
  // The file goes first, then the folders from the inside out, because rmdir removes only empty
  // directories.
  std::remove((folder + "/csv/InstantChange.csv").c_str());
  rmdir((folder + "/csv").c_str());
  rmdir(dir);
}

namespace {

// Counts the surfaces that hold pixels, made after it is plugged in.
struct LiveSurfaces : ISurfaceObserver {
  LiveSurfaces() { SetSurfaceObserver(this); }
  ~LiveSurfaces() override { SetSurfaceObserver(nullptr); }
  void OnSurfaceCreated(CDirectDrawSurface*) override { most = std::max(most, ++live); }
  void OnSurfaceReleased(CDirectDrawSurface*) override { --live; }
  int live = 0, most = 0;
};

}  // namespace

// While a sequence plays only the picture on the screen is held, through every pass, a skip
// and a new start; after its end none is.
TEST(InstantChange, HoldsOnlyThePictureOnTheScreen) {
  Sequence s;
  s.Table(kThree);
  s.ic.SetSkippable(1);
  // Created after the Sequence so that the screen surface is not counted, and therefore unplugged
  // before the Sequence releases its own surfaces.
  LiveSurfaces surfaces;
  ASSERT_EQ(s.ic.Start(s.screen.get(), "seq", 2), 1);
  EXPECT_EQ(surfaces.live, 1);
  // The peak is reset here, so what Start held for a moment is left out and the check below covers
  // playback only.
  surfaces.most = surfaces.live;
  const struct {
    uint32_t ms;
    // The pass that begins at 410 puts 520 at 110 ms, in b.bmp, and 700 at 290 ms, in c.bmp.
    const char* picture;
  } frames[] = {{50, "a.bmp"}, {120, "b.bmp"}, {300, "c.bmp"}, {410, "a.bmp"}, {520, "b.bmp"}, {700, "c.bmp"}};
  for (auto f : frames) {
    SCOPED_TRACE(f.ms);
    s.h.FrameAt(f.ms);
    EXPECT_TRUE(s.Shows(f.picture));
  }
  EXPECT_EQ(surfaces.most, 1);
  s.h.FrameAt(810);
  EXPECT_FALSE(s.ic.IsRunning());
  EXPECT_EQ(surfaces.live, 0);

  // A skip early in the pass: the end draws the last picture, and nothing stays held.
  ASSERT_EQ(s.ic.Start(s.screen.get(), "seq", 1), 1);
  surfaces.most = surfaces.live;
  s.h.FrameAt(850);
  s.h.Send(WM_LBUTTONUP);
  // The end jumps from a.bmp straight to c.bmp; a peak of 1 means the old picture is released
  // before the last one is loaded.
  s.h.FrameAt(883);
  EXPECT_FALSE(s.ic.IsRunning());
  EXPECT_TRUE(s.Shows("c.bmp"));
  EXPECT_EQ(surfaces.most, 1);
  EXPECT_EQ(surfaces.live, 0);
  EXPECT_TRUE(s.h.errors.empty());
}

// A picture that could be read at the start but not when it is due leaves the picture before
// it on the screen; the sequence keeps its time and ends on its last picture.
TEST(InstantChange, APictureUnreadableWhenDueKeepsThePictureBefore) {
  Sequence s;
  s.Table(kThree);
  ASSERT_EQ(s.ic.Start(s.screen.get(), "seq", 1), 1);
  // Once erased, b.bmp fails to load when its turn comes at 100. Shows looks names up with at(),
  // which throws for an erased name, so only the other two may be asked about.
  s.colours.erase("b.bmp");
  s.h.FrameAt(150);
  EXPECT_TRUE(s.Shows("a.bmp"));
  EXPECT_TRUE(s.ic.IsRunning());
  s.h.FrameAt(260);
  EXPECT_TRUE(s.Shows("c.bmp"));
  s.h.FrameAt(400);
  EXPECT_FALSE(s.ic.IsRunning());
  EXPECT_TRUE(s.Shows("c.bmp"));
  EXPECT_TRUE(s.h.errors.empty());
}
