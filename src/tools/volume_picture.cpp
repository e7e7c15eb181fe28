#include "tools/volume_picture.h"

#include <cstddef>

std::vector<uint8_t> DrawVolumePicture(int width, int height) {
  std::vector<uint8_t> bgr(static_cast<std::size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 3, 0xF0);
  if (width < 2 || height < 4) return bgr;
  const int base = height - 3;  // the wedge stands on this row
  for (int x = 0; x < width; ++x) {
    // The wedge's height grows from 2 pixels to the full height; its colour from a pale to a
    // deep blue, as loudness grows.
    const int top = base - (2 + (base - 3) * x / (width - 1));
    const int shade = 200 - 150 * x / (width - 1);
    for (int y = top; y <= base; ++y) {
      uint8_t* p = &bgr[(static_cast<std::size_t>(y) * width + x) * 3];
      const bool edge = y == top || y == base;
      p[0] = edge ? 90 : 255;
      p[1] = static_cast<uint8_t>(edge ? 60 : shade);
      p[2] = static_cast<uint8_t>(edge ? 40 : shade / 2);
    }
  }
  // A tick every tenth of the way under the wedge.
  for (int i = 0; i <= 10; ++i) {
    const int x = (width - 1) * i / 10;
    for (int y = base + 1; y < height; ++y) {
      uint8_t* p = &bgr[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = p[1] = p[2] = 96;
    }
  }
  return bgr;
}
