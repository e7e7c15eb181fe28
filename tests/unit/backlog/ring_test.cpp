// The ring of entries: what an entry keeps of a page, and the ring's order when it overflows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <cstdlib>

#include "script/message_window_hook.h"
#include "script/parsed_command.h"
#include "script/script_commands.h"
#include "state/script_state.h"
#include "text/backlog_ring.h"
#include "text/message_window.h"
#include "text/page_text.h"

namespace {

std::string Text(const MessagePage& p) {
  std::string s;
  for (int i = 0; i < p.cellCount; ++i) s += p.cells[i].text;
  return s;
}

MessagePage Numbered(int n) {
  MessagePage page;
  AppendText(page, WindowSettings{}, "e" + std::to_string(n), nullptr, nullptr);
  return page;
}

}  // namespace

TEST(BacklogRing, The101stEntryOverwritesTheOldestAndTheCountStaysAt100) {
  CBacklogRing ring;
  for (int i = 0; i < 101; ++i) ring.PushEntry(Numbered(i), 0, WindowSettings{}, 0);
  EXPECT_EQ(ring.Count(), 100);
  EXPECT_EQ(ring.WriteIndex(), 1);
  EXPECT_EQ(Text(ring.Slot(0).page), "e100");  // slot of the first entry now holds the newest
  EXPECT_EQ(Text(ring.At(0)->page), "e1");     // oldest still kept
  EXPECT_EQ(Text(ring.At(99)->page), "e100");  // newest
  EXPECT_EQ(ring.At(100), nullptr);
  EXPECT_EQ(ring.At(-1), nullptr);
  for (int p = 0; p < 100; ++p) EXPECT_EQ(Text(ring.At(p)->page), "e" + std::to_string(p + 1)) << p;

  ring.Clear();
  EXPECT_EQ(ring.Count(), 0);
  EXPECT_EQ(ring.At(0), nullptr);
  ring.PushEntry(Numbered(7), 0, WindowSettings{}, 2);
  EXPECT_EQ(Text(ring.At(0)->page), "e7");
  EXPECT_EQ(ring.At(0)->window, 2);
}

// A page holding "ab", then "漢字" with ruby "かんじ", then "cd": the entry keeps the cells from
// the first new one on, with the ruby only when its base is among them.
TEST(BacklogRing, AnEntryKeepsOnlyTheNewCellsAndTheRubyOverThem) {
  WindowSettings settings;
  MessagePage page;
  AppendText(page, settings, "ab", nullptr, nullptr);
  AppendRuby(page, settings, "漢字", "かんじ", nullptr, nullptr);
  AppendText(page, settings, "cd", nullptr, nullptr);
  ASSERT_EQ(page.cellCount, 6);

  struct Case {
    int first;
    const char* text;
    int rubies;
    int rubyFirstCell;
  } cases[] = {
      {0, "ab漢字cd", 1, 2}, {2, "漢字cd", 1, 0}, {3, "字cd", 0, 0},
      {6, "", 0, 0},        {-4, "ab漢字cd", 1, 2}, {500, "", 0, 0},
  };
  for (const Case& c : cases) {
    CBacklogRing ring;
    ring.PushEntry(page, c.first, settings, 1);
    const BacklogEntry& e = *ring.At(0);
    EXPECT_EQ(Text(e.page), c.text) << c.first;
    ASSERT_EQ(e.page.rubyCount, c.rubies) << c.first;
    if (c.rubies) {
      EXPECT_EQ(e.page.rubies[0].firstCell, c.rubyFirstCell) << c.first;
      EXPECT_EQ(e.page.rubyCellCount, 3) << c.first;  // laid out again over the base
      const MessageCell& base = e.page.cells[c.rubyFirstCell];
      EXPECT_LT(e.page.rubyCells[0].y, base.y) << c.first;
    } else {
      EXPECT_EQ(e.page.rubyCellCount, 0) << c.first;
    }
    if (e.page.cellCount > 0) {
      EXPECT_EQ(e.page.cells[0].x, settings.originX) << c.first;  // typeset from the start again
    }
    EXPECT_EQ(ring.At(0)->window, 1);
  }
}

TEST(BacklogRing, AnEntryIsTypesetWithItsOwnWindowSettingsFromTheFirstLine) {
  WindowSettings settings;
  settings.originX = 12;
  settings.originY = 5;
  settings.charWidth = 30;
  settings.charHeight = 30;
  MessagePage page;
  AppendText(page, settings, "あ\nいう\nえ", nullptr, nullptr);
  ASSERT_GT(page.cells[2].y, page.cells[0].y);  // "い" on the second line of the window's page

  CBacklogRing ring;
  ring.PushEntry(page, 2, settings, 0);
  const MessagePage& e = ring.At(0)->page;
  ASSERT_EQ(Text(e), "いう\nえ");
  EXPECT_EQ(e.cells[0].x, 12);
  EXPECT_EQ(e.cells[0].y, 5 + 9);  // the first line of the entry
  EXPECT_EQ(e.cells[1].x, 12 + 31);
  EXPECT_EQ(e.cells[3].y, 5 + 30 + 18);
  EXPECT_EQ(e.bottom, 5 + 30 + 18 + 30);
  EXPECT_EQ(e.right, 12 + 31 + 30);
  EXPECT_EQ(ring.At(0)->settings.charWidth, 30);
}

TEST(BacklogRing, SpeakerAndVoicesComeAlongAndStayTerminated) {
  MessagePage page;
  AppendText(page, WindowSettings{}, "やあ", nullptr, nullptr);
  std::strcpy(page.speakerName, "Aki");
  page.speakerIndex = 3;
  RecordVoice(page, 1, "voice02.ogg");
  std::memset(page.voices[2], 'x', sizeof page.voices[2]);  // unterminated, as a damaged save could give
  CBacklogRing ring;
  ring.PushEntry(page, 0, WindowSettings{}, 0);
  const MessagePage& e = ring.At(0)->page;
  EXPECT_STREQ(e.speakerName, "Aki");
  EXPECT_EQ(e.speakerIndex, 3);
  EXPECT_STREQ(e.voices[0], "");
  EXPECT_STREQ(e.voices[1], "voice02.ogg");
  EXPECT_EQ(std::strlen(e.voices[2]), sizeof e.voices[2] - 1);
}

// The message window's click waits store their text here: each entry holds what came after
// the previous wait, laid out from the first line in the window's size of that moment.
TEST(BacklogRing, ClickWaitsOfTheMessageWindowFillTheRing) {
  CBacklogRing ring;
  MessageWindowDeps deps;
  deps.backlog = &ring;
  CMessageWindow window(deps);
  ScriptState state;
  state.Reset();
  auto numbers = [](const char* t) { return std::atoi(t); };
  auto run = [&](ScriptCommandId id, const char* tag) {
    ParsedCommand c;
    ParseTag(tag, c);
    RunWindowCommand(window, state, id, c, numbers);
  };
  window.Append(state, "あい");
  run(ScriptCommandId::kKW, "<KW>");
  state.windows.settings[0].charWidth = state.windows.settings[0].charHeight = 24;  // WinFontSize 3, 3
  window.Append(state, "\nう");
  run(ScriptCommandId::kWinRubi, "<WinRubi 漢字,かんじ>");
  run(ScriptCommandId::kKW, "<KW>");

  ASSERT_EQ(ring.Count(), 2);
  EXPECT_EQ(Text(ring.At(0)->page), "あい");
  const MessagePage& second = ring.At(1)->page;
  ASSERT_EQ(Text(second), "\nう漢字");
  EXPECT_EQ(second.cells[1].width, 24);
  EXPECT_EQ(ring.At(1)->settings.charWidth, 24);
  // The leading "\n" ends an empty first line; "う" starts the second, from the left edge.
  EXPECT_EQ(second.cells[1].x, 0);
  ASSERT_EQ(second.rubyCount, 1);
  EXPECT_EQ(second.rubies[0].firstCell, 2);
  EXPECT_EQ(second.rubyCellCount, 3);
}
