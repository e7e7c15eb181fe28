// A game saved while a choice waits, played on past the choice and then loaded again: the choice
// waits once more and a click picks the choice under it, for text choices and picture choices;
// a game saved on an ordinary page goes on from that page. The game screen runs with its real
// interpreter, scene, message window and choices; the state goes through the saved block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "../text/synthetic_glyphs.h"
#include "persist/saved_game.h"
#include "persist/system_data.h"
#include "platform/messages.h"
#include "resources/archive.h"
#include "resources/archive_writer.h"
#include "resources/script_files.h"
#include "script/game_main.h"
#include "script/message_window_hook.h"
#include "script/picture_source.h"
#include "script/scene.h"
#include "script/script_engine.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"
#include "state/script_state.h"
#include "text/choice_select.h"
#include "text/font_draw.h"
#include "text/message_window.h"

namespace {

class OneScript : public IScriptFiles {
 public:
  int ReadFile(const char* name, std::string& out) override {
    if (std::string(name) != "main.txt") return kNotFound;
    out = text;
    return kRead;
  }
  int EntryCount() const override { return 0; }
  std::string EntryName(int) const override { return {}; }
  bool IsLooseFiles() const override { return true; }
  std::string text;
};

class NoPictures : public IPictureSource {
 public:
  int LoadPicture(const char*, CDirectDrawSurface&) override { return 1; }
  int LoadMask(const char*, CGrayMap&) override { return 1; }
  int PictureIndex(const char*) const override { return -1; }
};

// The window parts live in the scene's slot table, as in the game.
class SceneSlots : public IImageSlots {
 public:
  explicit SceneSlots(CScene& scene) : scene_(scene) {}
  int ColourSlot(int width, int height, int r, int g, int b) override {
    return scene_.Slots().ColourSlot(width, height, r, g, b, 0);
  }
  int LoadImageSlot(const char* name) override { return scene_.Slots().LoadImageSlot(name); }
  void ReleaseSlot(int slot) override { scene_.Slots().Release(slot); }
  CDirectDrawSurface* SlotSurface(int slot) override { return scene_.Slots().Surface(slot); }

 private:
  CScene& scene_;
};

// Each branch sets "branch" to its number and waits on a page of its own.
const char kTextChoiceScript[] =
    "<Mov branch,0>\r\n"
    "<SltAdd 0,first,one>\r\n"
    "<SltAdd 1,second,two>\r\n"
    "<SltAdd 2,third,three>\r\n"
    "<SltRun>\r\n"
    "[first]\r\n<SltDel all>\r\n<Mov branch,1>\r\n<WinClear>\r\nfirst<KW>\r\n<Jump first>\r\n"
    "[second]\r\n<SltDel all>\r\n<Mov branch,2>\r\n<WinClear>\r\nsecond<KW>\r\n<Jump second>\r\n"
    "[third]\r\n<SltDel all>\r\n<Mov branch,3>\r\n<WinClear>\r\nthird<KW>\r\n<Jump third>\r\n";

// The mask is red on its left half and blue on its right half.
const char kPictureChoiceScript[] =
    "<Mov branch,0>\r\n"
    "<SltMaskSet halves.bmp>\r\n"
    "<SltMaskAdd 0,first,255,0,0>\r\n"
    "<SltMaskAdd 1,second,0,0,255>\r\n"
    "<SltMaskRun>\r\n"
    "[first]\r\n<SltMaskDel all>\r\n<Mov branch,1>\r\n<WinClear>\r\nfirst<KW>\r\n<Jump first>\r\n"
    "[second]\r\n<SltMaskDel all>\r\n<Mov branch,2>\r\n<WinClear>\r\nsecond<KW>\r\n<Jump second>\r\n";

const char kPlainScript[] =
    "<Mov branch,0>\r\n"
    "<WinClear>\r\nsaved<KW>\r\n"
    "<Mov branch,5>\r\n<WinClear>\r\nnext<KW>\r\n"
    "<Mov branch,6>\r\n<WinClear>\r\nlast<KW>\r\n<Jump last>\r\n[last]\r\n";

class ChoiceAfterLoad : public testing::Test {
 protected:
  ChoiceAfterLoad() : binding(table), hook(window), slots(scene) {}

  void SetUp() override {
    table.LoadFromText("name,initial,min,max\r\nbranch,0,0,10\r\ng_scene_mode,0,0,2\r\ng_scene_no,0,0,100\r\n");
    for (uint32_t cp = 'a'; cp <= 'z'; ++cp) glyphs.Set(cp, SyntheticGlyphs::Block(0, 0, 8, 16));
    font.Init(&glyphs);
    options.windowShown = 1;
    options.textSpeed = 0;  // pages appear whole
    engine.SetScriptFiles(&files);
    engine.SetVariables(&binding);
    engine.SetSystemData(&options);
    engine.SetScene(&scene);
    engine.Hooks().messageWindow = &hook;
    engine.Hooks().choices = &game;
    engine.Hooks().gameScreen = &game;
    scene.Bind(&engine.state, &pictures, &options);
    MessageWindowDeps w;
    w.font = &font;
    w.options = &options;
    w.slots = &slots;
    window.SetDeps(w);

    // The mask of the picture choice, in a picture archive of its own.
    auto mask = fixture::MakeBmp24(800, 600, [](int x, int, uint8_t* bgr) {
      bgr[0] = x < 400 ? 0 : 255;
      bgr[1] = 0;
      bgr[2] = x < 400 ? 255 : 0;
    });
    archivePath_ = (testing::TempDir().empty() ? std::string("/tmp/") : testing::TempDir()) + "choice_load_" +
                   std::to_string(getpid()) + ".arc";
    std::string error;
    ASSERT_TRUE(WriteArchiveFile(
        archivePath_, {"halves.bmp"},
        [&](size_t, std::vector<uint8_t>& data, std::string&) {
          data = mask;
          return true;
        },
        ArchiveWriteOptions{}, error))
        << error;
    archive.SetKey("");
    ASSERT_TRUE(archive.Open(archivePath_.c_str()));

    GameMainDeps g;
    g.engine = &engine;
    g.scene = &scene;
    g.window = &window;
    g.select = &select;
    g.options = &options;
    g.pictures = &archive;
    game.SetDeps(g);
  }
  void TearDown() override { std::remove(archivePath_.c_str()); }

  void Start(const char* script) {
    files.text = script;
    ASSERT_EQ(game.StartGame("main.txt"), 1);
    game.Activate();
  }
  // Frames until the condition holds (at most 100).
  template <class Condition>
  bool RunUntil(Condition done) {
    for (int i = 0; i < 100; ++i) {
      if (done()) return true;
      game.GameFrame();
      game.DrawScreen();
    }
    return done();
  }
  bool RunFrames(int n) {
    for (int i = 0; i < n; ++i) game.GameFrame();
    return true;
  }
  void Click(int x, int y) {
    game.WndProc(nullptr, WM_MOUSEMOVE, 0, MakeLParam(x, y));
    game.WndProc(nullptr, WM_LBUTTONDOWN, 0, MakeLParam(x, y));
    game.WndProc(nullptr, WM_LBUTTONUP, 0, MakeLParam(x, y));
  }
  // A page is shown whole and the reader is awaited.
  bool Waiting() const { return game.textActive && game.revealState < 0; }
  int Branch() { return table.At(table.FindSlot("branch")).value; }
  std::string PageText() {
    const MessagePage& page = engine.state.windows.CurrentPage();
    std::string text;
    for (int i = 0; i < page.cellCount; ++i) text += page.cells[i].text;
    return text;
  }
  // The point inside text choice n on the screen.
  void TextChoicePoint(int n, int& x, int& y) {
    const WindowPart& layer = engine.state.windows.parts[CMessageWindow::kTextPart + engine.state.windows.CurrentIndex()];
    const ChoiceRect& r = select.rects[n];
    x = layer.x + r.left + 4;
    y = layer.y + (r.top + r.bottom) / 2;
  }

  void Save() { BuildStateBlock(engine.state, binding, saved_.data()); }
  void Load() {
    auto state = std::make_unique<ScriptState>();
    std::vector<int32_t> values;
    const int statements = engine.program.Count();
    ASSERT_TRUE(ReadStateBlock(saved_.data(), [statements](const char*) { return statements; }, *state, values));
    engine.state = *state;
    ApplySavedVariables(binding, values);
    ASSERT_EQ(game.ResumeLoadedGame(), 1);
    game.Activate();
  }

  VariableTable table;
  CVariableBinding binding;
  SystemData options;
  OneScript files;
  NoPictures pictures;
  SyntheticGlyphs glyphs;
  CFontDraw font;
  ScriptEngine engine;
  CScene scene;
  CMessageWindow window;
  CMessageWindowHook hook;
  SceneSlots slots;
  CSelect select;
  CArchive archive;
  CGameMain game;

 private:
  std::string archivePath_;
  std::vector<uint8_t> saved_ = std::vector<uint8_t>(85336);
};

TEST_F(ChoiceAfterLoad, ATextChoiceWaitsAgainAndTheClickedLineIsTaken) {
  Start(kTextChoiceScript);
  ASSERT_TRUE(RunUntil([&] { return engine.state.choiceState == 1; }));
  const std::string list = PageText();
  EXPECT_EQ(list, "one\ntwo\nthree\n");
  ChoiceRect before[CSelect::kTextChoices];
  for (int n = 0; n < CSelect::kTextChoices; ++n) before[n] = select.rects[n];
  Save();

  // On past the choice, through the first line.
  int x = 0, y = 0;
  TextChoicePoint(0, x, y);
  Click(x, y);
  ASSERT_TRUE(RunUntil([&] { return Branch() == 1 && Waiting(); }));
  EXPECT_EQ(engine.state.choiceState, 0);

  Load();
  EXPECT_EQ(Branch(), 0);
  EXPECT_EQ(engine.state.choiceState, 1);
  EXPECT_EQ(PageText(), list);
  for (int n = 0; n < CSelect::kTextChoices; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(select.rects[n].state, before[n].state);
    EXPECT_EQ(select.rects[n].left, before[n].left);
    EXPECT_EQ(select.rects[n].top, before[n].top);
    EXPECT_EQ(select.rects[n].right, before[n].right);
    EXPECT_EQ(select.rects[n].bottom, before[n].bottom);
  }
  // Frames pass without the story moving on by itself.
  RunFrames(10);
  EXPECT_EQ(engine.state.choiceState, 1);
  EXPECT_EQ(Branch(), 0);

  TextChoicePoint(1, x, y);
  Click(x, y);
  ASSERT_TRUE(RunUntil([&] { return Branch() != 0 && Waiting(); }));
  EXPECT_EQ(Branch(), 2);
  EXPECT_EQ(PageText(), "second");
  EXPECT_EQ(engine.state.choiceState, 0);
}

TEST_F(ChoiceAfterLoad, APictureChoiceWaitsAgainAndTheClickedColourIsTaken) {
  Start(kPictureChoiceScript);
  ASSERT_TRUE(RunUntil([&] { return engine.state.choiceState == 2; }));
  Save();
  Click(100, 300);  // red: the first branch
  ASSERT_TRUE(RunUntil([&] { return Branch() == 1 && Waiting(); }));
  // The records are deleted in the branch; the load brings the saved ones back.
  EXPECT_EQ(engine.state.pictureChoices[0].kind, 0);

  Load();
  EXPECT_EQ(Branch(), 0);
  EXPECT_EQ(engine.state.choiceState, 2);
  RunFrames(10);
  EXPECT_EQ(Branch(), 0);
  Click(600, 300);  // blue: the second branch
  ASSERT_TRUE(RunUntil([&] { return Branch() != 0 && Waiting(); }));
  EXPECT_EQ(Branch(), 2);
  EXPECT_EQ(PageText(), "second");
}

TEST_F(ChoiceAfterLoad, ASavedTextChoiceWithoutRecordsLetsTheStoryGoOn) {
  Start(kTextChoiceScript);
  ASSERT_TRUE(RunUntil([&] { return engine.state.choiceState == 1; }));
  for (ChoiceRecord& r : engine.state.textChoices) r = ChoiceRecord{};
  Save();
  Load();
  EXPECT_EQ(engine.state.choiceState, 0);
  // Nothing waits on the emptied page: the statements after SltRun run.
  ASSERT_TRUE(RunUntil([&] { return Branch() != 0 && Waiting(); }));
  EXPECT_EQ(PageText(), "first");
}

TEST_F(ChoiceAfterLoad, APageWithoutAChoiceGoesOnFromThatPage) {
  Start(kPlainScript);
  ASSERT_TRUE(RunUntil([&] { return Waiting() && PageText() == "saved"; }));
  Save();
  Click(400, 300);
  ASSERT_TRUE(RunUntil([&] { return Branch() == 5 && Waiting(); }));

  Load();
  EXPECT_EQ(engine.state.choiceState, 0);
  EXPECT_EQ(Branch(), 0);
  EXPECT_EQ(PageText(), "saved");
  EXPECT_EQ(game.textActive, 1);
  RunFrames(10);
  EXPECT_EQ(PageText(), "saved");  // the page waits for the reader
  Click(400, 300);
  ASSERT_TRUE(RunUntil([&] { return Branch() == 5 && Waiting(); }));
  EXPECT_EQ(PageText(), "next");
}

}  // namespace
