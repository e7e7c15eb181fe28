// Draws one page in each of the four looks with IPAGothic and saves the
// pictures under the build folder (text_shots/), for looking at them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "font_config.h"
#include "graphics/pixel_format.h"
#include "graphics/surface.h"
#include "persist/system_data.h"
#include "platform/headless/png_writer.h"
#include "text/font_draw.h"
#include "text/freetype_glyph_source.h"
#include "text/page_draw.h"
#include "text/page_text.h"

namespace {

// No picture is compared with a stored one: the test only asks that each look leaves enough ink
// and that the files get written; the rest is for the eye.
TEST(PageShots, FourLooksOfOnePage) {
  // Declared before the font, so it is set up when Init runs and still there when the font goes.
  fixture::PrivateFontConfig fonts({fixture::kIpaGothicFile});
  ASSERT_TRUE(fonts.Ready()) << "fonts-ipafont-gothic is not installed";
  const char* buildDir = std::getenv("KRV_BUILD_DIR");
  const std::filesystem::path dir =
      (buildDir ? std::filesystem::path(buildDir) : std::filesystem::temp_directory_path()) / "text_shots";
  std::filesystem::create_directories(dir);

  CFontDraw font;
  font.Init();
  MessagePage page;
  WindowSettings settings;
  AppendText(page, settings, "「今日は、いい天気ですね。」", nullptr, nullptr);
  AppendText(page, settings, "\n", nullptr, nullptr);
  AppendRuby(page, settings, "向日葵", "ひまわり", nullptr, nullptr);
  AppendText(page, settings, "が咲く丘の上で、彼女はそう言って笑った。ABC 123 ｶﾀｶﾅ", nullptr, nullptr);
  AppendText(page, settings, "\n漢字かなカナ混じりの文章を三行目まで描いてみる。", nullptr, nullptr);

  // The shadow goes with the two looks without an outline, and bold is tried once, in the last.
  struct Look { const char* name; int antiAlias, outline, shadow, bold; } looks[] = {
      {"plain", 0, 0, 1, 0}, {"antialiased", 1, 0, 1, 0}, {"outlined", 0, 1, 0, 0}, {"outlined_antialiased", 1, 1, 0, 1}};
  for (const auto& look : looks) {
    SystemData options;
    options.antiAlias = look.antiAlias;
    options.outline = look.outline;
    options.shadow = look.shadow;
    options.bold = look.bold;
    // This names another face than the font file set up above, so what gets drawn depends on the
    // name being resolved to it.
    std::strcpy(options.fontFace, "ＭＳ ゴシック");
    CDirectDrawSurface layer, screen;
    ASSERT_EQ(layer.CreateInFormat(800, 200, CDirectDrawSurface::kCapsSystemMemory, kFormat8888), 0);
    ASSERT_EQ(screen.CreateInFormat(800, 200, CDirectDrawSurface::kCapsSystemMemory, kFormat8888), 0);
    // A backdrop that grows lighter downwards, from 40, 70, 120 to 139, 136, 120, shows how soft
    // edges mix with different colours.
    for (int y = 0; y < 200; ++y) screen.FillRect(0, y, 800, 1, 40 + y / 2, 70 + y / 3, 120);
    PageDrawContext context{&font, &options, nullptr, 0};
    DrawPage(&layer, page, 0, 0, false, context);
    screen.Blt(0, 0, 800, 200, &layer, 0, 0, 2);
    // Counted on the layer, since the backdrop covers the whole screen surface.
    int inked = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 800; ++x) inked += layer.alpha.At(x, y) != 0;
    EXPECT_GT(inked, 2000) << look.name;
    std::vector<uint32_t> pixels(800 * 200);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 800; ++x) {
        const uint8_t* p = screen.Row(y) + 4 * x;
        // Turns blue, green, red bytes into one 0xAARRGGBB word with full opacity.
        pixels[y * 800 + x] = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
      }
    const std::string path = (dir / (std::string(look.name) + ".png")).string();
    EXPECT_TRUE(WritePngRgb32(path, pixels.data(), 800, 200)) << path;
    // The first line enlarged four times, to look at the edges.
    std::vector<uint32_t> zoom(800 * 160);
    // Repeats pixels instead of smoothing them; the last one, (799, 159), comes from (199, 39), so
    // the picture shows the top left 200 × 40.
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 800; ++x) zoom[y * 800 + x] = pixels[(y / 4) * 800 + x / 4];
    const std::string zoomPath = (dir / (std::string(look.name) + "_zoom.png")).string();
    EXPECT_TRUE(WritePngRgb32(zoomPath, zoom.data(), 800, 160)) << zoomPath;
  }
}

}  // namespace
