/*
 * Sets up what the extras screens need to run without a window: generated pictures in an archive,
 * surfaces, transitions and callbacks that record each request. SetUp puts all of it into one
 * deps, gives that to the four screens and then links the menu to the other three. Tests drive the
 * screens by Frame or RunFor, which step a virtual clock and the tasks, and by Send and the
 * clicks, which go through the receivers. At reads back the colour that ended up on the screen.
 */
#include "extras_fixture.h"

#include <cstring>

#include "bmp_fixture.h"
#include "graphics/display_format.h"
#include "graphics/pixel_format.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace extras_fixture {

namespace {

constexpr uint32_t kFrameMs = 33;

// A 32-bit picture with an opaque alpha plane, so that the alpha blits copy it as it is.
template <class Fn>
std::vector<uint8_t> Bmp32(int w, int h, Fn pixel) {
  return fixture::MakeOpaqueBmp32(w, h, [&](int x, int y, uint8_t* p) {
    Colour c = pixel(x, y);
    // Pixel bytes are stored blue first.
    p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r);
  });
}

std::vector<uint8_t> Flat(int w, int h, Colour c) { return fixture::MakeFlatBmp24(w, h, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)); }

}  // namespace

void ExtrasTest::SetUp() {
  UseVirtualClock(5000);
  // At depends on this format, since it reads four bytes per pixel.
  SetDisplayFormatCode(kFormat8888);
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> files;
  // Names and contents are matched by index, so both lists grow together here.
  auto add = [&](const std::string& name, std::vector<uint8_t> bytes) {
    names.push_back(name);
    files.push_back(std::move(bytes));
  };
  for (int page = 1; page <= 2; ++page) {
    add("cgview" + std::to_string(page) + ".bmp", Flat(800, 600, GalleryPageColour(page)));
    add("scene" + std::to_string(page) + ".bmp", Flat(800, 600, ScenePageColour(page)));
  }
  // The order of the tests shapes the regions: x from 320 is locked at any height, so the next
  // button spans 180 to 319. (200, 10) is next, (330, 10) locked, (50, 50) back and (50, 80) the
  // near-black rest.
  add("cg_scene_parts.bmp", Bmp32(448, 96, [](int x, int y) {
        if (x >= 320) return kLocked;
        if (y < 40) return x < 180 ? kPreviousLit : kNextLit;
        return x < 105 && y < 75 ? kBackLit : Colour{1, 1, 1};
      }));
  // Red 10, 11 or 12 tells which picture is on the screen.
  for (int i = 0; i < 3; ++i) add("pic" + std::to_string(i) + ".bmp", Flat(800, 600, {10 + i, 20, 30}));
  // The view's position can be read from the top-left pixel: red x mod 256, green x / 256.
  add("wide.bmp", Bmp32(1600, 600, [](int x, int) { return Colour{x & 255, x >> 8, 77}; }));
  add("app.bmp", Flat(800, 600, kMenuBackground));
  // The colour gives the position within the sheet modulo 256, so x 300 reads as red 44.
  add("app_parts.bmp", Bmp32(570, 570, [](int x, int y) { return Colour{x & 255, y & 255, 99}; }));
  add("bgm.bmp", Flat(800, 600, kRoomBackground));
  // Column 0 the playing look, from x 436 the lit look.
  add("bgm_parts.bmp", Bmp32(872, 520, [](int x, int) { return x < 436 ? Colour{250, 100, 0} : Colour{250, 200, 0}; }));

  // A failure here leaves SetUp with the screens not yet wired; the test framework then skips the
  // test body.
  ASSERT_TRUE(archive_.Write("extras_pict", names, files, pictures));

  screen.Create(800, 600);
  before.Create(800, 600);
  after.Create(800, 600);
  screen.FillRect(0, 0, 800, 600, 0, 0, 0);
  env.tasks = &tasks;
  env.receivers = &receivers;
  cross = std::make_unique<CCrossTransition>(&env);
  scroll = std::make_unique<CScrollTransition>(&env);

  deps.tasks = &tasks;
  deps.receivers = &receivers;
  deps.screen = &screen;
  deps.pictures = &pictures;
  deps.cross = cross.get();
  deps.scroll = scroll.get();
  deps.variables = &variables;
  deps.tables = &tables;
  deps.before = &before;
  deps.after = &after;
  deps.enableCommand = [this](int command, bool on) { commands[command] = on; };
  deps.setMenuText = [this](int command, const char* text) { menuTexts[command] = text; };
  deps.pictureSeen = [this](const char* name) { return seen.count(name) != 0; };
  deps.setSceneMode = [this](int mode, int number) { sceneModes.push_back({mode, number}); };
  // Records the request and answers with replayStarts, so a test can decide whether the replay
  // begins.
  deps.playScene = [this](const char* file, int number) {
    replays.push_back({file, number});
    return replayStarts;
  };
  deps.playMusic = [this](const char* file) { music.push_back(file); };
  for (CExtrasScreen* s : {static_cast<CExtrasScreen*>(&menu), static_cast<CExtrasScreen*>(&cg),
                           static_cast<CExtrasScreen*>(&bgm), static_cast<CExtrasScreen*>(&scene)})
    s->SetDeps(deps);
  menu.SetModes(&cg, &scene, &bgm);
}

void ExtrasTest::TearDown() {
  // The tasks are dropped while the screens and transitions, members of this fixture, still exist.
  tasks.Clear();
  UseRealClock();
}

// The clock moves before the tasks run, so they see the new time. Group 0 runs before group 1, and
// EndFrame closes the frame.
void ExtrasTest::Frame() {
  AdvanceVirtualClock(kFrameMs);
  tasks.Run(0);
  tasks.Run(1);
  tasks.EndFrame();
}

void ExtrasTest::RunFor(uint32_t ms) {
  // Rounds up to whole frames: 100 ms takes 4 frames, which is 132 ms.
  for (uint32_t t = 0; t < ms; t += kFrameMs) Frame();
}

void ExtrasTest::Send(UINT message, int x, int y) {
  // Packs y into the high and x into the low 16 bits, so (10, 2) becomes 0x2000A. The mask keeps a
  // negative x from overwriting y.
  receivers.Dispatch(nullptr, message, 0, static_cast<LPARAM>((y << 16) | (x & 0xFFFF)));
}

void ExtrasTest::Click(int x, int y) {
  Send(WM_MOUSEMOVE, x, y);
  Send(WM_LBUTTONDOWN, x, y);
  Send(WM_LBUTTONUP, x, y);
}

void ExtrasTest::RightClick(int x, int y) {
  Send(WM_RBUTTONDOWN, x, y);
  Send(WM_RBUTTONUP, x, y);
}

Colour ExtrasTest::At(int x, int y) const {
  uint32_t v;
  // Copying the four bytes avoids an unaligned or wrongly typed read. The top byte is ignored, so
  // 0x000A141E gives {10, 20, 30}.
  std::memcpy(&v, screen.Row(y) + x * 4, 4);
  return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
}

void ExtrasTest::GalleryEntries(int count) {
  // Replaces earlier entries. Each new one gets a single picture, with the three names used in
  // turn: entry 4 shows pic1.
  tables.cg.assign(size_t(count), ExtraCgEntry{});
  for (int i = 0; i < count; ++i) {
    ExtraPicture p;
    std::snprintf(p.name, sizeof p.name, "pic%d", i % 3);
    tables.cg[size_t(i)].pictures.push_back(p);
  }
}

}  // namespace extras_fixture
