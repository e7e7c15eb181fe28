#include "text/glyph_cache.h"

#include <functional>

#include "platform/encoding.h"

size_t CGlyphCache::KeyHash::operator()(const Key& k) const {
  size_t h = std::hash<std::string>()(k.face);
  h ^= (static_cast<size_t>(k.height) * 0x9E3779B1u) + (static_cast<size_t>(k.weight) << 20) +
       (static_cast<size_t>(k.code) << 3) + (h << 6) + (h >> 2);
  return h;
}

void CGlyphCache::SetSource(IGlyphSource* source) {
  if (source != source_) map_.clear();
  source_ = source;
}

uint32_t Cp932CodeToCodePoint(uint16_t code) {
  char bytes[2];
  size_t n = 0;
  if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
  bytes[n++] = static_cast<char>(code & 0xFF);
  std::u32string u = Cp932ToUtf32(std::string_view(bytes, n));
  return u.size() == 1 ? static_cast<uint32_t>(u[0]) : 0xFFFDu;
}

bool HasCharacter(uint32_t codePoint) {
  // Codes cp932 leaves unassigned come back as U+FFFD; its user-defined area maps to the
  // private-use area, which no installed font draws as the author meant.
  return codePoint != 0xFFFDu && !(codePoint >= 0xE000u && codePoint <= 0xF8FFu);
}

const GlyphImage& CGlyphCache::Get(const char* face, int cellHeight, int weight, uint16_t code) {
  if (cellHeight > kMaxCellHeight) cellHeight = kMaxCellHeight;
  probe_.face.assign(face ? face : "");
  probe_.height = cellHeight;
  probe_.weight = weight;
  probe_.code = code;
  auto it = map_.find(probe_);
  if (it != map_.end()) return it->second;
  if (map_.size() >= limit_) map_.clear();
  GlyphImage image;
  GlyphRequest request;
  request.face = probe_.face;
  request.cellHeight = cellHeight;
  request.cellWidth = code > 0xFF ? cellHeight : cellHeight / 2;
  request.weight = weight;
  request.codePoint = Cp932CodeToCodePoint(code);
  if (!HasCharacter(request.codePoint)) {
    // Nothing is asked of the fonts: one that happens to have a glyph for the replacement
    // character or a private-use code would draw something foreign, sized by its own metrics.
    image.advance = request.cellWidth;
  } else if (source_ && !source_->Render(request, image)) {
    image = GlyphImage{};
  }
  return map_.emplace(probe_, std::move(image)).first->second;
}
