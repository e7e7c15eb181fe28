// Rendered glyphs kept by (face, cell height, weight, character), so that a page of text asks
// the glyph source once per distinct character. The cache forgets everything when it grows
// past its limit; pages reuse few characters, so this stays rare.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "text/glyph_source.h"

class CGlyphCache {
 public:
  static constexpr size_t kDefaultLimit = 8192;
  // Taller cells are rendered at this height: twice the canvas, which nothing larger could fill.
  static constexpr int kMaxCellHeight = 960;

  explicit CGlyphCache(IGlyphSource* source = nullptr) : source_(source) {}

  void SetSource(IGlyphSource* source);
  IGlyphSource* Source() const { return source_; }
  void SetLimit(size_t entries) { limit_ = entries ? entries : 1; }
  void Clear() { map_.clear(); }
  size_t Size() const { return map_.size(); }

  // The glyph of one cp932 character (code = lead byte << 8 | trail byte, or the single
  // byte). Never null: a character the source cannot draw, or a code with no character, is an
  // empty picture.
  const GlyphImage& Get(const char* face, int cellHeight, int weight, uint16_t code);

 private:
  struct Key {
    std::string face;
    int height;
    int weight;
    uint16_t code;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };

  IGlyphSource* source_;
  size_t limit_ = kDefaultLimit;
  std::unordered_map<Key, GlyphImage, KeyHash> map_;
  Key probe_;
};

// The Unicode code point of one cp932 character code (U+FFFD when it has none).
uint32_t Cp932CodeToCodePoint(uint16_t code);
// False for the code points of cp932 codes that have no character (unassigned codes, the
// user-defined area): those are drawn as an empty cell of their width.
bool HasCharacter(uint32_t codePoint);
