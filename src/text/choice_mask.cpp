/*
 * Turns a 24-bit mask picture into a compact store from which ColourAt reads exact colours. Take
 * first tries one index byte a pixel through BuildIndices and, if that fails, copies the raw rows.
 * Whether indices_ is empty decides which of the two stores ColourAt reads, so only one of them
 * may be filled at a time.
 */
#include "text/choice_mask.h"

#include <cstring>
#include <unordered_map>

namespace {

uint32_t Key(const uint8_t* bgr) { return bgr[0] | (bgr[1] << 8) | (bgr[2] << 16); }

}  // namespace

int CChoiceMask::Load(const char* name, CArchive* pictures) {
  Release();
  CDIB picture;
  if (!name || picture.Read(name, pictures) != 0) return 0;
  return Take(picture);
}

int CChoiceMask::Take(const CDIB& picture) {
  Release();
  if (!picture.loaded || picture.bitCount != 24 || !picture.bits || picture.width <= 0 || picture.height <= 0)
    return 0;
  width_ = picture.width;
  height_ = picture.height;
  // False also comes back when the index map cannot be created. A failed attempt may leave part of
  // a table and map behind, so both are emptied before the rows are copied.
  if (BuildIndices(picture)) return 1;
  // More colours than one byte can name: the rows as they are.
  indices_.Release();
  table_.clear();
  const size_t row = static_cast<size_t>(width_) * 3;
  pixels_.resize(row * static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) std::memcpy(pixels_.data() + row * y, picture.Pixel(0, y), row);
  return 1;
}

bool CChoiceMask::BuildIndices(const CDIB& picture) {
  if (indices_.Create(width_, height_) != 0) return false;
  std::unordered_map<uint32_t, uint8_t> known;
  // Masks are runs of one colour: the colour of the pixel before is tried first.
  uint32_t lastKey = 0;
  uint8_t lastIndex = 0;
  // Black has key 0, the same as the initial lastKey; without this flag a black first pixel would
  // get index 0 with no table entry behind it.
  bool haveLast = false;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* in = picture.Pixel(0, y);
    uint8_t* out = indices_.Row(y);
    for (int x = 0; x < width_; ++x, in += 3) {
      const uint32_t key = Key(in);
      if (!haveLast || key != lastKey) {
        auto found = known.find(key);
        if (found == known.end()) {
          // Checked before adding, so the highest index is 255 and fits the byte; the 257th colour
          // ends the attempt.
          if (table_.size() == kMaxIndexedColours) return false;
          found = known.emplace(key, static_cast<uint8_t>(table_.size())).first;
          table_.push_back(MaskColour{in[2], in[1], in[0]});
        }
        lastKey = key;
        lastIndex = found->second;
        haveLast = true;
      }
      out[x] = lastIndex;
    }
  }
  return true;
}

void CChoiceMask::Release() {
  width_ = height_ = 0;
  indices_.Release();
  table_.clear();
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<uint8_t>().swap(pixels_);
}

bool CChoiceMask::ColourAt(int x, int y, MaskColour& out) const {
  if (Empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  if (Indexed()) {
    out = table_[indices_.At(x, y)];
    return true;
  }
  const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 3;
  out = MaskColour{p[2], p[1], p[0]};
  return true;
}
