// The world of the game-screen tests: a task list and receiver list on the virtual clock, an
// 800 × 600 back buffer, the screens' cross-fade, a font with synthetic glyphs, a variable
// table, and pictures written into a folder of the test's own (loaded from disk).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "bmp_fixture.h"
#include "effects/transitions/fades.h"
#include "graphics/display_format.h"
#include "graphics/surface.h"
#include "persist/system_data.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "screens/screen_deps.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"
#include "../text/synthetic_glyphs.h"
#include "text/font_draw.h"

namespace screens_test {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Pixel of a 32-bit surface (the tests run in format 8888).
inline Rgb PixelAt(const CDirectDrawSurface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + x * 4;
  return {p[2], p[1], p[0]};
}

// The colour that the coded fixtures give pixel (x, y): it tells the position back.
inline Rgb Coded(int x, int y) { return {x / 3, y, 77}; }

inline bool SamePixels(const CDirectDrawSurface& a, const CDirectDrawSurface& b, int x0 = 0, int y0 = 0, int w = 800,
                       int h = 600) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      if (!(PixelAt(a, x, y) == PixelAt(b, x, y))) return false;
  return true;
}

class ScreensWorld : public testing::Test {
 protected:
  ScreensWorld() : binding(table) {
    UseVirtualClock(start_);
    SetDisplayFormatCode(8888);
    char pattern[] = "/tmp/krv_screens_XXXXXX";
    folder = mkdtemp(pattern);
    char here[4096];
    previousDir_ = getcwd(here, sizeof here) ? here : ".";
    EXPECT_EQ(chdir(folder.c_str()), 0);
    back.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
    env.tasks = &tasks;
    env.receivers = &receivers;
    cross = std::make_unique<CCrossTransition>(&env);
    // Every character is a solid block in the upper left of its cell.
    for (uint32_t c : std::u32string(U"0123456789+-月日曜火水木金土"))
      glyphs.Set(c, SyntheticGlyphs::Block(2, 2, 20, 20));
    font.Init(&glyphs);
    options.windowColour[0] = 0, options.windowColour[1] = 0, options.windowColour[2] = 255;
    options.windowOpacity = 128;
    deps.tasks = &tasks;
    deps.receivers = &receivers;
    deps.backBuffer = &back;
    deps.font = &font;
    deps.options = &options;
    deps.variables = &binding;
    deps.cross = cross.get();
    deps.gameReceiver = &gameReceiver;
    deps.skipping = [this] { return skipping; };
    deps.enableCommand = [this](int command, bool on) { commands.emplace_back(command, on); };
    deps.inRecollection = [this] { return recollection; };
  }
  ~ScreensWorld() override {
    tasks.Clear();
    UseRealClock();
    if (chdir(previousDir_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previousDir_;
    std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << folder;
  }

  // "name,initial,min,max" lines after the heading.
  void Variables(const std::string& rows) { table.LoadFromText("name,initial,min,max\r\n" + rows); }
  int Value(const char* name) { return table.GetValue(name); }
  void Set(const char* name, int value) { table.SetValue(name, value); }

  // Moves the clock to ms after the start and runs one frame.
  void FrameAt(uint32_t ms) {
    const uint32_t target = start_ + ms, now = TimeGetTime();
    if (target > now) AdvanceVirtualClock(target - now);
    tasks.Run(0);
    tasks.Run(1);
    tasks.EndFrame();
  }
  // Frames every 33 ms from the current time until ms after the start.
  void RunUntil(uint32_t ms) {
    while (Now() + 33 <= ms) FrameAt(Now() + 33);
    FrameAt(ms);
  }
  uint32_t Now() const { return TimeGetTime() - start_; }
  int Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return receivers.Dispatch(nullptr, message, wParam, lParam);
  }
  int Click(int x, int y) {
    Send(WM_MOUSEMOVE, 0, MakeLParam(x, y));
    Send(WM_LBUTTONDOWN, 0, MakeLParam(x, y));
    return Send(WM_LBUTTONUP, 0, MakeLParam(x, y));
  }
  // Fills the back buffer with the coded picture (the game screen before a screen opens).
  void PaintCodedBackBuffer() {
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        Rgb c = Coded(x, y);
        back.FillRect(x, y, 1, 1, c.r, c.g, c.b);
      }
  }
  void WriteFlatBmp(const char* name, int w, int h, Rgb c) {
    ASSERT_TRUE(fixture::WriteFileBytes(name, fixture::MakeFlatBmp24(w, h, c.r, c.g, c.b)));
  }
  void WriteCodedBmp(const char* name, int w, int h) {
    ASSERT_TRUE(fixture::WriteFileBytes(name, fixture::MakeBmp24(w, h, [](int x, int y, uint8_t* p) {
      Rgb c = Coded(x, y);
      p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r);
    })));
  }

  CTaskManager tasks;
  CMsgReceiverList receivers;
  TransitionEnv env;
  std::unique_ptr<CCrossTransition> cross;
  CDirectDrawSurface back;
  SyntheticGlyphs glyphs;
  CFontDraw font;
  SystemData options;
  VariableTable table;
  CVariableBinding binding;
  CMsgReceiver gameReceiver{"CGameMain"};
  ScreenDeps deps;
  bool skipping = false;
  bool recollection = false;
  std::vector<std::pair<int, bool>> commands;
  std::string folder;

 private:
  uint32_t start_ = 5000;
  std::string previousDir_;
};

}  // namespace screens_test
