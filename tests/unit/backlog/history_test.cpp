// The backlog screen: opening and closing, what it shows where, the scroll bar, the keys and
// the wheel, and the voice replay.
#include <gtest/gtest.h>

#include <cstring>

#include "backlog_fixture.h"
#include "platform/clock.h"
#include "state/script_state.h"
#include "text/choice_select.h"
#include "text/page_text.h"

using namespace backlogtest;

namespace {

bool HasInkRow(CDirectDrawSurface& s, int y, int x0, int x1) {
  for (int x = x0; x < x1; ++x)
    if (s.alpha.At(x, y)) return true;
  return false;
}

}  // namespace

TEST_F(BacklogTest, NothingOpensWhileTheRingIsEmpty) {
  EXPECT_EQ(history->OpenBacklog(), 0);
  EXPECT_FALSE(history->IsOpen());
  EXPECT_FALSE(tasks.Contains(history.get()));
  EXPECT_FALSE(receivers.Contains(history.get()));
  EXPECT_EQ(gameTask.suspended, 0);
  EXPECT_TRUE(weatherCalls.empty());
}

TEST_F(BacklogTest, OpeningShowsTheNewestEntryAtTheTopAndAWheelStepUpThePreviousAboveIt) {
  for (int i = 0; i < 3; ++i) PushNumbered(i);
  ASSERT_EQ(history->OpenBacklog(), 1);
  EXPECT_TRUE(history->IsOpen());
  EXPECT_EQ(history->CTask::name, "CHistory::EventProc");
  EXPECT_EQ(history->CMsgReceiver::name, "CHistory");
  EXPECT_EQ(history->Position(), 2);
  EXPECT_DOUBLE_EQ(history->ThumbLength(), 516.0 / 3);
  // The game screen and the weather stop, the backlog takes the input and the frames.
  EXPECT_EQ(gameTask.suspended, 1);
  EXPECT_EQ(gameReceiver.disabled, 1);
  EXPECT_EQ(weatherCalls, std::vector<bool>{true});
  EXPECT_EQ(gameCalls, std::vector<bool>{true});
  EXPECT_TRUE(tasks.Contains(history.get()));
  EXPECT_TRUE(receivers.Contains(history.get()));

  Frame();
  ASSERT_EQ(history->LaidOut(), 1);
  EXPECT_EQ(EntryText(history->Layout(0).slot), "e2");
  EXPECT_EQ(history->Layout(0).y, 0);
  EXPECT_EQ(pendingCalls, 1);

  Wheel(120);
  EXPECT_TRUE(history->IsOpen());
  Frame();
  EXPECT_EQ(history->Position(), 1);
  ASSERT_EQ(history->LaidOut(), 2);
  EXPECT_EQ(EntryText(history->Layout(0).slot), "e1");
  EXPECT_EQ(EntryText(history->Layout(1).slot), "e2");
  EXPECT_EQ(history->Layout(0).y, 0);
  EXPECT_EQ(history->Layout(1).y, history->Layout(0).height + 20);
  // One line of 21-pixel text at 3 + 9: height 3 + 30 + 10.
  EXPECT_EQ(history->Layout(0).height, 43);

  // The text of both entries reaches the screen where they were laid out.
  const int firstInk = 3 + 9 + 1;
  const uint32_t white = [] {
    CDirectDrawSurface w;
    w.CreateInFormat(1, 1, CDirectDrawSurface::kCapsSystemMemory, kFormat8888);
    w.FillRect(0, 0, 1, 1, 255, 255, 255);
    return Pixel(w, 0, 0);
  }();
  EXPECT_EQ(Pixel(back, 8 + 5, firstInk), white);
  EXPECT_EQ(Pixel(back, 8 + 5, history->Layout(1).y + firstInk), white);
  EXPECT_NE(Pixel(back, 8 + 5, firstInk - 1), white);
}

TEST_F(BacklogTest, TheCapturedSceneIsWashedInTheWindowColourAtTheWindowOpacity) {
  PushNumbered(0);
  CDirectDrawSurface expected;
  ASSERT_EQ(expected.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, kFormat8888), 0);
  expected.Blt(0, 0, 800, 600, &scene, 0, 0, 0);
  expected.TintAll(128, 40, 80, 120);
  ASSERT_EQ(history->OpenBacklog(), 1);
  scene.FillRect(0, 0, 800, 600, 9, 9, 9);  // the game's picture changes after the capture
  Frame();
  for (auto [x, y] : {std::pair{120, 120}, {400, 300}, {10, 590}, {700, 100}})
    EXPECT_EQ(Pixel(back, x, y), Pixel(expected, x, y)) << x << "," << y;
  EXPECT_TRUE(back.IsDirty());
}

TEST_F(BacklogTest, ClosingInputsCloseAtOnceAndGiveEverythingBack) {
  enum Input { kWheelDown, kPageDown, kRightButton };
  for (Input input : {kWheelDown, kPageDown, kRightButton}) {
    Renew();
    PushNumbered(0);
    PushNumbered(1);
    std::vector<uint8_t> before(back.Row(0), back.Row(0) + static_cast<size_t>(back.Pitch()) * 600);
    ASSERT_EQ(history->OpenBacklog(), 1);
    Frame();
    ASSERT_NE(std::memcmp(before.data(), back.Row(0), before.size()), 0);
    switch (input) {
      case kWheelDown: Wheel(-120); break;
      case kPageDown: Key(VK_NEXT); break;
      case kRightButton: Mouse(WM_RBUTTONUP, 400, 300); break;
    }
    EXPECT_FALSE(history->IsOpen()) << input;
    EXPECT_EQ(std::memcmp(before.data(), back.Row(0), before.size()), 0) << input;
    EXPECT_EQ(gameTask.suspended, 0) << input;
    EXPECT_EQ(gameReceiver.disabled, 0) << input;
    EXPECT_EQ(weatherCalls, (std::vector<bool>{true, false})) << input;
    EXPECT_EQ(gameCalls, (std::vector<bool>{true, false})) << input;
    EXPECT_FALSE(tasks.Contains(history.get())) << input;
    EXPECT_FALSE(receivers.Contains(history.get())) << input;  // left the list after the dispatch
    for (int i = 0; i < CHistory::kViews; ++i) EXPECT_FALSE(history->ViewSurface(i).HasPixels());
    Frame();
    EXPECT_EQ(std::memcmp(before.data(), back.Row(0), before.size()), 0) << input;
    // It opens again as new.
    ASSERT_EQ(history->OpenBacklog(), 1);
    EXPECT_EQ(history->Position(), 1);
    history->Close();
  }
}

// With a speaker the plate sits at the entry's top-left and the text 34 pixels lower; a voice
// adds its mark and moves the text down to 30.
TEST_F(BacklogTest, PlateAndVoiceMarkOffsetsOfAnEntry) {
  struct Case {
    const char* speaker;
    const char* voice;
    int plateOffset;
    int textOffset;
  } cases[] = {{"", "", 0, 3}, {"Aki", "", 34, 37}, {"", "v.wav", 0, 30}, {"Aki", "v.wav", 34, 64}};
  for (const Case& c : cases) {
    Renew();
    PageSpec spec;
    spec.text = "あい";
    spec.speaker = c.speaker;
    spec.voices[0] = c.voice;
    Push(spec);
    ASSERT_EQ(history->OpenBacklog(), 1);
    Frame();
    const HistoryLayout& l = history->Layout(0);
    EXPECT_EQ(l.plateOffset, c.plateOffset) << c.speaker << c.voice;
    EXPECT_EQ(l.textOffset, c.textOffset) << c.speaker << c.voice;
    CDirectDrawSurface& entry = history->EntrySurface(0);
    const int ink = c.textOffset + 9 + 1;  // first line at y 9, glyph one pixel inside
    EXPECT_TRUE(HasInkRow(entry, ink, 8, 60)) << c.speaker << c.voice;
    EXPECT_FALSE(HasInkRow(entry, ink - 1, 8, 60)) << c.speaker << c.voice;
    EXPECT_EQ(l.height, c.textOffset + 30 + 10);
    if (c.speaker[0]) {
      for (auto [x, y] : {std::pair{0, 0}, {55, 31}, {20, 10}}) {
        EXPECT_EQ(Pixel(entry, x, y), Pixel(chips, kChipX + x, kChipY + y));
        EXPECT_EQ(Pixel(back, x, y), Pixel(chips, kChipX + x, kChipY + y));
      }
    } else {
      EXPECT_EQ(entry.alpha.At(20, 2), 0);
    }
    if (c.voice[0]) {
      // The idle mark, 20 × 20 at (8, plate offset + 8).
      for (auto [x, y] : {std::pair{0, 0}, {19, 19}, {7, 3}})
        EXPECT_EQ(Pixel(back, 8 + x, c.plateOffset + 8 + y), Pixel(winParts, 40 + x, 252 + y));
    } else {
      EXPECT_NE(Pixel(back, 8 + 3, c.plateOffset + 8 + 3), Pixel(winParts, 40 + 3, 252 + 3));
    }
    history->Close();
  }
}

TEST_F(BacklogTest, TheVoiceOfAPageWithOnlyTheSecondVoiceIsTheSecond) {
  UseSound({{"voice02.wav", SilentWav(44100 / 5)}, {"voice03.wav", SilentWav(44100)}});
  options.voiceVolume = 10;
  PageSpec spec;
  spec.text = "あ";
  spec.voices[1] = "voice02.wav";
  spec.voices[2] = "voice03.wav";
  Push(spec);
  ASSERT_EQ(history->OpenBacklog(), 1);
  Frame();
  const HistoryLayout& l = history->Layout(0);
  EXPECT_STREQ(l.voice, "voice02.wav");
  EXPECT_EQ(history->HitTest(9, 9), CHistory::kVoiceMark);
  EXPECT_EQ(history->HitTest(27, 27), CHistory::kVoiceMark);
  EXPECT_EQ(history->HitTest(8, 9), CHistory::kNone);
  EXPECT_EQ(history->HitTest(28, 20), CHistory::kNone);

  Mouse(WM_LBUTTONDOWN, 15, 15);
  Mouse(WM_LBUTTONUP, 15, 15);
  EXPECT_EQ(history->PlayingSlot(), -1);  // played in the next frame
  Frame();
  EXPECT_STREQ(history->VoiceChannel().fileName, "voice02.wav");
  EXPECT_TRUE(history->VoiceChannel().IsPlaying());
  EXPECT_EQ(history->PlayingSlot(), l.slot);
  EXPECT_EQ(history->VoiceChannel().buffer.Volume(), -700);
  EXPECT_EQ(Pixel(back, 8 + 5, 8 + 5), Pixel(winParts, 40 + 5, 232 + 5));  // lit

  // The mark goes out when the sound has played to its end: its 200 ms, within a frame of its
  // last sample (not when the streamed buffer stops a second later).
  int frames = 0;
  for (; frames < 150 && history->PlayingSlot() >= 0; ++frames) Frame();
  EXPECT_GE(frames, 6);  // not before the sound has had time to play
  EXPECT_LE(frames, 7);
  EXPECT_EQ(history->PlayingSlot(), -1);
  EXPECT_EQ(Pixel(back, 8 + 5, 8 + 5), Pixel(winParts, 40 + 5, 252 + 5));

  // Closing stops a voice that still plays.
  Mouse(WM_LBUTTONDOWN, 15, 15);
  Frame();
  ASSERT_TRUE(history->VoiceChannel().IsPlaying());
  history->Close();
  EXPECT_FALSE(history->VoiceChannel().IsPlaying());
}

// However the view is left, a replayed voice stops with it, and one asked for just before
// the view went is never played: neither later nor when the backlog opens again.
TEST_F(BacklogTest, LeavingTheViewStopsItsVoice) {
  enum Leave { kWheelDown, kPageDown, kRightButton, kRingCleared, kScreenTakesOver };
  const char* names[] = {"wheel down", "Page Down", "right button", "ring cleared", "another screen"};
  for (bool played : {true, false}) {
    for (Leave leave : {kWheelDown, kPageDown, kRightButton, kRingCleared, kScreenTakesOver}) {
      SCOPED_TRACE(std::string(names[leave]) + (played ? ", voice playing" : ", voice only asked for"));
      Renew();
      UseSound({{"v.wav", SilentWav(44100 * 2)}});
      bool takeOver = false;
      deps.pendingActions = [&] {
        if (takeOver) history->Close();
      };
      history->SetDeps(deps);
      ASSERT_NO_FATAL_FAILURE(OpenOnAVoicedPage());
      Mouse(WM_LBUTTONDOWN, 15, 15);
      Mouse(WM_LBUTTONUP, 15, 15);
      if (played) {
        Frame();
        ASSERT_TRUE(history->VoiceChannel().IsPlaying());
        ASSERT_GE(history->PlayingSlot(), 0);
      }
      switch (leave) {
        case kWheelDown: Wheel(-120); break;
        case kPageDown: Key(VK_NEXT); break;
        case kRightButton: Mouse(WM_RBUTTONUP, 400, 300); break;
        case kRingCleared: history->Clear(); break;
        case kScreenTakesOver:
          takeOver = true;
          Frame();
          takeOver = false;
          break;
      }
      ASSERT_FALSE(history->IsOpen());
      EXPECT_FALSE(history->VoiceChannel().IsPlaying());
      for (int i = 0; i < 3; ++i) Frame();
      EXPECT_FALSE(history->VoiceChannel().IsPlaying());
      if (leave == kRingCleared) Push(VoicedPage());
      ASSERT_EQ(history->OpenBacklog(), 1);
      for (int i = 0; i < 3; ++i) Frame();
      EXPECT_FALSE(history->VoiceChannel().IsPlaying());
      EXPECT_EQ(history->PlayingSlot(), -1);
      EXPECT_EQ(Pixel(back, 8 + 5, 8 + 5), Pixel(winParts, 40 + 5, 252 + 5));  // the mark unlit
      history->Close();
    }
  }
}

TEST_F(BacklogTest, TheVoiceFollowsTheVoiceVolumeAndMutes) {
  struct Case {
    int level, voiceMute, allMute;
    int volume, muted;
  } cases[] = {{0, 0, 0, 0, 0}, {25, 0, 0, -1750, 0}, {100, 0, 0, -7000, 0},
               {130, 0, 0, -7000, 0}, {10, 1, 0, -700, 1}, {10, 0, 1, -700, 1}};
  for (const Case& c : cases) {
    Renew();
    UseSound({{"v.wav", SilentWav(44100)}});
    options.voiceVolume = c.level;
    options.voiceMute = c.voiceMute;
    options.allMute = c.allMute;
    ASSERT_NO_FATAL_FAILURE(OpenOnAVoicedPage());
    Mouse(WM_LBUTTONDOWN, 15, 15);
    Frame();
    EXPECT_TRUE(history->VoiceChannel().IsPlaying()) << c.level;
    EXPECT_EQ(history->VoiceChannel().buffer.Volume(), c.volume) << c.level;
    EXPECT_EQ(history->VoiceChannel().buffer.Muted(), c.muted) << c.level;
    history->Close();
  }
}

TEST_F(BacklogTest, ATextChoiceIsShownAsItsList) {
  ScriptState state;
  state.Reset();
  // Text read before the choice stays out of its entry.
  AppendText(state.windows.CurrentPage(), state.windows.settings[0], "前の文", nullptr, nullptr);
  state.windows.CurrentPage().cellsAtLastKW = 3;
  std::strcpy(state.textChoices[0].text, "はい");
  std::strcpy(state.textChoices[0].label, "yes");
  std::strcpy(state.textChoices[2].text, "いいえ");
  std::strcpy(state.textChoices[2].label, "no");
  CSelect select;
  ASSERT_EQ(select.LayoutTextChoices(state, nullptr, nullptr), 2);
  const MessagePage& page = state.windows.CurrentPage();
  ring.PushEntry(page, 0, state.windows.settings[0], 0);  // as SltRun stores it

  EXPECT_EQ(EntryText(ring.SlotOf(0)), "はい\nいいえ\n");
  ASSERT_EQ(history->OpenBacklog(), 1);
  Frame();
  CDirectDrawSurface& entry = history->EntrySurface(0);
  // Two lines of 21 pixels: y 9 and 9 + 21 + 9, drawn 3 lower.
  EXPECT_TRUE(HasInkRow(entry, 3 + 9 + 1, 8, 100));
  EXPECT_TRUE(HasInkRow(entry, 3 + 39 + 1, 8, 100));
  EXPECT_FALSE(HasInkRow(entry, 3 + 39 + 21, 8, 100));
  EXPECT_EQ(history->Layout(0).height, 3 + 60 + 10);
}

TEST(HistoryBar, HitTestTable) {
  // Thumb at 140, 51.6 long: it takes 141 … 195.
  struct Case {
    int x, y, part;
  } cases[] = {
      {790, 10, 1},  {781, 1, 1},   {799, 19, 1},  {780, 10, 0},  {790, 0, 0},   {790, 20, 0},
      {790, 21, 2},  {790, 39, 2},  {790, 40, 0},  {790, 41, 6},  {790, 140, 6}, {790, 141, 5},
      {781, 195, 5}, {790, 196, 7}, {790, 559, 7}, {790, 560, 0}, {790, 561, 4}, {790, 579, 4},
      {790, 580, 0}, {790, 581, 3}, {799, 599, 3}, {500, 300, 0}, {780, 300, 0}, {781, 300, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(CHistory::HitTestBar(c.x, c.y, 140, 51.6), c.part) << c.x << "," << c.y;
  // A thumb at the top of the track still leaves the buttons theirs.
  EXPECT_EQ(CHistory::HitTestBar(790, 30, 40, 516), 2);
  EXPECT_EQ(CHistory::HitTestBar(790, 41, 40, 516), 5);
  EXPECT_EQ(CHistory::HitTestBar(790, 559, 40, 516), 5);
  EXPECT_EQ(CHistory::HitTestBar(790, 40, 40, 516), 0);
}

TEST_F(BacklogTest, PageUpAndDownStayWithinTheEntries) {
  for (int i = 0; i < 3; ++i) PushNumbered(i);
  ASSERT_EQ(history->OpenBacklog(), 1);
  struct Step {
    int key, position;
    bool open;
  } steps[] = {{VK_PRIOR, 1, true}, {VK_PRIOR, 0, true}, {VK_PRIOR, 0, true}, {VK_NEXT, 1, true},
               {VK_NEXT, 2, true},  {VK_PRIOR, 1, true}, {VK_NEXT, 2, true},  {VK_NEXT, 2, false}};
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(history->IsOpen(), s.open);
    EXPECT_EQ(history->Position(), s.position);
    Frame();
  }
}

// Ten entries (thumb 51.6 long): a part held with the left button acts every frame while the
// cursor stays on it, and the position stays within 0 … 9.
TEST_F(BacklogTest, HeldScrollBarPartsMoveThePositionEachFrame) {
  struct Case {
    int start, x, y, frames, expected;
  } cases[] = {
      {9, 790, 10, 1, 4},  {9, 790, 10, 2, 0},  {9, 790, 10, 3, 0},  {9, 790, 30, 3, 6},
      {0, 790, 590, 1, 5}, {0, 790, 590, 4, 9}, {0, 790, 570, 2, 2}, {9, 790, 300, 2, 7},
      {0, 790, 300, 3, 3}, {0, 790, 570, 20, 9},
  };
  for (const Case& c : cases) {
    Renew();
    for (int i = 0; i < 10; ++i) PushNumbered(i);
    ASSERT_EQ(history->OpenBacklog(), 1);
    for (int i = 9; i > c.start; --i) Key(VK_PRIOR);
    ASSERT_EQ(history->Position(), c.start);
    Mouse(WM_LBUTTONDOWN, c.x, c.y);
    for (int f = 0; f < c.frames; ++f) Frame();
    EXPECT_EQ(history->Position(), c.expected) << c.start << " " << c.y << " " << c.frames;
    EXPECT_TRUE(history->IsOpen());
    Mouse(WM_LBUTTONUP, c.x, c.y);
    Frame();
    EXPECT_EQ(history->Position(), c.expected);
    history->Close();
  }
}

TEST_F(BacklogTest, AHeldPartActsOnlyWhileTheCursorStaysOnIt) {
  for (int i = 0; i < 10; ++i) PushNumbered(i);
  ASSERT_EQ(history->OpenBacklog(), 1);
  Mouse(WM_LBUTTONDOWN, 790, 30);  // one up
  Frame();
  EXPECT_EQ(history->Position(), 8);
  EXPECT_EQ(history->PressedPart(), CHistory::kUpOne);
  // The pressed button is drawn from the second column, the others from the first.
  EXPECT_EQ(Pixel(back, 785, 25), Pixel(winParts, 25, 257));
  EXPECT_EQ(Pixel(back, 785, 5), Pixel(winParts, 5, 237));
  Mouse(WM_MOUSEMOVE, 790, 570);  // onto "one down"
  Frame();
  Frame();
  EXPECT_EQ(history->Position(), 8);
  Mouse(WM_MOUSEMOVE, 790, 30);  // back onto it
  Frame();
  EXPECT_EQ(history->Position(), 7);
  Mouse(WM_LBUTTONUP, 790, 30);
  Frame();
  EXPECT_EQ(history->PressedPart(), CHistory::kNone);
  EXPECT_EQ(Pixel(back, 785, 25), Pixel(winParts, 5, 257));
}

TEST_F(BacklogTest, TheHeldThumbFollowsTheCursorAlongTheTrack) {
  for (int i = 0; i < 10; ++i) PushNumbered(i);
  ASSERT_EQ(history->OpenBacklog(), 1);
  const int top = history->ThumbTop();
  EXPECT_EQ(top, 40 + static_cast<int>(9 * 51.6));
  Mouse(WM_LBUTTONDOWN, 790, top + 3);
  ASSERT_EQ(history->PressedPart(), CHistory::kThumb);
  struct Step {
    int x, y, position;
  } steps[] = {
      {790, 48 + 155, 3},  // (203 − 48) / 51.6 = 3.003
      {790, 48 + 154, 2},
      {300, 100, 1},       // off the bar sideways, still on the track's rows
      {790, 45, 0},
      {790, 700, 0},       // off the track: stays
      {790, 559, 9},
  };
  for (const Step& s : steps) {
    Mouse(WM_MOUSEMOVE, s.x, s.y);
    Frame();
    EXPECT_EQ(history->Position(), s.position) << s.x << "," << s.y;
  }
  // The thumb is drawn where the position puts it, from the pressed column: cap, body, cap.
  const int t = history->ThumbTop();
  const int body = static_cast<int>(history->ThumbLength()) + 1;
  EXPECT_EQ(Pixel(back, 785, t), Pixel(winParts, 25, 312));
  EXPECT_EQ(Pixel(back, 785, t + 1), Pixel(winParts, 25, 313));
  EXPECT_EQ(Pixel(back, 785, t + 2), Pixel(winParts, 25, 314));
  EXPECT_EQ(Pixel(back, 785, t + 1 + body), Pixel(winParts, 25, 314));
  EXPECT_EQ(Pixel(back, 785, t + 2 + body), Pixel(winParts, 25, 315));
  EXPECT_EQ(Pixel(back, 785, t + 3 + body), Pixel(winParts, 25, 316));
}

TEST_F(BacklogTest, LayoutStopsOnceTheEntriesFillTheScreen) {
  // Entries of three lines: 3 + 3 × 30 + 10 = 103 high, 123 apart.
  for (int i = 0; i < 12; ++i) {
    PageSpec spec;
    spec.text = "あ\nい\nう";
    Push(spec);
  }
  ASSERT_EQ(history->OpenBacklog(), 1);
  for (int i = 0; i < 11; ++i) Key(VK_PRIOR);
  Frame();
  ASSERT_EQ(history->Position(), 0);
  EXPECT_EQ(history->Layout(0).height, 103);
  // 5 × 123 = 615 passes 600 after the fifth entry.
  EXPECT_EQ(history->LaidOut(), 5);
  EXPECT_EQ(history->Layout(4).y, 4 * 123);
  EXPECT_EQ(history->Layout(5).visible, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(history->Layout(i).slot, ring.SlotOf(i));
}

TEST_F(BacklogTest, ClearingWhileOpenClosesFirst) {
  PushNumbered(0);
  ASSERT_EQ(history->OpenBacklog(), 1);
  Frame();
  history->Clear();
  EXPECT_FALSE(history->IsOpen());
  EXPECT_EQ(history->Count(), 0);
  EXPECT_EQ(gameTask.suspended, 0);
  Frame();
}

// Entry k holds k + 1 characters, so every picture tells which entry it shows. Scrolling draws
// only the entries new to the view, and every entry keeps showing its own text.
TEST_F(BacklogTest, ScrollingDrawsOnlyTheEntriesNewToTheViewAndEachShowsItsOwnText) {
  std::vector<std::string> texts;
  for (int k = 0; k < 12; ++k) {
    std::string t;
    for (int i = 0; i <= k; ++i) t += "あ";
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    PageSpec spec;
    spec.text = t.c_str();
    Push(spec);
  }
  ASSERT_EQ(history->OpenBacklog(), 1);
  Frame();
  EXPECT_EQ(history->PagesDrawn(), 1);
  struct Step {
    int wheel, drawn;
  } steps[] = {{120, 2}, {120, 3}, {120, 4}, {-120, 4}, {-120, 4}, {120, 4}, {120, 4}};
  const int row = 3 + 9 + 5;
  for (const Step& s : steps) {
    Wheel(s.wheel);
    Frame();
    EXPECT_EQ(history->PagesDrawn(), s.drawn) << history->Position();
    for (int i = 0; i < history->LaidOut(); ++i) {
      const int k = history->Position() + i;  // entry k was pushed k-th
      CDirectDrawSurface& entry = history->EntrySurface(i);
      EXPECT_NE(entry.alpha.At(8 + k * 22 + 10, row), 0) << "entry " << k;
      EXPECT_EQ(entry.alpha.At(8 + (k + 1) * 22 + 10, row), 0) << "entry " << k;
      const int y = history->Layout(i).y + row;
      EXPECT_EQ(Pixel(back, 8 + k * 22 + 10, y), Pixel(entry, 8 + k * 22 + 10, row)) << "entry " << k;
    }
  }
  // Eight entries at most, with a picture each.
  for (int i = 0; i < 12; ++i) Wheel(120);
  Frame();
  EXPECT_EQ(history->Position(), 0);
  EXPECT_EQ(history->LaidOut(), 8);
}

TEST_F(BacklogTest, AFullReceiverListRefusesTheOpeningAndLeavesTheGameRunning) {
  PushNumbered(0);
  std::vector<std::unique_ptr<CMsgReceiver>> others;
  while (receivers.Count() < CMsgReceiverList::kCapacity) {
    others.push_back(std::make_unique<CMsgReceiver>("other"));
    receivers.AddReceiver(others.back().get(), 0);
  }
  EXPECT_EQ(history->OpenBacklog(), 0);
  EXPECT_FALSE(history->IsOpen());
  EXPECT_EQ(gameTask.suspended, 0);
  EXPECT_EQ(gameReceiver.disabled, 0);
  EXPECT_FALSE(tasks.Contains(history.get()));
  EXPECT_TRUE(weatherCalls.empty());
  for (auto& r : others) receivers.Forget(r.get());
  EXPECT_EQ(history->OpenBacklog(), 1);
}
