/*
 * Builds the three lookup tables once, on the first request, and hands the same object to each
 * later caller.
 */
#include "graphics/blend_tables.h"

#include <memory>

namespace {

std::unique_ptr<BlendTables> MakeTables() {
  auto t = std::make_unique<BlendTables>();
  for (int v = 0; v < 256; ++v) {
    for (int a = 0; a < 256; ++a) {
      int s = v * a / 255;
      int d = v * (255 - a) / 255;
      // v=100, a=128: 50 + 49 = 99, so d becomes 50.
      if (s + d != v) d += 1;
      t->src[v][a] = static_cast<uint8_t>(s);
      t->dst[v][a] = static_cast<uint8_t>(d);
      t->srcByAlpha[a][v] = static_cast<uint8_t>(s);
    }
  }
  return t;
}

}  // namespace

const BlendTables& GetBlendTables() {
  static const std::unique_ptr<BlendTables> tables = MakeTables();
  return *tables;
}
