/*
 * Drives a message window with appended text, script commands and hand-fed clock values, then
 * reads the effect back from page cells, backlog entries and drawn pixels. The fixture owns the
 * font, options, slots and backlog that the window points to, and a ScriptState whose part table
 * says which slot holds which surface. SetDeps has to come before CreateWindowParts, which builds
 * its surfaces from those options and slots. Text goes from Append into a page, then through
 * StartReveal and StepReveal onto the text layer, and ComposeWindowParts puts the shown parts on a
 * screen.
 */
#include "text/message_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_slots.h"
#include "graphics/pixel_format.h"
#include "persist/system_data.h"
#include "script/message_window_hook.h"
#include "script/script_engine.h"
#include "state/script_state.h"
#include "synthetic_glyphs.h"
#include "text/font_draw.h"
#include "text/icon_table.h"
#include "text/mes_win_draw.h"
#include "text/name_plates.h"
#include "text/page_text.h"

namespace {

// Joins the text from firstCell to the end of the page into one string per push, so a test can
// tell whether a push carried only the new cells or the whole page.
class RecordingBacklog : public IBacklogSink {
 public:
  void PushEntry(const MessagePage& page, int firstCell, const WindowSettings&, int window) override {
    std::string text;
    for (int i = firstCell; i < page.cellCount; ++i) text += page.cells[i].text;
    entries.push_back(text);
    windows.push_back(window);
  }
  std::vector<std::string> entries;
  std::vector<int> windows;
};

// Counts pixels with any opacity at all. The loops stop at the right and bottom edges, but x and y
// themselves must not be negative.
int CountAlpha(CDirectDrawSurface* s, int x, int y, int w, int h) {
  int n = 0;
  for (int j = y; j < y + h && j < s->Height(); ++j)
    for (int i = x; i < x + w && i < s->Width(); ++i) n += s->alpha.At(i, j) != 0;
  return n;
}

class MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every character is a solid block filling its cell, so drawn cells are easy to find.
    for (uint32_t cp : {0x3042u, 0x3044u, 0x3046u, uint32_t('a')}) glyphs.Set(cp, SyntheticGlyphs::Block(0, 0, 20, 20));
    font.Init(&glyphs);
    options.windowShown = 1;
    options.windowColour[0] = 10;
    options.windowColour[1] = 20;
    options.windowColour[2] = 30;
    options.windowOpacity = 150;
    options.textSpeed = 1;
    std::strcpy(options.fontFace, "IPAGothic");
    MessageWindowDeps deps;
    deps.font = &font;
    deps.options = &options;
    deps.slots = &slots;
    deps.backlog = &backlog;
    deps.namePlates = &plates;
    window.SetDeps(deps);
    state.Reset();
    window.CreateWindowParts(state);
  }

  // Goes through the slot number in the state on each call, so after a command that replaces a
  // part, ask again rather than keep the old pointer.
  CDirectDrawSurface* Part(int part) { return slots.SlotSurface(state.windows.parts[part].slot); }

  ParsedCommand Tag(const char* text) {
    ParsedCommand c;
    ParseTag(text, c);
    return c;
  }

  SyntheticGlyphs glyphs;
  CFontDraw font;
  SystemData options;
  FakeSlots slots{kFormat8888};
  RecordingBacklog backlog;
  CNamePlateTable plates;
  CMessageWindow window;
  ScriptState state;
};

TEST_F(MessageWindowTest, StartOfGameParts) {
  const MessageWindowGroup& g = state.windows;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g.parts[i].slot, i) << i;
  CDirectDrawSurface* frame = Part(0);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Width(), 800);
  EXPECT_EQ(frame->Height(), 200);
  EXPECT_EQ(frame->alpha.At(5, 5), 150);
  // A pixel takes four bytes in the order blue, green, red, so red is at offset 2; opacity is read
  // from the separate alpha plane.
  const uint8_t* px = frame->Row(5) + 4 * 5;
  EXPECT_EQ(px[2], 10);
  EXPECT_EQ(px[1], 20);
  EXPECT_EQ(px[0], 30);
  EXPECT_EQ(Part(6)->Width(), 680);
  EXPECT_EQ(Part(6)->alpha.At(0, 0), 128);
  EXPECT_EQ(Part(7)->Width(), 56);
  EXPECT_EQ(Part(3)->alpha.At(0, 0), 0);
}

TEST_F(MessageWindowTest, CommandsOnThePage) {
  // Stands in for the script's variables: only gold has a value of its own, other words go through
  // atoi, so 1500 stays 1500.
  auto numbers = [](const char* t) { return std::strcmp(t, "gold") == 0 ? 1200000 : std::atoi(t); };
  window.Append(state, "あ");
  RunWindowCommand(window, state, ScriptCommandId::kCR, Tag("<CR>"), numbers);
  RunWindowCommand(window, state, ScriptCommandId::kWinNumber, Tag("<WinNumber gold,Full,Comma>"), numbers);
  RunWindowCommand(window, state, ScriptCommandId::kWinRubi, Tag("<WinRubi 漢字,かんじ>"), numbers);
  const MessagePage& page = state.windows.pages[0];
  std::string text;
  for (int i = 0; i < page.cellCount; ++i) text += page.cells[i].text;
  EXPECT_EQ(text, "あ\n１，２００，０００漢字");
  EXPECT_EQ(page.rubyCount, 1);
  // あ and the line break take cells 0 and 1, the nine characters of the number cells 2 to 10, so
  // the base 漢字 starts at 11. Its 4 bytes are two for each character.
  EXPECT_EQ(page.rubies[0].firstCell, 11);
  EXPECT_EQ(page.rubies[0].baseBytes, 4);

  RunWindowCommand(window, state, ScriptCommandId::kKW, Tag("<KW>"), numbers);
  window.Append(state, "い");
  RunWindowCommand(window, state, ScriptCommandId::kKW, Tag("<KW>"), numbers);
  // The second KW pushes just い, not the page again, and cellsAtLastKW has moved up to cellCount.
  ASSERT_EQ(backlog.entries.size(), 2u);
  EXPECT_EQ(backlog.entries[1], "い");
  EXPECT_EQ(page.cellsAtLastKW, page.cellCount);

  RunWindowCommand(window, state, ScriptCommandId::kTW, Tag("<TW 1500>"), numbers);
  EXPECT_EQ(window.textWaitMs, 1500);
  RunWindowCommand(window, state, ScriptCommandId::kTW, Tag("<TW>"), numbers);
  EXPECT_EQ(window.textWaitMs, -1);
}

TEST_F(MessageWindowTest, ThroughTheInterpreter) {
  ScriptEngine engine;
  CMessageWindowHook hook(window);
  engine.Hooks().messageWindow = &hook;
  // The size argument is added to a base of 21, so 0 gives 21 and 3 gives 24. ParseCommand alone
  // is enough to apply it, and a cell keeps the size in force when it was appended.
  struct Step { const char* tag; } steps[] = {{"<WinFontSize 0,0>"}, {"<WinFontSize 3,3>"}};
  engine.ParseCommand(steps[0].tag);
  hook.AppendText(engine, "あ");
  engine.ParseCommand(steps[1].tag);
  hook.AppendText(engine, "い");
  const MessagePage& page = engine.state.windows.pages[0];
  EXPECT_EQ(page.cells[0].width, 21);
  EXPECT_EQ(page.cells[0].height, 21);
  EXPECT_EQ(page.cells[1].width, 24);
  EXPECT_EQ(page.cells[1].height, 24);

  // Moved away first, so that Def has something to put back. The text layer lies at an offset of
  // 46 and 32 from the frame: 400 + 32 = 432.
  engine.state.windows.parts[0].x = 5;
  const int code = engine.ParseCommand("<WinPos Def,Def>");
  engine.ExecuteCommand(code);
  EXPECT_EQ(engine.state.windows.parts[0].x, 0);
  EXPECT_EQ(engine.state.windows.parts[0].y, 400);
  EXPECT_EQ(engine.state.windows.parts[3].x, 46);
  EXPECT_EQ(engine.state.windows.parts[3].y, 432);
}

TEST_F(MessageWindowTest, RevealOneCellPerStepAtTheTextSpeed) {
  window.Append(state, "あいう");
  window.StartReveal(state, 1000, 0);
  CDirectDrawSurface* layer = Part(3);
  const MessagePage& page = state.windows.pages[0];
  // Looks at the cell's inside, 3 pixels in from each edge, so that ink reaching over from a
  // neighbouring cell does not count as this one being shown.
  auto shown = [&](int cell) {
    const MessageCell& c = page.cells[cell];
    return CountAlpha(layer, c.x + 3, c.y + 3, c.width - 6, c.height - 6) > 0;
  };
  // At speed 1 a new cell is due when more than 20 ms have gone by: 1021 is 21 ms after the first
  // cell, 1042 again 21 ms after the second. The result turns 1 in the step that shows the last
  // cell.
  struct Step { uint32_t now; int result; bool cells[3]; } steps[] = {
      {1000, 0, {true, false, false}},   // the first cell at once
      {1015, 0, {true, false, false}},   // 15 ms: not more than 20
      {1020, 0, {true, false, false}},   // exactly 20: not more
      {1021, 0, {true, true, false}},
      {1042, 1, {true, true, true}},     // the last one: complete
  };
  for (const auto& s : steps) {
    EXPECT_EQ(window.StepReveal(state, s.now), s.result) << s.now;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shown(i), s.cells[i]) << s.now << " cell " << i;
  }
  // More text after the click wait reveals from where the page stood.
  window.Append(state, "あ");
  window.StartReveal(state, 2000, 0);
  // The first cell of a new reveal needs no waiting time, and here it is also the last, so a
  // single step at the start time completes it.
  EXPECT_EQ(window.StepReveal(state, 2000), 1);
  EXPECT_TRUE(shown(3));
}

TEST_F(MessageWindowTest, TextSpeedZeroShowsThePageInOneFrame) {
  options.textSpeed = 0;
  window.Append(state, "あいうあいう");
  window.StartReveal(state, 50, 0);
  EXPECT_EQ(window.StepReveal(state, 50), 1);
  const MessagePage& page = state.windows.pages[0];
  for (int i = 0; i < page.cellCount; ++i)
    EXPECT_GT(CountAlpha(Part(3), page.cells[i].x, page.cells[i].y, 21, 21), 0) << i;
}

TEST_F(MessageWindowTest, WinClearEmptiesTheLayerAndRestartsTheReveal) {
  window.Append(state, "あい");
  window.StartReveal(state, 0, 0);
  window.FinishReveal(state);
  EXPECT_GT(CountAlpha(Part(3), 0, 0, 800, 200), 0);
  state.windows.pages[0].Clear();  // the interpreter's part of WinClear
  RunWindowCommand(window, state, ScriptCommandId::kWinClear, Tag("<WinClear>"), nullptr);
  EXPECT_EQ(CountAlpha(Part(3), 0, 0, 800, 200), 0);
  // A reveal goes on from where the page stood, so this count must return to 0 with the layer, or
  // the first new cells would pass for shown.
  EXPECT_EQ(window.ShownCells(0), 0);
}

TEST_F(MessageWindowTest, WinImageReplacesFrameAndGreysTheTextLayer) {
  // The picture's 640 × 180 differs from the 800 × 200 start size, which shows that both the frame
  // and the text layer take the new size.
  slots.pictures["frame.bmp"] = {640, 180, false};
  RunWindowCommand(window, state, ScriptCommandId::kWinImage, Tag("<WinImage frame.bmp>"), nullptr);
  CDirectDrawSurface* frame = Part(0);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Width(), 640);
  EXPECT_EQ(state.windows.parts[0].blitMode, 0);
  CDirectDrawSurface* layer = Part(3);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->Width(), 640);
  EXPECT_EQ(layer->Height(), 180);
  EXPECT_EQ(layer->alpha.At(10, 10), 128);
  EXPECT_EQ(layer->Row(10)[4 * 10], 128);
}

TEST_F(MessageWindowTest, ComposeDrawsShownPartsInPriorityOrder) {
  CDirectDrawSurface screen;
  ASSERT_EQ(screen.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, kFormat8888), 0);
  // The frame of window 0 is shown: its colour at opacity 150 over black.
  state.windows.parts[0].shown = 1;
  window.ComposeWindowParts(&screen, state);
  EXPECT_GT(screen.Row(450)[4 * 10 + 2], 0);
  // Frames stay away while the window-display option is off.
  CDirectDrawSurface screen2;
  screen2.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, kFormat8888);
  options.windowShown = 0;
  window.ComposeWindowParts(&screen2, state);
  EXPECT_EQ(screen2.Row(450)[4 * 10 + 2], 0);
  // The choice bar (priority −1) lands on top of everything.
  options.windowShown = 1;
  state.windows.parts[6].shown = 1;
  state.windows.parts[6].x = 0;
  state.windows.parts[6].y = 420;
  CDirectDrawSurface screen3;
  screen3.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, kFormat8888);
  // With the bar on top, green comes to about 128 + 6 = 134. Were the frame drawn over the bar, it
  // would be about 53 + 12 = 65, so the limit of 120 tells the two orders apart.
  window.ComposeWindowParts(&screen3, state);
  // white at 128 over (the frame over black)
  EXPECT_GT(screen3.Row(430)[4 * 10 + 1], 120);
}

TEST_F(MessageWindowTest, NamePlateShowsTheCurrentWindowsSpeaker) {
  const char csv[] = "Alice,56,0\r\nBob,0,0\r\nAlice,112,0\r\n";
  plates.Parse(reinterpret_cast<const uint8_t*>(csv), sizeof csv - 1);
  int x = -1, y = -1;
  ASSERT_TRUE(plates.FindNamePlate("Alice", x, y));
  EXPECT_EQ(x, 56);  // the first of two entries
  EXPECT_FALSE(plates.FindNamePlate("Carol", x, y));

  CDirectDrawSurface chips;
  ASSERT_EQ(chips.CreateInFormat(168, 32, CDirectDrawSurface::kCapsSystemMemory, kFormat8888), 0);
  // Only the middle one of three 56-pixel plates is filled, so red on the window proves that
  // Alice's offset of 56 was used.
  chips.FillRect(56, 0, 56, 32, 255, 0, 0);
  chips.alpha.FillRect(56, 0, 56, 32, 255);
  // Starts from the dependencies in use and adds one, since SetDeps takes the whole set and a
  // fresh one would lack the font and slots.
  MessageWindowDeps deps = window.Deps();
  deps.nameChips = &chips;
  window.SetDeps(deps);

  std::strcpy(state.windows.pages[1].speakerName, "Alice");
  window.RefreshNamePlate(state);
  EXPECT_EQ(CountAlpha(Part(7), 0, 0, 56, 32), 0);  // window 0 has no speaker
  state.windows.currentWindow = 1;
  window.RefreshNamePlate(state);
  EXPECT_EQ(CountAlpha(Part(7), 0, 0, 56, 32), 56 * 32);
  EXPECT_EQ(Part(7)->Row(3)[4 * 3 + 2], 255);
  std::strcpy(state.windows.pages[1].speakerName, "Carol");
  window.RefreshNamePlate(state);
  EXPECT_EQ(CountAlpha(Part(7), 0, 0, 56, 32), 0);
}

TEST_F(MessageWindowTest, PageColoursAndShadow) {
  options.speakerColours[2] = 40 | 50 << 8 | 60 << 16;
  options.readColour[0] = 1, options.readColour[1] = 2, options.readColour[2] = 3;
  MessagePage page;
  WindowSettings settings;
  AppendText(page, settings, "あ", nullptr, &options);
  // Set after the text was appended, so the speaker colour in the cases is looked up when the page
  // is drawn, not taken from the cell.
  page.speakerIndex = 2;
  // The read colour beats the speaker colour, but only when its option is on, the text was already
  // read and the page is the current one. Otherwise the speaker colour stays, and with both
  // options off the cell's own white.
  struct Case { int speakerOn, readOn, alreadyRead, shadow; bool current; int r, g, b; } cases[] = {
      {0, 0, 0, 0, true, 255, 255, 255},
      {1, 0, 0, 0, true, 40, 50, 60},
      {1, 1, 1, 0, true, 1, 2, 3},
      {1, 1, 1, 0, false, 40, 50, 60},  // the read colour is for the page being revealed
      {1, 1, 0, 0, true, 40, 50, 60},
      {0, 0, 0, 1, true, 255, 255, 255},
  };
  for (const auto& c : cases) {
    options.speakerColoursOn = static_cast<uint8_t>(c.speakerOn);
    options.readColourOn = c.readOn;
    options.shadow = c.shadow;
    CDirectDrawSurface target;
    target.CreateInFormat(100, 60, CDirectDrawSurface::kCapsSystemMemory, kFormat8888);
    PageDrawContext context{&font, &options, nullptr, c.alreadyRead};
    DrawPage(&target, page, 0, 0, c.current, context);
    const uint8_t* px = target.Row(page.cells[0].y) + 4 * page.cells[0].x;
    EXPECT_EQ((std::vector<int>{px[2], px[1], px[0]}), (std::vector<int>{c.r, c.g, c.b}));
    // The shadow lies 2 pixels right and down, in black, under the text.
    const int x2 = page.cells[0].x + 21, y2 = page.cells[0].y + 21;
    EXPECT_EQ(target.alpha.At(x2, y2) != 0, c.shadow != 0);
  }
  // A cell that does not lie wholly inside the target is not drawn.
  CDirectDrawSurface small;
  small.CreateInFormat(30, 25, CDirectDrawSurface::kCapsSystemMemory, kFormat8888);
  PageDrawContext context{&font, &options, nullptr, 0};
  // The 21 × 21 cell lies at (0, 9) on the page, so here it would end at x 31 and y 30, past the
  // 30 × 25 surface; not even the part that fits is drawn.
  DrawPage(&small, page, 10, 0, false, context);
  EXPECT_EQ(CountAlpha(&small, 0, 0, 30, 25), 0);
}

// Has a picture for index 0 only and returns null for others, among them the −1 of an unknown icon
// name.
class OneIcon : public IIconPictures {
 public:
  OneIcon() {
    icon.CreateInFormat(25, 25, CDirectDrawSurface::kCapsSystemMemory, kFormat8888);
    icon.FillRect(0, 0, 25, 25, 0, 255, 0);
    icon.alpha.Fill(255);
  }
  CDirectDrawSurface* Icon(int index) override { return index == 0 ? &icon : nullptr; }
  CDirectDrawSurface icon;
};

TEST_F(MessageWindowTest, IconsAreDrawnAtTheTextSize) {
  CIconTable icons;
  const char csv[] = "h\n0,heart,heart.bmp\n";
  icons.Parse(reinterpret_cast<const uint8_t*>(csv), sizeof csv - 1);
  MessagePage page;
  WindowSettings settings;
  // The first CSV line is a header, so heart gets index 0; lost is not in the table, yet still
  // takes up a cell.
  AppendText(page, settings, "{heart}{lost}", &icons, nullptr);
  OneIcon pictures;
  CDirectDrawSurface target;
  target.CreateInFormat(100, 40, CDirectDrawSurface::kCapsSystemMemory, kFormat8888);
  PageDrawContext context{&font, &options, &pictures, 0};
  DrawPage(&target, page, 0, 0, false, context);
  const MessageCell& c = page.cells[0];
  // 25 × 25 scaled by 21 × 1024 / 25 = 860 / 1024: 20 × 20 pixels, opaque in the alpha plane too
  EXPECT_EQ(CountAlpha(&target, c.x, c.y, 21, 21), 20 * 20);
  EXPECT_EQ(target.Row(c.y + 10)[4 * (c.x + 10) + 1], 255);
  EXPECT_EQ(CountAlpha(&target, c.x + 21, 0, 100 - 21, 40), 0);  // the unknown icon draws nothing
}

TEST_F(MessageWindowTest, WindowDrawingTask) {
  CDirectDrawSurface parts, back;
  ASSERT_EQ(parts.CreateInFormat(480, 240, CDirectDrawSurface::kCapsSystemMemory, kFormat8888), 0);
  ASSERT_EQ(back.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, kFormat8888), 0);
  // Gives the three frames of the click mark red values of 50, 100 and 150, so that one pixel
  // tells which frame was copied.
  for (int f = 0; f < 3; ++f) parts.FillRect(400 + 24 * f, 200, 24, 24, 50 * (f + 1), 0, 0);
  parts.alpha.Fill(255);
  MessageWindowDeps deps = window.Deps();
  deps.winParts = &parts;
  window.SetDeps(deps);
  state.windows.parts[0].shown = 1;  // frame of window 0
  CMesWinDraw task;
  EXPECT_EQ(task.name, "CMesWinDraw::EventProc");
  task.Bind(&window, &state, &back);
  auto red = [&](int x, int y) { return static_cast<int>(back.Row(y)[4 * x + 2]); };
  struct Case { int visible, effect, waiting, waitIcon, display; bool frame, mark; } cases[] = {
      {1, 1, 0, 0, 1, true, false},   // WinDisplay ON during an effect: the parts
      {1, 1, 0, 0, 0, false, false},  // not asked for
      {0, 1, 0, 0, 1, false, false},  // the windows are hidden
      {1, 0, 1, 1, 0, false, true},   // a completed page waits: the mark
      {1, 0, 1, 0, 0, false, false},  // WaitIcon off
  };
  for (const auto& c : cases) {
    back.FillRect(0, 0, 800, 600, 0, 0, 0);
    task.windowVisible = c.visible;
    task.effectRunning = c.effect;
    task.waitingForClick = c.waiting;
    state.waitIcon = c.waitIcon;
    state.windowDisplay = c.display;
    task.frameCounter = 19;  // the next frame is the 20th: mark frame 2
    task.procs[0](&task);
    EXPECT_EQ(red(100, 450) > 0, c.frame);
    EXPECT_EQ(red(740, 580) == 150, c.mark);
  }
}

TEST(RecordVoiceTest, KeepsOneNamePerVoiceChannel) {
  MessagePage page;
  RecordVoice(page, 0, "v001.ogg");
  RecordVoice(page, 2, "a_very_long_voice_file_name_that_does_not_fit.ogg");
  RecordVoice(page, 3, "ignored.ogg");
  EXPECT_STREQ(page.voices[0], "v001.ogg");
  // Names are cut to 31 characters; the channel that got no call stays empty.
  EXPECT_EQ(std::strlen(page.voices[2]), 31u);
  EXPECT_STREQ(page.voices[1], "");
}

}  // namespace
