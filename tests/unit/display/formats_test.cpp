#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/krv_window.h"
#include "graphics/display_format.h"
#include "graphics/draw.h"
#include "platform/headless/headless_host.h"

namespace {

// Colours whose channels are 0 or 255 are exact in every pixel format.
void DrawKnownPicture(CDirectDrawSurface& s) {
  s.FillRect(0, 0, 800, 600, 0, 0, 255);
  s.FillRect(10, 10, 300, 200, 255, 0, 0);
  s.FillRect(200, 150, 401, 333, 0, 255, 0);
  s.FillRect(599, 0, 201, 600, 255, 255, 255);
  s.FillRect(1, 599, 3, 1, 255, 0, 255);
}

// The same picture drawn into the back buffer in each format reaches the headless screen as the
// same picture, frame after frame (the later frames carry only their dirty part).
TEST(DisplayFormats, EveryFormatShowsTheSamePicture) {
  const int previous = GetDisplayFormatCode();
  struct Case {
    int format;
    int useDib;
  } cases[] = {{8888, 0}, {888, 0}, {565, 0}, {555, 0}, {8888, 1}};
  std::vector<uint32_t> reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.useDib ? 0 : c.format);
    HeadlessHost host;
    IHost* before = GetHost();
    SetHost(&host);
    SetDisplayFormatCode(c.format);
    {
      CKRVWindow window;
      CDirectDrawManager manager;
      CDraw draw(manager);
      draw.Init(&window, 800, 600, 0, CDirectDrawSurface::kCapsSystemMemory, c.useDib);
      ASSERT_EQ(draw.BackBufferFormat(), c.useDib ? 0 : c.format);
      DrawKnownPicture(*draw.BackBuffer());
      draw.Present();
      draw.BackBuffer()->FillRect(700, 500, 20, 20, 0, 0, 0);  // a small change next frame
      draw.Present();
    }
    std::vector<uint32_t> screen;
    int w = 0, h = 0;
    host.CaptureScreen(screen, w, h);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    EXPECT_EQ(screen[0], 0xFF0000FFu);
    EXPECT_EQ(screen[size_t(20) * 800 + 20], 0xFFFF0000u);
    EXPECT_EQ(screen[size_t(510) * 800 + 710], 0xFF000000u);
    EXPECT_EQ(screen[size_t(599) * 800 + 2], 0xFFFF00FFu);
    if (reference.empty()) reference = screen;
    else EXPECT_TRUE(screen == reference);
    SetHost(before);
  }
  SetDisplayFormatCode(previous);
}

}  // namespace
