// A backlog with everything it needs made by the test: an 800 × 600 back buffer and scene in
// 32-bit colour, a WIN_PARTS picture in which every pixel has its own colour, one name chip,
// a font whose characters are solid blocks, a task list and receiver list with a stand-in game
// screen, and (on request) a sound device on the virtual clock with a voice archive.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "audio/sound_manager.h"
#include "graphics/pixel_format.h"
#include "graphics/surface.h"
#include "persist/system_data.h"
#include "platform/headless/wav_writer.h"
#include "platform/messages.h"
#include "resources/archive.h"
#include "test_archive.h"
#include "text/backlog_history.h"
#include "text/backlog_ring.h"
#include "text/font_draw.h"
#include "text/glyph_source.h"
#include "text/name_plates.h"

namespace backlogtest {

// Every character is a solid block one pixel inside its cell.
class BlockGlyphs : public IGlyphSource {
 public:
  bool Render(const GlyphRequest& request, GlyphImage& image) override;
};

uint32_t Pixel(const CDirectDrawSurface& s, int x, int y);

struct PageSpec {
  const char* text = "";
  const char* speaker = "";
  const char* voices[3] = {"", "", ""};
};

class BacklogTest : public ::testing::Test {
 protected:
  static constexpr int kChipX = 56, kChipY = 0;

  void SetUp() override;
  void TearDown() override;
  // A fresh fixture for the next case of a table.
  void Renew() {
    TearDown();
    SetUp();
  }

  // A page as the message window makes it, pushed from cell firstCell on.
  MessagePage MakePage(const PageSpec& spec);
  void Push(const PageSpec& spec, int firstCell = 0);
  void PushNumbered(int n);  // text "e<n>"
  void Frame();              // phase 0 and phase 1 of every task
  int Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void Wheel(int delta);
  void Key(int vk) { Send(WM_KEYUP, static_cast<WPARAM>(vk)); }
  void Mouse(UINT message, int x, int y) { Send(message, 0, MakeLParam(x, y)); }
  // The first text of the entry at a ring slot, as stored.
  std::string EntryText(int slot) const;
  // Sound: a device following the virtual clock and a voice archive with these files.
  void UseSound(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);
  // A page "あ" with the voice v.wav.
  static PageSpec VoicedPage() {
    PageSpec spec;
    spec.text = "あ";
    spec.voices[0] = "v.wav";
    return spec;
  }
  // That page pushed, the backlog opened on it and one frame run.
  void OpenOnAVoicedPage() {
    Push(VoicedPage());
    ASSERT_EQ(history->OpenBacklog(), 1);
    Frame();
  }

  BlockGlyphs glyphs;
  CFontDraw font;
  SystemData options;
  WindowSettings settings;
  CDirectDrawSurface back, scene, winParts, chips;
  CNamePlateTable plates;
  CBacklogRing ring;
  CTaskManager tasks;
  CMsgReceiverList receivers;
  CTask gameTask;
  CMsgReceiver gameReceiver{"CGameMain"};
  std::unique_ptr<CSoundManager> sound;
  std::unique_ptr<CVirtualSoundPump> pump;
  CArchive voiceArchive;
  fixture::TestArchive voiceFile;
  std::vector<bool> weatherCalls, gameCalls;
  int pendingCalls = 0;
  std::unique_ptr<CHistory> history;
  HistoryDeps deps;
};

// A PCM WAV of silence of the given length.
std::vector<uint8_t> SilentWav(uint32_t frames);

}  // namespace backlogtest
