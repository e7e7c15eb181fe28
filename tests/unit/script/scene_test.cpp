/*
 * Runs picture commands through a real engine and scene and checks single pixels, slot reference
 * counts and what a saved game brings back. Commands change the pending layer set, which the
 * preview shows. UpDate makes it the shown set and composes the scene picture, through a
 * transition hook where one applies. Both sets refer to surfaces in one slot table, and a surface
 * lives as long as either set refers to it. FakePictures supplies plain colours, so a pixel tells
 * which layer was drawn on top.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/display_format.h"
#include "graphics/surface.h"
#include "persist/system_data.h"
#include "graphics/pixel_convert.h"
#include "script/image_slots.h"
#include "script/picture_source.h"
#include "script/scene.h"
#include "script/script_engine.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"

namespace {

// One made-up picture of a single colour. The index is the number under which system data
// remembers that the picture was seen.
struct Picture {
  int w, h;
  uint8_t r, g, b;
  int alpha;  // −1: no alpha plane
  int index;
};

// Plain-coloured pictures made on request.
class FakePictures : public IPictureSource {
 public:
  int LoadPicture(const char* name, CDirectDrawSurface& s) override {
    // Counted before the lookup, so failed loads count too. Tests read the number to prove that a
    // picture was not loaded again.
    ++loads[name];
    auto it = pictures.find(name);
    if (it == pictures.end()) return 1;
    const Picture& p = it->second;
    if (s.Create(p.w, p.h) != 0) return 1;
    s.FillRect(0, 0, p.w, p.h, p.r, p.g, p.b);
    // The fill is 0 both for "no plane" and for an opacity of 0, so only hasAlpha tells the two
    // apart.
    s.alpha.Fill(p.alpha < 0 ? 0 : p.alpha);
    s.hasAlpha = p.alpha >= 0 ? 1 : 0;
    return 0;
  }
  int LoadMask(const char* name, CGrayMap& mask) override {
    auto it = pictures.find(name);
    if (it == pictures.end()) return 1;
    mask.Create(it->second.w, it->second.h);
    // The blue value serves as the grey level, which makes mask.bmp a mask of 255 throughout.
    mask.Fill(it->second.b);
    return 0;
  }
  int PictureIndex(const char* name) const override {
    auto it = pictures.find(name);
    return it == pictures.end() ? -1 : it->second.index;
  }
  std::map<std::string, Picture> pictures;
  std::map<std::string, int> loads;
};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Lets a failed comparison print the colour as numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

// Reads four bytes per pixel in the order blue, green, red, so it only suits surfaces in format
// 8888. For x = 5 blue is at byte 20 and red at byte 22.
Rgb PixelAt(CDirectDrawSurface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + 4 * x;
  return {p[2], p[1], p[0]};
}

// Accepts every transition and counts them. Returning true leaves the scene marked as updating,
// because nothing here ever finishes the transition.
class CountingTransition : public ITransitionHook {
 public:
  bool StartTransition(ScriptEngine&, const ParsedCommand&, CDirectDrawSurface*, CDirectDrawSurface*) override {
    ++started;
    return true;
  }
  void StartEffect(ScriptEngine&, const ParsedCommand&) override {}
  int started = 0;
};

class SceneTest : public testing::Test {
 protected:
  SceneTest() : binding(table) {
    // Set before any surface is made, since PixelAt relies on the four-byte format.
    SetDisplayFormatCode(8888);
    table.LoadFromText("name,initial,min,max\r\nn,1,0,49\r\n");
    // The fields are width, height, red, green, blue, alpha and index, so bg.bmp is 800 by 600,
    // red 200, without an alpha plane and numbered 7.
    pictures.pictures = {
        {"bg.bmp", {800, 600, 200, 0, 0, -1, 7}},   {"blue.bmp", {100, 100, 0, 0, 200, 255, 8}},
        {"white.bmp", {100, 100, 255, 255, 255, 255, 9}}, {"part.bmp", {10, 10, 10, 20, 30, 255, 10}},
        {"mask.bmp", {100, 100, 0, 0, 255, -1, 11}},  {"glow.bmp", {800, 600, 100, 100, 100, -1, 12}},
        {"half.bmp", {100, 100, 0, 0, 200, 0, 13}},
    };
    engine.SetVariables(&binding);
    engine.SetSystemData(&system);
    engine.SetScene(&scene);
    // The scene works on the engine's own state, so what a command writes there is what the scene
    // draws.
    scene.Bind(&engine.state, &pictures, &system);
    EXPECT_EQ(scene.CreateSurfaces(), 1);
  }

  // Parses and executes one tag as the engine would, then redraws the preview if the code is 11,
  // the code the picture-setting tags give. UpDate gives 12 and skips that redraw.
  int Run(const char* tag) {
    const int code = engine.ParseCommand(tag);
    engine.ExecuteCommand(code);
    if (code == 11) scene.RefreshPreview();
    return code;
  }
  Rgb Preview(int x, int y) { return PixelAt(scene.Preview(), x, y); }

  // The state saved as a game is, loaded into a second engine whose scene `restored` rebuilds it.
  void SaveAndRestore() {
    // The state goes through the saved byte form rather than being copied, so whatever the form
    // does not hold is lost here too. Surfaces are not part of it; RestoreScene makes them again
    // from the records. An ASSERT in here only leaves this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    std::vector<uint8_t> block(state_layout::kSize);
    SerializeState(engine.state, block.data());
    DeserializeState(loaded.state, block.data(), block.size());
    restored.Bind(&loaded.state, &pictures, &system);
    ASSERT_EQ(restored.CreateSurfaces(), 1);
    restored.RestoreScene();
  }

  VariableTable table;
  CVariableBinding binding;
  SystemData system;
  FakePictures pictures;
  ScriptEngine engine;
  CScene scene;
  ScriptEngine loaded;
  CScene restored;
};

// Character n lives in layer n + 1, as layer 0 is the background. Character 1 is moved to x 50, so
// at x 60 it covers character 0, while x 10 shows character 0 alone.
TEST_F(SceneTest, CharactersOverTheBackgroundInIndexOrder) {
  EXPECT_EQ(Run("<BgSet bg.bmp>"), 11);
  Run("<ChrSet 0, blue.bmp>");
  Run("<ChrSet n, white.bmp>");  // numbers are evaluated: n = 1
  Run("<ChrSetXY 1, 50, 0>");
  EXPECT_EQ(Preview(10, 10), (Rgb{0, 0, 200}));
  EXPECT_EQ(Preview(60, 10), (Rgb{255, 255, 255}));
  EXPECT_EQ(Preview(400, 300), (Rgb{200, 0, 0}));
  EXPECT_TRUE(system.Seen(7));
  EXPECT_TRUE(system.Seen(9));
  EXPECT_EQ(engine.state.pending.layers[1].blitMode, 2);  // alpha plane
  EXPECT_EQ(engine.state.pending.layers[0].blitMode, 0);
}

struct PryCase {
  const char* tag;
  Rgb atOverlap;        // (60, 10): character 0 and 1 overlap
  bool thirdDrawn;      // character 2 at (300, 300)
};

class PriorityTest : public SceneTest, public testing::WithParamInterface<PryCase> {};

// The characters span x 0 to 99, 50 to 149 and 300 to 399, so (60, 10) shows which of the first
// two is in front and (310, 310) whether the third is drawn at all.
TEST_P(PriorityTest, ListedCharactersFirstInFrontOthersGone) {
  Run("<BgSet bg.bmp>");
  Run("<ChrSet 0, blue.bmp>");
  Run("<ChrSet 1, white.bmp>");
  Run("<ChrSet 2, white.bmp>");
  Run("<ChrSetXY 1, 50, 0>");
  Run("<ChrSetXY 2, 300, 300>");
  Run(GetParam().tag);
  EXPECT_EQ(Preview(60, 10), GetParam().atOverlap) << GetParam().tag;
  EXPECT_EQ(Preview(310, 310) == (Rgb{255, 255, 255}), GetParam().thirdDrawn) << GetParam().tag;
}

// <ChrMove> leaves the order alone, so the higher index stays in front. A priority list puts its
// first entry foremost and hides characters it does not name. Naming character 9, which was never
// set, does not bring character 2 back.
INSTANTIATE_TEST_SUITE_P(Pry, PriorityTest,
                         testing::Values(PryCase{"<ChrMove>", {255, 255, 255}, true},
                                         PryCase{"<ChrSetPry 1, 0>", {255, 255, 255}, false},
                                         PryCase{"<ChrSetPry 0, 1>", {0, 0, 200}, false},
                                         PryCase{"<ChrSetPry 0, 1, 2>", {0, 0, 200}, true},
                                         PryCase{"<ChrSetPry 0, 1, 9>", {0, 0, 200}, false}));

struct SortCase {
  std::vector<std::pair<int, int>> priorities;  // layer, priority
  std::vector<int> firstOrder;
};

class SortTest : public testing::TestWithParam<SortCase> {};

// Only the layers named in a case get a priority; the others keep their default. In the third case
// layers 1 and 2, with 5 and 6, fall behind the untouched layers 3, 4 and 5, so the default lies
// above 6.
TEST_P(SortTest, HigherFirstTiesByIndex) {
  LayerSet set;
  for (auto [layer, priority] : GetParam().priorities) set.layers[layer].priority = priority;
  SortLayers(set);
  std::vector<int> got(set.order, set.order + GetParam().firstOrder.size());
  EXPECT_EQ(got, GetParam().firstOrder);
}

INSTANTIATE_TEST_SUITE_P(Sort, SortTest,
                         testing::Values(SortCase{{}, {0, 1, 2, 3}},
                                         SortCase{{{3, 200}}, {3, 0, 1, 2}},
                                         SortCase{{{1, 5}, {2, 6}, {0, 100}}, {0, 3, 4, 5}},
                                         SortCase{{{50, 300}, {49, 300}, {0, -1}}, {49, 50, 1, 2}}));

// Positions are relative to the scrolled background. With a scroll of 100 the character at 150 is
// drawn at 50, and the 800 wide background ends at 700, which leaves x 750 black.
TEST_F(SceneTest, ScrollRatesAndRemoval) {
  Run("<BgSet bg.bmp>");
  Run("<ChrSet 0, blue.bmp>");
  Run("<ChrSetXY 0, 150, 0>");
  Run("<BgSetXY 100, 0>");
  EXPECT_EQ(Preview(60, 10), (Rgb{0, 0, 200}));     // the character moved left too
  EXPECT_EQ(Preview(750, 300), (Rgb{0, 0, 0}));     // the background's right edge came in
  Run("<BgSetRate 50>");
  EXPECT_EQ(engine.state.pending.layers[0].rate, 50);
  Run("<BgSetRate Def>");
  EXPECT_EQ(engine.state.pending.layers[0].rate, 100);
  // The fourth argument is a size in percent. The 100 pixel picture becomes 200 wide and starts at
  // 0 - 100, so it ends at x 99.
  Run("<ChrSetXY 0, 0, 0, 200>");
  EXPECT_EQ(Preview(90, 190), (Rgb{0, 0, 200}));    // twice the size, from x −100
  EXPECT_EQ(Preview(110, 10), (Rgb{200, 0, 0}));
  // Without the fourth argument the size goes back to 100 instead of keeping the earlier 200.
  Run("<ChrSetXY 0, 100, 50>");
  EXPECT_EQ(engine.state.pending.layers[1].rate, 100);
  Run("<ChrDel 0>");
  EXPECT_EQ(engine.state.pending.layers[1].slot, -1);
  EXPECT_EQ(engine.state.pending.layers[1].fileName[0], '\0');
  EXPECT_EQ(Preview(60, 10), (Rgb{200, 0, 0}));
}

// The part covers 10 to 19 in both directions, so (15, 15) lies on it and (5, 5) beside it. Each
// wash is computed from the unwashed picture including its parts, so an opacity of 0 brings back
// the exact colours.
TEST_F(SceneTest, WashStartsFromTheCleanPictureAndPartsFollow) {
  Run("<ChrSet 0, blue.bmp>");
  Run("<ChrSetParts 0, part.bmp, 10, 10>");
  EXPECT_EQ(Preview(15, 15), (Rgb{10, 20, 30}));
  EXPECT_EQ(Preview(5, 5), (Rgb{0, 0, 200}));
  Run("<ChrSetARGB 0, 255, 255, 255, 255>");
  const Rgb washed = Preview(5, 5);
  EXPECT_NE(washed, (Rgb{0, 0, 200}));
  EXPECT_EQ(engine.state.pending.layers[1].washOn, 1);
  Run("<ChrSetARGB 0, 128, 255, 255, 255>");
  EXPECT_NE(Preview(5, 5), washed);  // not washed twice: a weaker wash of the clean picture
  Run("<ChrSetARGB 0, 0, 0, 0, 0>");
  EXPECT_EQ(Preview(5, 5), (Rgb{0, 0, 200}));
  EXPECT_EQ(Preview(15, 15), (Rgb{10, 20, 30}));  // the part stays part of the picture
  EXPECT_EQ(engine.state.pending.layers[1].washOn, 0);
  // The wash command that follows has the picture composed afresh, now without the part, so the
  // plain blue returns.
  Run("<ChrSetParts 0, del, 0, 0>");
  Run("<ChrSetARGB 0, 0, 0, 0, 0>");
  EXPECT_EQ(Preview(15, 15), (Rgb{0, 0, 200}));
  EXPECT_EQ(engine.state.pending.currentLayer, 1);
}

// Colour values above 255 are limited, so 300 becomes 255. A colour background has a slot as a
// picture does, with a fixed name in place of a file name. Character number -1 addresses the
// background, as layer -1 + 1 is 0.
TEST_F(SceneTest, BackgroundColourAndWashOfTheBackground) {
  Run("<BgSetColor 10, 20, 300>");
  EXPECT_EQ(Preview(0, 0), (Rgb{10, 20, 255}));
  const int slot = engine.state.pending.layers[0].slot;
  EXPECT_STREQ(engine.state.slots[slot].fileName, "指定無し");
  Run("<BgSetARGB -1, 255, 0, 0, 0>");
  EXPECT_NE(Preview(0, 0), (Rgb{10, 20, 255}));
}

TEST_F(SceneTest, UpdateMovesReferencesWithoutReloading) {
  CountingTransition transition;
  engine.Hooks().transitions = &transition;
  Run("<ChrSet 0, blue.bmp>");
  Run("<ChrSet 1, blue.bmp>");
  const int a = engine.state.pending.layers[1].slot;
  const int b = engine.state.pending.layers[2].slot;
  EXPECT_NE(a, b);  // the same picture twice takes two slots
  EXPECT_EQ(pictures.loads["blue.bmp"], 2);
  // "Normal" switches at once without asking the hook. The shown set takes a second reference to
  // each slot, so the count is 2 and nothing is loaded.
  EXPECT_EQ(Run("<UpDate Normal>"), 12);
  EXPECT_EQ(transition.started, 0);
  EXPECT_EQ(scene.sceneUpdating, 0);
  EXPECT_EQ(engine.state.slots[a].refCount, 2);
  EXPECT_EQ(pictures.loads["blue.bmp"], 2);
  EXPECT_EQ(PixelAt(scene.ScenePicture(), 5, 5), (Rgb{0, 0, 200}));
  // Deleting drops only the pending reference. The surface must survive for the picture still on
  // show, until the next UpDate replaces that set and the count reaches 0.
  Run("<ChrDel 0>");
  EXPECT_EQ(engine.state.slots[a].refCount, 1);  // the shown set keeps it
  EXPECT_NE(scene.Slots().Surface(a), nullptr);
  Run("<UpDate Cross, 500>");
  EXPECT_EQ(transition.started, 1);
  EXPECT_EQ(scene.sceneUpdating, 1);
  EXPECT_EQ(engine.state.slots[a].refCount, 0);
  EXPECT_EQ(scene.Slots().Surface(a), nullptr);
  // With effects cut the same tag behaves like "Normal": the hook is not called and the updating
  // mark is cleared.
  system.effectsCut = 1;
  Run("<UpDate Cross, 500>");
  EXPECT_EQ(transition.started, 1);
  EXPECT_EQ(scene.sceneUpdating, 0);
}

// What a transition is handed at UpDate: the shown set in the old picture, the pending set in the
// new one, and a scene picture that already shows the new set, except while a Scroll runs.
class RecordingTransition : public ITransitionHook {
 public:
  bool StartTransition(ScriptEngine&, const ParsedCommand&, CDirectDrawSurface* before,
                       CDirectDrawSurface* after) override {
    // The pixels are copied during the call, because the surfaces may be redrawn once it returns.
    oldAt = PixelAt(*before, 5, 5);
    newAt = PixelAt(*after, 5, 5);
    sceneAt = PixelAt(scene->ScenePicture(), 5, 5);
    return true;
  }
  void StartEffect(ScriptEngine&, const ParsedCommand&) override {}
  // Must be set before the first transition, as StartTransition reads the scene picture through
  // it.
  CScene* scene = nullptr;
  Rgb oldAt, newAt, sceneAt;
};

TEST_F(SceneTest, TransitionsGetTheOldAndNewScenes) {
  const Rgb red{200, 0, 0}, blue{0, 0, 200};
  struct Case {
    const char* update;
    Rgb sceneAtStart;
  };
  // Cross comes again after Scroll to show that the held-back scene picture of Scroll does not
  // carry over into the next transition.
  for (const Case& c : {Case{"<UpDate Cross, 500>", blue}, Case{"<UpDate Scroll2, 0, 0, 0, 0, 500>", blue},
                        Case{"<UpDate Scroll, 0, 0, 0, 0, 500>", red}, Case{"<UpDate Cross, 500>", blue}}) {
    SCOPED_TRACE(c.update);
    RecordingTransition transition;
    transition.scene = &scene;
    // The recorder of the round before is already destroyed, so the hook is cleared before the
    // setup runs an UpDate.
    engine.Hooks().transitions = nullptr;
    // Removes the blue character of the round before, so that the old scene is red at (5, 5) each
    // time.
    Run("<ChrDel 0>");
    Run("<BgSet bg.bmp>");
    Run("<UpDate Normal>");
    engine.Hooks().transitions = &transition;
    Run("<ChrSet 0, blue.bmp>");
    Run(c.update);
    EXPECT_EQ(transition.oldAt, red);
    EXPECT_EQ(transition.newAt, blue);
    EXPECT_EQ(transition.sceneAt, c.sceneAtStart);
    // The preview is the pending set, whichever picture the transition drew from.
    EXPECT_EQ(Preview(5, 5), blue);
  }
}

// The end of a picture sequence: both sets show its last picture, loaded once, and the shared
// slot is let go again when both sets have moved on.
TEST_F(SceneTest, BackgroundOfBothSetsIsOnePicture) {
  Run("<BgSet glow.bmp>");
  Run("<UpDate Normal>");
  const int before = engine.state.shown.layers[0].slot;
  scene.SetBackgroundPicture("bg.bmp");
  EXPECT_EQ(pictures.loads["bg.bmp"], 1);
  const int slot = engine.state.shown.layers[0].slot;
  ASSERT_GE(slot, 0);
  EXPECT_EQ(engine.state.pending.layers[0].slot, slot);
  // One reference for each set, although the picture was loaded once.
  EXPECT_EQ(engine.state.slots[slot].refCount, 2);
  EXPECT_EQ(scene.Slots().Surface(before), nullptr);  // the old background is gone
  EXPECT_STREQ(engine.state.shown.layers[0].fileName, "bg.bmp");
  EXPECT_EQ(PixelAt(scene.ScenePicture(), 400, 300), (Rgb{200, 0, 0}));
  EXPECT_EQ(Preview(400, 300), (Rgb{200, 0, 0}));

  // A saved game taken now comes back with the same picture in both sets.
  ASSERT_NO_FATAL_FAILURE(SaveAndRestore());
  EXPECT_EQ(PixelAt(restored.ScenePicture(), 400, 300), (Rgb{200, 0, 0}));
  EXPECT_EQ(PixelAt(restored.Preview(), 400, 300), (Rgb{200, 0, 0}));

  // BgSet changes the pending set alone, so one reference remains. The UpDate after it releases
  // that one too, and the surface goes.
  Run("<BgSet glow.bmp>");
  EXPECT_EQ(engine.state.slots[slot].refCount, 1);
  Run("<UpDate Normal>");
  EXPECT_EQ(scene.Slots().Surface(slot), nullptr);
}

// Blue fills x 0 to 99 and, once mirrored, x 700 to 799, so it is found at x 799. Its blue value
// is 200 + 5500 / 256 = 221.
TEST_F(SceneTest, SpecialEffectMirrorAndMasks) {
  Run("<ChrSet 0, blue.bmp>");
  Run("<SatouEffect ON, glow.bmp>");
  Run("<Reversal ON>");
  Run("<UpDate>");
  // Black + 100 × (255 − 0) / 256 = 99 on the red and green fields; mirrored left to right.
  EXPECT_EQ(PixelAt(scene.ScenePicture(), 799, 0), (Rgb{99, 99, 200 + 100 * 55 / 256}));
  EXPECT_EQ(PixelAt(scene.ScenePicture(), 0, 0), (Rgb{99, 99, 99}));
  // The line "x" has no second field and ends the table, so only the blue.bmp entry is in force.
  scene.SetMaskTable(ParsePictureMaskTable("blue.bmp,mask.bmp\r\nx\r\nwhite.bmp,mask.bmp\r\n"));
  Run("<SatouEffect OFF>");
  Run("<Reversal OFF>");
  CDirectDrawSurface thumb;
  ASSERT_EQ(thumb.Create(800, 600), 0);
  // The masked form shows the mask's 255 as white where the picture would be. The plain form of
  // the same layers still gives blue, so neither call may alter the layer pictures.
  scene.ComposeMasked(&thumb, engine.state.pending);
  EXPECT_EQ(PixelAt(thumb, 5, 5), (Rgb{255, 255, 255}));
  scene.ComposeLayers(&thumb, engine.state.pending);
  EXPECT_EQ(PixelAt(thumb, 5, 5), (Rgb{0, 0, 200}));
}

// A third field is ignored, but a line with fewer than two ends the reading, so c.bmp is not taken
// although its own line is complete.
TEST_F(SceneTest, MaskTableStopsAtAShortLine) {
  const auto table = ParsePictureMaskTable("a.bmp,am.bmp\r\nb.bmp,bm.bmp,extra\r\nx\r\nc.bmp,cm.bmp\r\n");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_STREQ(table[1].picture, "b.bmp");
  EXPECT_STREQ(table[1].mask, "bm.bmp");
}

TEST_F(SceneTest, RestoreRebuildsTheSamePictures) {
  Run("<BgSet bg.bmp>");
  Run("<ChrSet 0, blue.bmp>");
  Run("<ChrSetParts 0, part.bmp, 10, 10>");
  Run("<ChrSetARGB 0, 100, 255, 0, 0>");
  Run("<UpDate Normal>");
  // Moves the character in the pending set only, so the two sets differ and a restore that mixed
  // them up would show at (205, 5).
  Run("<ChrSetXY 0, 200, 0>");
  ASSERT_NO_FATAL_FAILURE(SaveAndRestore());
  // The points lie on the washed character, on its part, on the background, and where only the
  // pending set has the character.
  for (auto [x, y] : {std::pair{5, 5}, {15, 15}, {400, 300}, {205, 5}})
    EXPECT_EQ(PixelAt(restored.ScenePicture(), x, y), PixelAt(scene.ScenePicture(), x, y)) << x << "," << y;
  EXPECT_EQ(PixelAt(restored.Preview(), 205, 5), Preview(205, 5));
}

TEST(ImageSlots, ColourBoxesHoldTheirColourAndOpacityInEveryFormat) {
  // A new box is written only where its colour or opacity is not 0; every pixel must still read
  // as asked, when made and when rebuilt from the records after a load (which makes the plane
  // opaque: the records keep no opacity, and the owners of transparent boxes set theirs again).
  struct Case {
    int r, g, b, alpha;
  };
  // The cases mix zero and non-zero colour and opacity, as each is written only when not 0. With
  // five bits for blue, 8 is the smallest value that is not lost: 8 >> 3 = 1.
  const Case cases[] = {{0, 0, 0, 0}, {0, 0, 0, 255}, {10, 20, 30, 0}, {255, 255, 255, 128}, {0, 0, 8, 1}};
  for (int format : {555, 565, 888, 8888}) {
    SetDisplayFormatCode(format);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(format) + ": " + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                   std::to_string(c.b) + " alpha " + std::to_string(c.alpha));
      ImageSlotRecord records[CImageSlotTable::kSlots] = {};
      CImageSlotTable slots;
      slots.Bind(records, nullptr);
      const int slot = slots.ColourSlot(800, 140, c.r, c.g, c.b, c.alpha);
      ASSERT_GE(slot, 0);
      // Pass 0 looks at the box as made and pass 1 at the one rebuilt from the records at the end
      // of the loop body.
      for (int pass = 0; pass < 2; ++pass) {
        CDirectDrawSurface* s = slots.Surface(slot);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Width(), 800);
        ASSERT_EQ(s->Height(), 140);
        const uint32_t want = PackColor(s->FormatCode(), c.r, c.g, c.b);
        const int bytes = s->FormatCode() == 8888 ? 4 : s->FormatCode() == 888 ? 3 : 2;
        size_t wrongPixels = 0, wrongAlpha = 0;
        for (int y = 0; y < 140; ++y) {
          const uint8_t* row = s->Row(y);
          for (int x = 0; x < 800; ++x) {
            // Cleared first, because two-byte and three-byte pixels fill only the low bytes and
            // the rest must compare as 0.
            uint32_t v = 0;
            std::memcpy(&v, row + static_cast<size_t>(x) * bytes, static_cast<size_t>(bytes));
            // Mismatches are added up so that a wrong box gives one failure instead of up to
            // 112000.
            wrongPixels += v != want;
            wrongAlpha += s->alpha.At(x, y) != (pass == 0 ? c.alpha : 255);
          }
        }
        EXPECT_EQ(wrongPixels, 0u) << "pass " << pass;
        EXPECT_EQ(wrongAlpha, 0u) << "pass " << pass;
        // A right edge of 0 means that filling the box left no area marked as changed.
        EXPECT_EQ(s->GetDirty().right, 0) << "pass " << pass;
        slots.FreeSurfaces();
        slots.RebuildFromRecords();
      }
    }
  }
  // The format is a global setting, so it is put back for tests that run later in the same
  // process.
  SetDisplayFormatCode(8888);
}

// After UpDate both sets share 50 slots. The washed pictures of the pending set need 50 more,
// since the shown set still uses the originals. With 100 taken, BgSet gets slot -1 and the
// background stays black rather than failing.
TEST_F(SceneTest, AllSlotsTakenLeavesTheLayerUndrawn) {
  for (int i = 0; i < 50; ++i) Run(("<ChrSet " + std::to_string(i) + ", white.bmp>").c_str());
  Run("<UpDate>");
  for (int i = 0; i < 50; ++i) Run(("<ChrSetARGB " + std::to_string(i) + ", 10, 0, 0, 0>").c_str());
  Run("<BgSet bg.bmp>");
  EXPECT_EQ(engine.state.pending.layers[0].slot, -1);
  EXPECT_EQ(Preview(400, 300), (Rgb{0, 0, 0}));
}

}  // namespace
