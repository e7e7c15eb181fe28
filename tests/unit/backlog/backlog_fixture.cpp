/*
 * Builds the surroundings a CHistory needs in a test: painted surfaces, a block font, a ring of
 * message pages, tasks, receivers and the virtual clock. SetUp fills deps with pointers to the
 * fixture's own members and hands them to a new history. Tests then push pages into the ring, let
 * time pass with Frame and send input through the receivers with Send and Wheel. UseSound is
 * optional and comes after SetUp, since it starts the sound manager made there and passes the
 * extended deps on again.
 */
#include "backlog_fixture.h"

#include <cstring>

#include "platform/clock.h"
#include "text/page_text.h"

namespace backlogtest {

// Draws a solid square whatever the character, so a test can work out pixels without a real font.
// A cell height of 24 gives a 22 by 22 square at (1, 1) with an advance of 24; heights of 2 or
// less still give one pixel.
bool BlockGlyphs::Render(const GlyphRequest& request, GlyphImage& image) {
  image = GlyphImage{};
  const int size = std::max(1, request.cellHeight - 2);
  image.left = 1;
  image.top = 1;
  image.width = size;
  image.height = size;
  image.advance = request.cellHeight;
  image.bits.assign(static_cast<size_t>(size) * size, 1);
  return true;
}

// Valid only for surfaces of four bytes per pixel and for coordinates inside them.
uint32_t Pixel(const CDirectDrawSurface& s, int x, int y) {
  uint32_t v;
  std::memcpy(&v, s.Row(y) + 4 * x, 4);
  return v;
}

void BacklogTest::SetUp() {
  // Also run again by table-driven tests for each case: everything starts afresh.
  UseVirtualClock(1000);
  for (CDirectDrawSurface* s : {&back, &scene, &winParts, &chips}) s->Release();
  ring.Clear();
  weatherCalls.clear();
  gameCalls.clear();
  pendingCalls = 0;
  options = SystemData{};
  gameTask.suspended = 0;
  gameReceiver.disabled = 0;
  deps = HistoryDeps{};
  // Created but not initialised; only UseSound starts it.
  sound = std::make_unique<CSoundManager>();
  font.Init(&glyphs);
  std::strcpy(options.fontFace, "IPAGothic");
  options.windowColour[0] = 40, options.windowColour[1] = 80, options.windowColour[2] = 120;
  options.windowOpacity = 128;

  const uint32_t caps = CDirectDrawSurface::kCapsSystemMemory;
  // A failed ASSERT leaves SetUp at once, so the painting below can rely on the surface being
  // there.
  ASSERT_EQ(back.CreateInFormat(800, 600, caps, kFormat8888), 0);
  ASSERT_EQ(scene.CreateInFormat(800, 600, caps, kFormat8888), 0);
  back.FillRect(0, 0, 800, 600, 200, 0, 0);     // the game screen with its windows
  scene.FillRect(0, 0, 800, 600, 0, 0, 200);    // the layers alone
  scene.FillRect(100, 100, 50, 50, 250, 250, 0);
  // Every WIN_PARTS pixel its own colour, fully opaque.
  ASSERT_EQ(winParts.CreateInFormat(60, 320, caps, kFormat8888), 0);
  // x * 4 reaches 236 and y & 255 repeats after 256 rows, so the third component tells the two
  // parts apart: (10, 44) gets 40, 44, 128 and (10, 300) gets 40, 44, 192.
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 60; ++x) winParts.FillRect(x, y, 1, 1, x * 4, y & 255, 128 + (y >> 8) * 64);
  winParts.alpha.Create(60, 320);
  winParts.alpha.Fill(255);
  ASSERT_EQ(chips.CreateInFormat(112, 32, caps, kFormat8888), 0);
  chips.FillRect(0, 0, 112, 32, 0, 255, 0);
  chips.FillRect(kChipX, kChipY, 56, 32, 250, 100, 50);
  chips.alpha.Create(112, 32);
  chips.alpha.Fill(255);
  const std::string table = "Aki,56,0\r\n";
  plates.Parse(reinterpret_cast<const uint8_t*>(table.data()), table.size());

  tasks.Add(&gameTask, kPriorityNormal);
  receivers.AddReceiver(&gameReceiver, 0);

  deps.ring = &ring;
  deps.backBuffer = &back;
  deps.scenePicture = &scene;
  deps.winParts = &winParts;
  deps.nameChips = &chips;
  deps.namePlates = &plates;
  deps.font = &font;
  deps.options = &options;
  deps.tasks = &tasks;
  deps.receivers = &receivers;
  deps.gameTask = &gameTask;
  deps.gameReceiver = &gameReceiver;
  // The callbacks only record: the two pause lists keep the arguments in call order, and the
  // pending actions are counted. They capture this, so the history must not outlive the fixture.
  deps.pauseGame = [this](bool p) { gameCalls.push_back(p); };
  deps.pauseWeather = [this](bool p) { weatherCalls.push_back(p); };
  deps.pendingActions = [this] { ++pendingCalls; };
  history = std::make_unique<CHistory>();
  history->SetDeps(deps);
}

// The history goes first because its deps point at the other members, and the pump before the
// sound manager whose device it was built on. The clock is global and goes back to real time for
// the next test.
void BacklogTest::TearDown() {
  history.reset();
  pump.reset();
  sound.reset();
  tasks.Remove(&gameTask);
  receivers.Forget(&gameReceiver);
  UseRealClock();
}

MessagePage BacklogTest::MakePage(const PageSpec& spec) {
  MessagePage page;
  // Copies at most one byte less than the array holds, so longer names and voice names are cut.
  std::strncpy(page.speakerName, spec.speaker, sizeof page.speakerName - 1);
  for (int i = 0; i < 3; ++i) std::strncpy(page.voices[i], spec.voices[i], sizeof page.voices[i] - 1);
  AppendText(page, settings, spec.text, nullptr, nullptr);
  return page;
}

void BacklogTest::Push(const PageSpec& spec, int firstCell) { ring.PushEntry(MakePage(spec), firstCell, settings, 0); }

void BacklogTest::PushNumbered(int n) {
  // A named string, so that its characters still exist while Push reads them.
  std::string text = "e" + std::to_string(n);
  PageSpec spec;
  spec.text = text.c_str();
  Push(spec);
}

// One frame at about 30 per second. The clock moves first, so both task passes see the new time.
void BacklogTest::Frame() {
  AdvanceVirtualClock(33);
  tasks.Run(0);
  tasks.Run(1);
  tasks.EndFrame();
}

int BacklogTest::Send(UINT message, WPARAM wParam, LPARAM lParam) {
  return receivers.Dispatch(nullptr, message, wParam, lParam);
}

void BacklogTest::Wheel(int delta) {
  // The wheel distance travels in the high 16 bits of wParam. Going through 16-bit types drops the
  // sign extension: -120 becomes 0xFF88 and wParam 0xFF880000. The position is the middle of the
  // 800 by 600 screen.
  Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16,
       MakeLParam(400, 300));
}

// Joins the cells of the page in that slot, to compare with the text that was pushed.
std::string BacklogTest::EntryText(int slot) const {
  const MessagePage& p = ring.Slot(slot).page;
  std::string s;
  for (int i = 0; i < p.cellCount; ++i) s += p.cells[i].text;
  return s;
}

// A failed ASSERT here ends only this helper, not the calling test. The pump starts at the current
// virtual time.
void BacklogTest::UseSound(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  ASSERT_EQ(sound->Init(nullptr), 0);
  pump = std::make_unique<CVirtualSoundPump>(*sound->Device(), TimeGetTime());
  pump->InstallClockListener();
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> contents;
  for (auto& f : files) {
    names.push_back(f.first);
    contents.push_back(f.second);
  }
  ASSERT_TRUE(voiceFile.Write("backlog_voices", names, contents, voiceArchive));
  deps.sound = sound.get();
  deps.voices = &voiceArchive;
  history->SetDeps(deps);
}

std::vector<uint8_t> SilentWav(uint32_t frames) {
  const uint32_t data = frames * 4;
  // Zero is silence in signed 16-bit PCM, so only the 44 header bytes need filling in. One second,
  // 44100 frames, makes 176400 data bytes and an image of 176444.
  std::vector<uint8_t> w(44 + static_cast<size_t>(data), 0);
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) w[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::memcpy(&w[0], "RIFF", 4);
  put(4, 36 + data, 4);
  std::memcpy(&w[8], "WAVEfmt ", 8);
  put(16, 16, 4);
  put(20, 1, 2);          // PCM
  put(22, 2, 2);          // stereo
  put(24, 44100, 4);
  put(28, 44100 * 4, 4);
  put(32, 4, 2);
  put(34, 16, 2);
  std::memcpy(&w[36], "data", 4);
  put(40, data, 4);
  return w;
}

}  // namespace backlogtest
