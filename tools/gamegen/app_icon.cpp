// The application's icon: a sunflower-yellow sun setting over the sea behind a message window,
// on a rounded square. Drawn afresh at every size of the icon theme (no scaled-down copies), so
// that the small sizes stay crisp.
#include "app_icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "canvas.h"
#include "platform/headless/png_writer.h"
#include "platform/paths.h"

namespace {

// The icon on a 256-unit square, at size × size pixels.
Canvas DrawIcon(int size) {
  const float u = size / 256.0f;
  Canvas c(size, size);
  // The tile: evening sky over the sea.
  Canvas tile(size, size);
  tile.VerticalGradient(0, size, {Hex(0x2b1d5c), Hex(0xc8507a), Hex(0xf6a04d)});
  tile.FillRect(0, 168 * u, size, size, Hex(0x1f4f86));
  for (int i = 0; i < 3; ++i)
    tile.FillRect(0, (176 + 14 * i) * u, size, (179 + 14 * i) * u, Hex(0x6fa8dc, 0.45f - 0.12f * i));
  // The sun, half under the horizon, with its glow.
  tile.Glow(128 * u, 166 * u, 96 * u, Hex(0xffd24a, 0.55f));
  Canvas sun(size, size);
  sun.Circle(128 * u, 166 * u, 54 * u, Hex(0xffcf3a));
  sun.Circle(128 * u, 166 * u, 40 * u, Hex(0xffe680));
  for (int y = static_cast<int>(168 * u); y < size; ++y)
    for (int x = 0; x < size; ++x) sun.At(x, y).a = 0;
  tile.Draw(sun, 0, 0);
  // The message window with its three dots.
  tile.RoundRect(28 * u, 196 * u, 228 * u, 236 * u, 10 * u, Hex(0x101020, 0.78f));
  tile.RoundRect(28 * u, 196 * u, 228 * u, 200 * u, 2 * u, Hex(0xffffff, 0.25f));
  for (int i = 0; i < 3; ++i) tile.Circle((104 + 24 * i) * u, 216 * u, std::max(1.2f, 7 * u), Hex(0xfff4d0));
  // Cut the tile to a rounded square.
  Canvas mask(size, size);
  const float margin = std::max(0.5f, 8 * u);
  mask.RoundRect(margin, margin, size - margin, size - margin, 40 * u, Hex(0xffffff));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) tile.At(x, y).a *= mask.At(x, y).a;
  c.Draw(tile, 0, 0);
  return c;
}

bool WriteIcon(const Canvas& c, const std::string& path) {
  std::vector<uint32_t> pixels(static_cast<size_t>(c.Width()) * c.Height());
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      const Rgba& p = c.At(x, y);
      auto channel = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255)); };
      pixels[static_cast<size_t>(y) * c.Width() + x] =
          channel(p.a) << 24 | channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
    }
  return WritePngArgb32(path, pixels.data(), c.Width(), c.Height());
}

}  // namespace

bool WriteApplicationIcons(const std::string& themeFolder, const std::string& name) {
  for (int size : kApplicationIconSizes) {
    const std::string folder =
        JoinPath(JoinPath(themeFolder, std::to_string(size) + "x" + std::to_string(size)), "apps");
    if (!MakeDirectories(folder) || !WriteIcon(DrawIcon(size), JoinPath(folder, name + ".png"))) {
      std::fprintf(stderr, "gamegen: cannot write the %d-pixel icon into %s\n", size, folder.c_str());
      return false;
    }
  }
  return true;
}
