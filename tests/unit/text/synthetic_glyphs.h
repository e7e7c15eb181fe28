// A glyph source whose pictures the test chooses: per code point, a list of set pixels
// relative to the cell's top-left corner, the same at every size.
#pragma once
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "text/glyph_source.h"

class SyntheticGlyphs : public IGlyphSource {
 public:
  using Dots = std::vector<std::pair<int, int>>;

  void Set(uint32_t codePoint, Dots dots, int advance = 0) {
    glyphs_[codePoint] = {std::move(dots), advance};
  }
  // A solid w × h block at (x, y).
  static Dots Block(int x, int y, int w, int h) {
    Dots d;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) d.emplace_back(x + i, y + j);
    return d;
  }

  bool Render(const GlyphRequest& request, GlyphImage& image) override {
    requests.push_back(request);
    image = GlyphImage{};
    auto it = glyphs_.find(request.codePoint);
    if (it == glyphs_.end()) return true;
    image.advance = it->second.second;
    const Dots& dots = it->second.first;
    if (dots.empty()) return true;
    int x0 = dots[0].first, y0 = dots[0].second, x1 = x0, y1 = y0;
    for (auto [x, y] : dots) {
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
    image.left = x0;
    image.top = y0;
    image.width = x1 - x0 + 1;
    image.height = y1 - y0 + 1;
    image.bits.assign(static_cast<size_t>(image.width) * image.height, 0);
    for (auto [x, y] : dots) image.bits[static_cast<size_t>(y - y0) * image.width + (x - x0)] = 1;
    return true;
  }

  std::vector<GlyphRequest> requests;

 private:
  std::map<uint32_t, std::pair<Dots, int>> glyphs_;
};
