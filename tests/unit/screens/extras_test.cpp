// The extras screens on a virtual clock: the menu and its modes, the gallery's pages, unlocking,
// drawing and viewing with its pan, the music room's buttons, and the recollection's replay
// and return.
#include <cstdio>

#include "extras_fixture.h"
#include "platform/messages.h"

using namespace extras_fixture;

namespace {

constexpr int kBackX = 100, kBackY = 577, kPreviousX = 480, kNextX = 700, kPageButtonY = 580;

// Whether a lightened pixel lies strictly between the colour and white on every channel that
// is not white already.
bool Lightened(Colour c, Colour of) {
  auto channel = [](int v, int from) { return from == 255 ? v == 255 : v > from && v < 255; };
  return channel(c.r, of.r) && channel(c.g, of.g) && channel(c.b, of.b);
}

}  // namespace

TEST(ThumbnailPagesTest, PageCountsHitAreasAndWrapping) {
  struct Case {
    int entries, pages;
  } cases[] = {{0, 1}, {1, 1}, {19, 1}, {20, 2}, {39, 2}, {40, 3}};
  for (const Case& c : cases) EXPECT_EQ(CThumbnailPages::PageCount(c.entries), c.pages) << c.entries;

  // Thumbnails are hit strictly inside their 128 × 96 area.
  EXPECT_EQ(CThumbnailPages::ThumbnailAt(60, 150), -1);
  EXPECT_EQ(CThumbnailPages::ThumbnailAt(61, 101), 0);
  EXPECT_EQ(CThumbnailPages::ThumbnailAt(187, 195), 0);
  EXPECT_EQ(CThumbnailPages::ThumbnailAt(188, 150), -1);
  EXPECT_EQ(CThumbnailPages::ThumbnailAt(700, 500), 19);
  EXPECT_EQ(CThumbnailPages::ButtonAt(65, 570), CThumbnailPages::kNoButton);
  EXPECT_EQ(CThumbnailPages::ButtonAt(66, 561), CThumbnailPages::kBack);
  EXPECT_EQ(CThumbnailPages::ButtonAt(400, 599), CThumbnailPages::kPrevious);
  EXPECT_EQ(CThumbnailPages::ButtonAt(579, 580), CThumbnailPages::kNoButton);
  EXPECT_EQ(CThumbnailPages::ButtonAt(768, 580), CThumbnailPages::kNext);
  EXPECT_EQ(CThumbnailPages::ButtonAt(700, 560), CThumbnailPages::kNoButton);

  CThumbnailPages pages;
  pages.SetEntries(20);
  pages.Previous();
  EXPECT_EQ(pages.page, 2);
  EXPECT_EQ(pages.EntryAt(0), -1);  // the second page of 20 entries is empty
  pages.Next();
  EXPECT_EQ(pages.page, 1);
  EXPECT_EQ(pages.EntryAt(19), 19);
}

TEST_F(ExtrasTest, GalleryPagesWrapBothWaysAndFadeIn) {
  GalleryEntries(20);
  ASSERT_TRUE(cg.StartCg(&title));
  EXPECT_TRUE(title.waiting);
  EXPECT_FALSE(commands[40088]);
  EXPECT_FALSE(commands[40102]);
  EXPECT_FALSE(commands[40103]);
  EXPECT_FALSE(commands[40087]);
  EXPECT_TRUE(cross->IsRunning());
  RunFor(600);
  EXPECT_EQ(At(10, 10), GalleryPageColour(1));

  Click(kPreviousX, kPageButtonY);  // page 1 → the last page
  Frame();
  EXPECT_EQ(cg.pages.page, 2);
  RunFor(600);
  EXPECT_EQ(At(10, 10), GalleryPageColour(2));
  // Nothing on the second page: its first place is empty and shows the page as it is.
  EXPECT_EQ(At(PlaceX(0), PlaceY(0)), GalleryPageColour(2));
  Click(kNextX, kPageButtonY);  // the last page → page 1
  Frame();
  EXPECT_EQ(cg.pages.page, 1);
  RunFor(600);
  Click(kNextX, kPageButtonY);
  Frame();
  EXPECT_EQ(cg.pages.page, 2);

  RunFor(600);
  Click(kBackX, kBackY);
  Frame();
  EXPECT_FALSE(cg.Running());
  EXPECT_FALSE(title.Poll());
}

TEST_F(ExtrasTest, GalleryUnlocksByAnyPictureAndDrawsLockedAndHoveredEntries) {
  GalleryEntries(2);
  ExtraPicture p;
  for (const char* name : {"pic0", "pic1", "pic2"}) {
    std::snprintf(p.name, sizeof p.name, "%s", name);
    tables.cg[0].pictures.push_back(p);
  }
  tables.cg[0].pictures.erase(tables.cg[0].pictures.begin());  // pic0, pic1, pic2
  seen.insert("pic2.bmp");
  EXPECT_TRUE(cg.Unlocked(0));
  EXPECT_FALSE(cg.Unlocked(1));  // its only picture, pic1, was never shown

  ASSERT_TRUE(cg.StartCg(&title));
  RunFor(600);
  const Colour page = GalleryPageColour(1);
  EXPECT_TRUE(Lightened(At(PlaceX(0), PlaceY(0)), page)) << At(PlaceX(0), PlaceY(0));
  EXPECT_TRUE(Lightened(At(PlaceX(1), PlaceY(1)), kLocked)) << At(PlaceX(1), PlaceY(1));
  // Under the cursor an entry shows as it is.
  Send(WM_MOUSEMOVE, PlaceX(1), PlaceY(1));
  Frame();
  EXPECT_EQ(At(PlaceX(1), PlaceY(1)), kLocked);
  EXPECT_TRUE(Lightened(At(PlaceX(0), PlaceY(0)), page));
  Send(WM_MOUSEMOVE, PlaceX(0), PlaceY(0));
  Frame();
  EXPECT_EQ(At(PlaceX(0), PlaceY(0)), page);
  // A locked entry does not open; the page buttons light under the cursor.
  Click(PlaceX(1), PlaceY(1));
  Frame();
  EXPECT_EQ(cg.state, CModeCg::kStatePage);
  Send(WM_MOUSEMOVE, kBackX, kBackY);
  Frame();
  EXPECT_EQ(At(kBackX, kBackY), kBackLit);
  Send(WM_MOUSEMOVE, kNextX, kPageButtonY);
  Frame();
  EXPECT_EQ(At(kNextX, kPageButtonY), kNextLit);
  EXPECT_EQ(At(kBackX, kBackY), page);
}

TEST_F(ExtrasTest, GalleryViewsPicturesWithCrossFadeAndPan) {
  tables.cg.assign(1, ExtraCgEntry{});
  ExtraPicture wide;
  std::snprintf(wide.name, sizeof wide.name, "wide");
  wide.mode = 1, wide.x = 0, wide.y = 0, wide.x2 = 800, wide.y2 = 0, wide.time = 1000;
  ExtraPicture flat;
  std::snprintf(flat.name, sizeof flat.name, "pic1");
  tables.cg[0].pictures = {wide, flat};
  seen.insert("pic1.bmp");
  ASSERT_TRUE(cg.StartCg(&title));
  RunFor(600);

  Click(PlaceX(0), PlaceY(0));
  Frame();
  EXPECT_EQ(cg.state, CModeCg::kStateView);
  // Mode 1: first a 1000 ms cross-fade to the window at (0, 0) ...
  EXPECT_TRUE(cross->IsRunning());
  EXPECT_EQ(cross->duration, 1000u);
  while (cross->IsRunning()) Frame();
  EXPECT_EQ(At(0, 0), (Colour{0, 0, 77}));
  Frame();
  EXPECT_TRUE(scroll->IsRunning());
  // ... then the pan to (800, 0): the view only ever moves right, and ends there.
  int last = 0, moves = 0;
  for (int i = 0; i < 40 && scroll->IsRunning(); ++i) {
    Frame();
    Colour c = At(0, 0);
    int x = c.r + 256 * c.g;
    EXPECT_GE(x, last);
    EXPECT_LE(x, 800);
    if (x > last) ++moves;
    last = x;
  }
  EXPECT_EQ(last, 800);
  EXPECT_GT(moves, 20);
  EXPECT_FALSE(scroll->IsRunning());
  Frame();

  Click(10, 10);  // the next picture, mode 0 over its 1000 ms
  RunFor(1100);
  EXPECT_EQ(At(10, 10), (Colour{11, 20, 30}));
  Click(10, 10);  // no more pictures: back to the page
  RunFor(700);
  EXPECT_EQ(cg.state, CModeCg::kStatePage);
  EXPECT_EQ(At(10, 10), GalleryPageColour(1));

  // During the pan a right click ends it at its end view; the next one leaves the picture.
  Click(PlaceX(0), PlaceY(0));
  RunFor(1100);
  ASSERT_TRUE(scroll->IsRunning());
  RightClick(10, 10);
  Frame();
  EXPECT_FALSE(scroll->IsRunning());
  EXPECT_EQ(At(0, 0), (Colour{800 & 255, 800 >> 8, 77}));
  EXPECT_EQ(cg.state, CModeCg::kStateView);
  Frame();
  RightClick(10, 10);
  RunFor(700);
  EXPECT_EQ(cg.state, CModeCg::kStatePage);
  EXPECT_EQ(At(10, 10), GalleryPageColour(1));
}

TEST_F(ExtrasTest, MusicRoomHitAreas) {
  struct Case {
    int x, y, button;
  } cases[] = {{60, 100, 0},  {61, 96, 2},   {424, 139, 2}, {425, 100, 0}, {61, 140, 0},  {310, 300, 5},
               {311, 300, 0}, {100, 336, 6}, {100, 384, 6}, {100, 335, 0}, {544, 350, 9}, {545, 350, 0},
               {630, 530, 12}, {401, 460, 11}, {66, 561, 1},  {65, 561, 0},  {169, 594, 1}, {100, 595, 0}};
  for (const Case& c : cases) EXPECT_EQ(CModeBgm::HitTest(c.x, c.y), c.button) << c.x << "," << c.y;
}

TEST_F(ExtrasTest, MusicRoomPlaysEachTrackOnceAndIgnoresMissingEntries) {
  tables.tracks.assign(2, ExtraTrack{});
  std::snprintf(tables.tracks[0].name, sizeof tables.tracks[0].name, "bgm_a");
  std::snprintf(tables.tracks[1].name, sizeof tables.tracks[1].name, "bgm_b");
  ASSERT_TRUE(bgm.StartBgm(&title));
  RunFor(600);
  EXPECT_EQ(At(10, 10), kRoomBackground);

  Click(100, 240);  // button 4: entry 2 does not exist
  EXPECT_TRUE(music.empty());
  Click(100, 110);  // button 2: entry 0
  Click(100, 110);  // the track already playing goes on
  ASSERT_EQ(music, (std::vector<std::string>{"bgm_a.ogg"}));
  Send(WM_MOUSEMOVE, 10, 10);
  Frame();
  EXPECT_EQ(At(100, 110), (Colour{250, 100, 0}));  // the playing track stays lit
  Send(WM_MOUSEMOVE, 100, 170);
  Frame();
  EXPECT_EQ(At(100, 170), (Colour{250, 200, 0}));  // the track under the cursor is lit
  Click(100, 170);
  EXPECT_EQ(music.back(), "bgm_b.ogg");

  RightClick(10, 10);
  EXPECT_EQ(music.back(), "bgm008.ogg");
  EXPECT_FALSE(title.Poll());
}

TEST_F(ExtrasTest, RecollectionUnlocksByOneReplaysAndComesBack) {
  tables.scenes.assign(3, ExtraScene{});
  const char* vars[] = {"G_a", "G_b", "G_c"};
  for (int i = 0; i < 3; ++i) {
    std::snprintf(tables.scenes[size_t(i)].script, 32, "scene%d", i);
    std::snprintf(tables.scenes[size_t(i)].variable, 16, "%s", vars[i]);
  }
  variables.values = {{"G_a", 2}, {"G_b", 1}};
  EXPECT_FALSE(scene.Unlocked(0));  // 2 is not 1
  EXPECT_TRUE(scene.Unlocked(1));
  EXPECT_FALSE(scene.Unlocked(2));

  ASSERT_TRUE(scene.StartScene(&title));
  EXPECT_EQ(music.back(), "bgm008.ogg");
  EXPECT_EQ(sceneModes.back(), (std::pair<int, int>{1, 0}));
  EXPECT_EQ(menuTexts[40088], "ﾀｲﾄﾙへ戻る(&R)");
  RunFor(600);
  EXPECT_TRUE(Lightened(At(PlaceX(0), PlaceY(0)), kLocked));

  Click(PlaceX(0), PlaceY(0));
  RunFor(700);
  EXPECT_TRUE(replays.empty());
  Click(PlaceX(1), PlaceY(1));
  RunFor(700);
  ASSERT_EQ(replays.size(), 1u);
  EXPECT_EQ(replays[0], (std::pair<std::string, int>{"scene1.txt", 2}));
  EXPECT_FALSE(scene.Running());
  EXPECT_TRUE(commands[40088]);
  EXPECT_TRUE(commands[40087]);
  EXPECT_TRUE(title.Poll());  // the waiter still waits while the scene plays
  EXPECT_EQ(At(10, 10), (Colour{0, 0, 0}));

  ASSERT_TRUE(scene.ReturnFromScene());
  EXPECT_FALSE(commands[40088]);
  EXPECT_EQ(sceneModes.back(), (std::pair<int, int>{1, 0}));
  RunFor(600);
  EXPECT_EQ(At(10, 10), ScenePageColour(1));
  EXPECT_TRUE(title.Poll());

  RightClick(10, 10);
  Frame();
  EXPECT_FALSE(scene.Running());
  EXPECT_EQ(sceneModes.back(), (std::pair<int, int>{0, 0}));
  EXPECT_FALSE(commands[40102]);
  EXPECT_FALSE(commands[40103]);
  EXPECT_FALSE(title.Poll());
}

TEST_F(ExtrasTest, RecollectionStaysWhenTheSceneCannotStart) {
  tables.scenes.assign(1, ExtraScene{});
  std::snprintf(tables.scenes[0].script, 32, "missing");
  std::snprintf(tables.scenes[0].variable, 16, "G_a");
  variables.values = {{"G_a", 1}};
  replayStarts = false;
  ASSERT_TRUE(scene.StartScene(&title));
  RunFor(600);
  Click(PlaceX(0), PlaceY(0));
  RunFor(1300);
  EXPECT_EQ(replays.size(), 1u);
  EXPECT_TRUE(scene.Running());
  EXPECT_EQ(At(10, 10), ScenePageColour(1));
}

TEST_F(ExtrasTest, MenuStartsEachModeAndComesBackToItself) {
  GalleryEntries(1);
  ASSERT_TRUE(menu.StartExtraMenu(&title));
  RunFor(600);
  EXPECT_EQ(At(10, 10), kMenuBackground);
  // The lit cell of the gallery's button, inside the rectangle without its first row and column.
  Send(WM_MOUSEMOVE, 191, 166);
  Frame();
  EXPECT_EQ(At(191, 166), (Colour{1, 286 & 255, 99}));
  Send(WM_MOUSEMOVE, 190, 165);
  Frame();
  EXPECT_EQ(At(191, 166), kMenuBackground);

  Click(300, 200);
  Frame();
  EXPECT_TRUE(cg.Running());
  EXPECT_TRUE(menu.WaitingForTask());
  RunFor(600);
  Click(kBackX, kBackY);
  RunFor(700);
  EXPECT_FALSE(cg.Running());
  EXPECT_EQ(menu.state, CExtraMenu::kStateMenu);
  EXPECT_EQ(At(10, 10), kMenuBackground);

  Click(400, 450);  // the music room
  Frame();
  EXPECT_TRUE(bgm.Running());
  RunFor(600);
  RightClick(10, 10);
  RunFor(700);
  EXPECT_EQ(menu.state, CExtraMenu::kStateMenu);
  EXPECT_TRUE(title.Poll());

  EXPECT_FALSE(commands[40103]);
  RightClick(10, 10);  // a right click ends the menu; the title offers loading again
  Frame();
  EXPECT_FALSE(menu.Running());
  EXPECT_FALSE(title.Poll());
  EXPECT_TRUE(commands[40103]);
  EXPECT_FALSE(commands[40102]);
}

// A screen that has ended holds none of its pictures, and the menu started again draws what it
// drew the first time.
TEST_F(ExtrasTest, EndedScreensHoldNoPictureAndDrawTheSameWhenStartedAgain) {
  GalleryEntries(1);
  ASSERT_TRUE(menu.StartExtraMenu(&title));
  RunFor(600);
  Send(WM_MOUSEMOVE, 10, 10);  // beside every button, as it will be the second time
  Frame();
  const std::vector<uint8_t> first(screen.Row(0), screen.Row(0) + size_t(screen.Pitch()) * 600);
  Click(300, 200);  // the gallery, and back
  RunFor(600);
  EXPECT_TRUE(cg.pagePicture.HasPixels());
  Click(kBackX, kBackY);
  RunFor(700);
  Click(400, 450);  // the music room, and back
  RunFor(600);
  EXPECT_TRUE(bgm.background.HasPixels());
  RightClick(10, 10);
  RunFor(700);
  ASSERT_EQ(menu.state, CExtraMenu::kStateMenu);
  RightClick(10, 10);
  Frame();
  ASSERT_FALSE(menu.Running());
  for (CDirectDrawSurface* p : {&menu.background, &menu.parts, &cg.pagePicture, &cg.parts, &bgm.background, &bgm.parts})
    EXPECT_FALSE(p->HasPixels());
  screen.FillRect(0, 0, 800, 600, 9, 9, 9);
  ASSERT_TRUE(menu.StartExtraMenu(&title));
  RunFor(600);
  Send(WM_MOUSEMOVE, 10, 10);
  Frame();
  size_t at = std::mismatch(first.begin(), first.end(), screen.Row(0)).first - first.begin();
  EXPECT_EQ(at, first.size()) << "y " << at / screen.Pitch() << " x " << (at % screen.Pitch()) / 4;
}

TEST_F(ExtrasTest, MenuOffersTheSpecialStoryOnlyWhenThereIsOne) {
  ASSERT_TRUE(menu.StartExtraMenu(&title));
  RunFor(600);
  EXPECT_EQ(menu.HitTest(700, 577), CExtraMenu::kNone);
  Click(700, 577);
  RunFor(100);
  EXPECT_TRUE(menu.Running());
  menu.Stop();
  Frame();

  int specialStarted = 0;
  std::vector<uint32_t> fades;
  deps.startSpecialStory = [&] { ++specialStarted; };
  deps.fadeOutMusic = [&](uint32_t ms) { fades.push_back(ms); };
  menu.SetDeps(deps);
  ASSERT_TRUE(menu.StartExtraMenu(&title));
  RunFor(600);
  Click(700, 577);
  Frame();
  EXPECT_EQ(fades, (std::vector<uint32_t>{CExtraMenu::kSpecialFadeMs}));
  EXPECT_EQ(specialStarted, 0);  // first the fade to black
  RunFor(1600);
  EXPECT_EQ(specialStarted, 1);
  EXPECT_EQ(At(10, 10), (Colour{0, 0, 0}));
  EXPECT_FALSE(menu.Running());
  EXPECT_FALSE(title.Poll());
}
