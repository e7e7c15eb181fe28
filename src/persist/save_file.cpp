/*
 * Converts save slots between memory and fixed-size files. A slot header is packed at fixed
 * offsets in plain form, so it can be listed or replaced without the key, and only the state block
 * behind it is scrambled. The readers share one size check, which must pass before data is taken
 * from fixed offsets, and then let the header's own parser judge the fields. The remaining
 * functions fill header fields within their limits, shrink a picture to the thumbnail and map slot
 * numbers to file names and back.
 */
#include "persist/save_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/encoding.h"
#include "platform/paths.h"
#include "base/byte_codec.h"

namespace L = save_layout;

namespace {

// Looks for the zero inside the field only, so a field filled to its last byte is reported without
// reading into the next one.
template <size_t N>
bool Terminated(const char (&field)[N]) {
  return std::memchr(field, 0, N) != nullptr;
}

}  // namespace

// The order of the calls is the file layout: five numbers end at 20, the date at 38, the scene
// name at 78 and the text at 338. Two zero bytes then bring the colour to offset 340, and the last
// number ends at 348. Parse relies on the same offsets.
void SlotHeader::Serialise(uint8_t* out) const {
  ByteWriter w(out, L::kSlotHeaderSize);
  w.I32(year);
  w.I32(month);
  w.I32(day);
  w.I32(hour);
  w.I32(minute);
  w.Bytes(dateText, sizeof dateText);
  w.Bytes(sceneName, sizeof sceneName);
  w.Bytes(text, sizeof text);
  w.Zeros(2);
  w.U32(colour);
  w.I32(important);
}

bool SlotHeader::Parse(const uint8_t* in) {
  *this = SlotHeader{};
  ByteReader r(in, L::kSlotHeaderSize);
  year = r.I32();
  month = r.I32();
  day = r.I32();
  hour = r.I32();
  minute = r.I32();
  // The raw fields, so that an unterminated one is seen as damage.
  std::memcpy(dateText, in + 20, sizeof dateText);
  std::memcpy(sceneName, in + 38, sizeof sceneName);
  std::memcpy(text, in + 78, sizeof text);
  // The copies above do not move the reader, which still stands at 20, so it has to jump over the
  // texts and the two filler bytes.
  r.Seek(340);
  colour = r.U32();
  important = r.I32();
  // Must be worked out before the last bytes are overwritten below, because after that each field
  // would pass as terminated. Even when the result is false, the texts can be used as C strings.
  bool sound = Terminated(dateText) && Terminated(sceneName) && Terminated(text) && year >= 0 && year <= 9999 &&
               month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23 && minute >= 0 &&
               minute <= 59 && (important == 0 || important == 1) && colour <= 0xFFFFFF;
  dateText[sizeof dateText - 1] = 0;
  sceneName[sizeof sceneName - 1] = 0;
  text[sizeof text - 1] = 0;
  return sound;
}

// With four year digits the text has 16 characters, such as "2024/05/06/07:08", and fits the
// 18-byte field with its zero. Each number is clamped on its own, so a day 31 is accepted in any
// month.
void SetSaveTime(SlotHeader& h, int year, int month, int day, int hour, int minute) {
  // Kept to the ranges a clock gives, so that the text always fits its field.
  h.year = std::clamp(year, 0, 9999), h.month = std::clamp(month, 1, 12), h.day = std::clamp(day, 1, 31);
  h.hour = std::clamp(hour, 0, 23), h.minute = std::clamp(minute, 0, 59);
  char text[64];
  std::snprintf(text, sizeof text, "%d/%02d/%02d/%02d:%02d", h.year, h.month, h.day, h.hour, h.minute);
  std::memcpy(h.dateText, text, sizeof h.dateText - 1);
  h.dateText[sizeof h.dateText - 1] = 0;
}

void StampLocalTime(SlotHeader& h) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  SetSaveTime(h, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
}

// The text already in the field must be terminated, since its length decides where appending
// starts. At most 259 bytes are kept: with 258 used, a two-byte character would reach 260, so it
// is dropped whole and the loop stops.
void AppendHeaderText(SlotHeader& h, const std::string& text) {
  size_t used = std::strlen(h.text);
  for (size_t i = 0; i < text.size();) {
    // A lead byte at the very end of the text has no second byte and is taken as a single one,
    // which keeps the copy inside the string.
    size_t n = IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (used + n >= sizeof h.text) break;
    std::memcpy(h.text + used, text.data() + i, n);
    used += n;
    i += n;
  }
  h.text[used] = 0;
}

// Any positive size works and rows are taken as exactly width pixels apart. A null or empty
// picture gives an all-zero, black thumbnail.
void MakeThumbnail(const uint32_t* pixels, int width, int height, uint8_t* thumbnail) {
  constexpr int kStretchW = 640, kStretchH = 480, kBlock = 5;
  std::memset(thumbnail, 0, L::kThumbnailSize);
  if (!pixels || width <= 0 || height <= 0) return;
  int sourceX[kStretchW];
  // The source columns are worked out once for all rows. With a width of 800, column 639 maps to
  // 639 * 800 / 640 = 798, always below the width.
  for (int x = 0; x < kStretchW; ++x) sourceX[x] = x * width / kStretchW;
  for (int ty = 0; ty < L::kThumbnailHeight; ++ty) {
    int sums[L::kThumbnailWidth][3] = {};
    for (int dy = 0; dy < kBlock; ++dy) {
      const uint32_t* row = pixels + static_cast<size_t>((ty * kBlock + dy) * height / kStretchH) * width;
      for (int tx = 0; tx < L::kThumbnailWidth; ++tx)
        for (int dx = 0; dx < kBlock; ++dx) {
          uint32_t p = row[sourceX[tx * kBlock + dx]];
          // The lowest byte goes first, which gives blue, green, red. A block adds up to 25 * 255
          // = 6375 at most, far from overflowing.
          sums[tx][0] += p & 0xFF;
          sums[tx][1] += (p >> 8) & 0xFF;
          sums[tx][2] += (p >> 16) & 0xFF;
        }
    }
    uint8_t* out = thumbnail + static_cast<size_t>(ty) * L::kThumbnailWidth * 3;
    for (int tx = 0; tx < L::kThumbnailWidth; ++tx)
      for (int c = 0; c < 3; ++c) out[tx * 3 + c] = static_cast<uint8_t>(sums[tx][c] / (kBlock * kBlock));
  }
}

std::string SaveFilePath(const std::string& saveFolder, int slot) {
  return JoinPath(saveFolder, "File" + std::to_string(slot) + ".sav");
}

// Nine characters is the shortest match, "File1.sav". The limit of four digits keeps the sum
// small, and "File007.sav" and "File1024.sav" both give 0.
int SlotFromFileName(const std::string& name) {
  if (name.size() < 9 || name.compare(0, 4, "File") != 0 || name.compare(name.size() - 4, 4, ".sav") != 0) return 0;
  const std::string digits = name.substr(4, name.size() - 8);
  if (digits.empty() || digits.size() > 4 || digits[0] == '0') return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= 1023 ? n : 0;
}

// The caller's state block stays plain, because the scrambling works on the copy in the file
// image.
int WriteSaveFile(const std::string& path, const SaveHeaderBlock& header, const uint8_t* stateBlock,
                  const std::string& key) {
  std::vector<uint8_t> file(L::kFileSize, 0);
  header.slot.Serialise(file.data());
  std::memcpy(file.data() + L::kThumbnailOffset, header.thumbnail, L::kThumbnailSize);
  std::memcpy(file.data() + L::kHeaderBlockSize, stateBlock, L::kStateBlockSize);
  Scramble(false, key, file.data() + L::kHeaderBlockSize, L::kStateBlockSize);
  return WriteFileAtomically(path, file.data(), file.size()) ? 1 : 0;
}

namespace {

int ReadWhole(const std::string& path, std::string& bytes) {
  if (!ReadWholeFile(path, bytes)) return kSaveFileMissing;
  return bytes.size() == L::kFileSize ? kSaveFileOk : kSaveFileDamaged;
}

}  // namespace

// On damage the header may hold the parsed, out-of-range values while the thumbnail stays zero, so
// the result has to be checked before the header is used.
int ReadSlotHeader(const std::string& path, SaveHeaderBlock& header) {
  header = SaveHeaderBlock{};
  std::string bytes;
  int result = ReadWhole(path, bytes);
  if (result != kSaveFileOk) return result;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!header.slot.Parse(data)) return kSaveFileDamaged;
  std::memcpy(header.thumbnail, data + L::kThumbnailOffset, L::kThumbnailSize);
  return kSaveFileOk;
}

int ReadSaveFile(const std::string& path, SaveHeaderBlock& header, std::vector<uint8_t>& stateBlock,
                 const std::string& key) {
  std::string bytes;
  int result = ReadWhole(path, bytes);
  if (result != kSaveFileOk) return result;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // Parsed into a local first, so that the caller's header and state block stay as they were when
  // the file is missing or damaged.
  SaveHeaderBlock read;
  if (!read.slot.Parse(data)) return kSaveFileDamaged;
  std::memcpy(read.thumbnail, data + L::kThumbnailOffset, L::kThumbnailSize);
  stateBlock.assign(data + L::kHeaderBlockSize, data + L::kFileSize);
  Scramble(true, key, stateBlock.data(), stateBlock.size());
  header = read;
  return kSaveFileOk;
}

// Only the size of the old file is checked. Its thumbnail and scrambled state are written back
// byte for byte, which is why no key is needed.
int WriteSlotHeader(const std::string& path, const SlotHeader& header) {
  std::string bytes;
  if (ReadWhole(path, bytes) != kSaveFileOk) return 0;
  header.Serialise(reinterpret_cast<uint8_t*>(bytes.data()));
  return WriteFileAtomically(path, bytes.data(), bytes.size()) ? 1 : 0;
}
