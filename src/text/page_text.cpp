/*
 * Turns cp932 text into the cells of a message page and gives each cell its position. AppendRuby
 * stores a ruby record and passes the base text to AppendText, which splits it into characters and
 * icon references, adds one cell for each and runs Typeset over the whole page. Typeset places
 * cells line by line and calls LayoutRuby when it meets a cell that a record starts on. The page
 * itself holds all state between calls, so text can arrive in pieces. FormatWinNumber and
 * RecordVoice stand apart from this path.
 */
#include "text/page_text.h"

#include <algorithm>
#include <cstring>

#include "base/diagnostics.h"
#include "persist/system_data.h"
#include "platform/encoding.h"
#include "text/icon_table.h"

namespace page_text {

bool IsLineBreak(const MessageCell& cell) { return cell.text[0] == '\n' && cell.text[1] == 0; }

bool IsClosingPunctuation(const MessageCell& cell) {
  static const char* const kClosing[] = {"。", "、", "」", "？", "！", "）", "］", "〕",
                                         "｝", "》", "〉", "』", "】"};
  for (const char* c : kClosing)
    if (std::strcmp(cell.text, c) == 0) return true;
  return false;
}

}  // namespace page_text

using namespace page_text;

namespace {

// Byte length of the cp932 character at p (1 or 2; 1 for a lead byte cut off by the end).
size_t CharLength(std::string_view s, size_t at) {
  // A lead byte followed by a zero byte also counts as one, so that the callers' loops still see
  // the zero and stop there.
  return (IsCp932LeadByte(static_cast<unsigned char>(s[at])) && at + 1 < s.size() && s[at + 1]) ? 2 : 1;
}

void RecordColour(MessageCell& cell, const MessagePage& page, const WindowSettings& settings,
                  const SystemData* system) {
  if (system && page.speakerIndex >= 0 && page.speakerIndex < SystemData::kSpeakers) {
    const uint32_t c = static_cast<uint32_t>(system->speakerColours[page.speakerIndex]);
    cell.r = static_cast<uint8_t>(c);
    cell.g = static_cast<uint8_t>(c >> 8);
    cell.b = static_cast<uint8_t>(c >> 16);
  } else {
    cell.r = settings.r;
    cell.g = settings.g;
    cell.b = settings.b;
  }
}

// Bytes of base text not counting icon references.
int BaseBytes(std::string_view text) {
  int n = 0;
  for (size_t i = 0; i < text.size() && text[i];) {
    if (text[i] == '{') {
      // A brace that is never closed is no icon reference and is counted as an ordinary character;
      // AppendText treats it the same way.
      const size_t close = text.find('}', i + 1);
      if (close != std::string_view::npos) {
        i = close + 1;
        continue;
      }
    }
    const size_t len = CharLength(text, i);
    n += static_cast<int>(len);
    i += len;
  }
  return n;
}

void LayoutRuby(MessagePage& page, const RubyRecord& ruby, const MessageCell& base, int lineTop, int line) {
  std::string_view text(ruby.text, strnlen(ruby.text, sizeof ruby.text));
  int k = 0;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) ++k;
  if (k == 0) return;
  const int w = kRubySize * k;
  // Width of the base in pixels, taking two bytes as one full-width character plus its one-pixel
  // gap, without the last gap: width 24 and 4 bytes give 25 * 2 - 1 = 49.
  const int u = (base.width + 1) * (ruby.baseBytes / 2) - 1;
  int e = 0, spread = 0;
  // Ruby narrower than its base is spread out. With u = 49 and three characters, w is 21 and e is
  // 28, cut to 21 to leave a margin, so spread is 10. The test k > 1 also keeps the division from
  // dividing by zero.
  if (w < u && k > 1) {
    e = u - w;
    if (e > kRubySize) e -= kRubySize;
    spread = e / (k - 1);
  }
  int i = 0;
  for (size_t at = 0; at < text.size(); ++i) {
    const size_t len = CharLength(text, at);
    if (page.rubyCellCount >= MessagePage::kMaxRubyCells) return;
    MessageCell& cell = page.rubyCells[page.rubyCellCount++];
    cell = MessageCell{};
    std::memcpy(cell.text, text.data() + at, len);
    cell.width = cell.height = kRubySize;
    // Centres the run over the base. The example above puts the characters at 3, 20 and 37 from
    // base.x; eight characters are 56 wide, get no spread and start 4 pixels left of the base.
    cell.x = i * (kRubySize + spread) + u / 2 + base.x - (w + e) / 2;
    cell.y = lineTop + kRubyRoom * line;
    at += len;
  }
}

// Whether cells of the page are left unplaced past the last line.
bool Overflows(const MessagePage& page) {
  const int count = std::clamp(page.cellCount, 0, MessagePage::kMaxCells);
  // Looking at the last cell is enough, because Typeset leaves cells unplaced only as one run at
  // the end.
  return count > 0 && page.cells[count - 1].y == kUnplaced;
}

}  // namespace

void AppendText(MessagePage& page, const WindowSettings& windowSettings, std::string_view text,
                const CIconTable* icons, const SystemData* system) {
  // A character is never wider than the text rectangle nor taller than the screen, nor negative.
  WindowSettings settings = windowSettings;
  settings.charWidth = std::clamp(settings.charWidth, 0, kRightEdge);
  settings.charHeight = std::clamp(settings.charHeight, 0, 600);
  page.cellCount = std::clamp(page.cellCount, 0, MessagePage::kMaxCells);
  // Taken before anything is added, so that a page already full is not reported again with each
  // further piece of text.
  const bool overflowedBefore = Overflows(page) || page.cellCount == MessagePage::kMaxCells;
  bool dropped = false;
  for (size_t i = 0; i < text.size() && text[i] && page.cellCount < MessagePage::kMaxCells;) {
    MessageCell& cell = page.cells[page.cellCount];
    cell = MessageCell{};
    if (text[i] == '{') {
      const size_t close = text.find('}', i + 1);
      if (close != std::string_view::npos) {
        std::memcpy(cell.text, kIconCell, 2);
        cell.width = settings.charWidth;
        cell.iconFlag = 1;
        // Without a table, the index is -1 and the cell keeps its room on the line, but DrawPage
        // finds no picture for it.
        cell.iconIndex = icons ? icons->Find(text.data() + i + 1, close - i - 1) : -1;
        cell.height = settings.charHeight;
        RecordColour(cell, page, settings, system);
        ++page.cellCount;
        i = close + 1;
        continue;
      }
    }
    const size_t len = CharLength(text, i);
    std::memcpy(cell.text, text.data() + i, len);
    // Single-byte characters take half the width: 12 for a setting of 24, and 12 for 25 as well.
    cell.width = len == 2 ? settings.charWidth : settings.charWidth / 2;
    if (IsLineBreak(cell)) cell.width = 0;
    cell.height = settings.charHeight;
    RecordColour(cell, page, settings, system);
    ++page.cellCount;
    i += len;
    dropped = page.cellCount >= MessagePage::kMaxCells && i < text.size() && text[i];
  }
  Typeset(page, settings);
  if (!overflowedBefore && (dropped || Overflows(page)))
    Diagnose("the page overflows its window (more than %d lines or %d characters)", kMaxLines,
             MessagePage::kMaxCells);
}

void AppendRuby(MessagePage& page, const WindowSettings& settings, std::string_view base,
                std::string_view ruby, const CIconTable* icons, const SystemData* system) {
  // The record is made before the base text is appended, since firstCell must be the index the
  // first base cell is about to get. If the record does not fit, the base text is still appended
  // without ruby.
  if (page.rubyCount >= 0 && page.rubyCount < MessagePage::kMaxRubies && page.cellCount < MessagePage::kMaxCells) {
    RubyRecord& r = page.rubies[page.rubyCount++];
    r = RubyRecord{};
    r.firstCell = page.cellCount;
    size_t n = 0;  // at most 15 bytes, whole characters only
    while (n < ruby.size() && ruby[n]) {
      const size_t len = CharLength(ruby, n);
      if (n + len > sizeof r.text - 1) break;
      n += len;
    }
    std::memcpy(r.text, ruby.data(), n);
    r.baseBytes = BaseBytes(base);
  }
  AppendText(page, settings, base, icons, system);
}

void Typeset(MessagePage& page, const WindowSettings& settings) {
  const int count = std::clamp(page.cellCount, 0, MessagePage::kMaxCells);
  page.rubyCount = std::clamp(page.rubyCount, 0, MessagePage::kMaxRubies);
  // Each run rebuilds the ruby cells from the records; without this reset, every append would lay
  // the same ruby again.
  page.rubyCellCount = 0;
  page.right = page.bottom = 0;
  // A loaded page may carry any origin; keep the arithmetic within the screen's reach.
  const int originX = std::clamp(settings.originX, -kRightEdge, kRightEdge);
  const int originY = std::clamp(settings.originY, -600, 600);
  int cursor = originX;
  int lineTop = originY;
  int onLine = 0, line = 0, lineStart = 0, tallest = 0;
  bool endedByItself = false;
  int i = 0;
  for (; i < count && line < kMaxLines; ++i) {
    MessageCell& cell = page.cells[i];
    cell.width = std::clamp(cell.width, 0, kRightEdge);
    cell.height = std::clamp(cell.height, 0, 600);
    const bool lineBreak = IsLineBreak(cell);
    if (lineBreak && endedByItself) {
      // Absorbed: the automatic break already ended the line; the "\n" takes no room.
      cell.x = cursor;
      endedByItself = false;
      // As the last cell, the absorbed break goes on to the line-closing code below, which gives
      // it its y. Otherwise it gets its y when the line it now opens is closed.
      if (i + 1 < count) continue;
    } else {
      endedByItself = false;
      cell.x = cursor;
      cursor += cell.width + 1;
      ++onLine;
      tallest = std::max(tallest, cell.height);
      for (int r = 0; r < page.rubyCount; ++r)
        if (page.rubies[r].firstCell == i) LayoutRuby(page, page.rubies[r], cell, lineTop, line);
    }
    const MessageCell* next = i + 1 < count ? &page.cells[i + 1] : nullptr;
    // A line ends by itself after 32 cells, after 30 unless closing punctuation or an icon
    // follows, or when another cell as wide as this one would pass the right edge. With origin 0
    // and width 30, the cursor is at 775 after 25 cells, and 775 + 30 > 800 breaks there. The last
    // cell of the page never causes an automatic break.
    const bool automatic = next && !lineBreak &&
                           (onLine >= 32 ||
                            (onLine >= 30 && !IsClosingPunctuation(*next) && !next->iconFlag) ||
                            cursor + cell.width > kRightEdge);
    if (!lineBreak && !automatic && next) continue;
    for (int j = lineStart; j <= i; ++j) {
      MessageCell& c = page.cells[j];
      // Each line has its own ruby room above it: with origin 0 and height 24, the first line
      // starts at 9 and the second at 24 + 18 = 42.
      c.y = lineTop + kRubyRoom * (line + 1);
      if (!IsLineBreak(c)) {
        page.right = std::max(page.right, c.x + c.width);
        page.bottom = std::max(page.bottom, c.y + c.height);
      }
    }
    lineTop += tallest;
    tallest = 0;
    cursor = originX;
    onLine = 0;
    ++line;
    lineStart = i + 1;
    // Remembered for the next cell alone: a "\n" right after an automatic break must not produce
    // an empty line.
    endedByItself = automatic;
  }
  // Reached with cells left over only when the line limit stopped the loop above. The marker is
  // what Overflows, DrawPage and the reveal go by.
  for (; i < count; ++i) {
    page.cells[i].x = kUnplaced;
    page.cells[i].y = kUnplaced;
  }
}

std::string FormatWinNumber(uint32_t value, bool full, bool comma) {
  const std::string digits = std::to_string(value);
  std::string plain;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 and one before the 5. The test i > 0 keeps 123 from starting with one.
    if (comma && i > 0 && (digits.size() - i) % 3 == 0) plain += ',';
    plain += digits[i];
  }
  if (!full) return plain;
  static const char* const kFullDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  std::string out;
  // The comma needs its own case, as it has no entry in the digit table.
  for (char c : plain) out += c == ',' ? "，" : kFullDigits[c - '0'];
  return out;
}

void RecordVoice(MessagePage& page, int voiceChannel, const char* file) {
  if (voiceChannel < 0 || voiceChannel >= MessagePage::kVoiceChannels) return;
  char* field = page.voices[voiceChannel];
  // Cleared before the null test, so a null file forgets the channel's voice; the zeros also end a
  // name cut to the field's size.
  std::memset(field, 0, sizeof page.voices[voiceChannel]);
  if (!file) return;
  size_t n = std::strlen(file);
  if (n > sizeof page.voices[voiceChannel] - 1) n = sizeof page.voices[voiceChannel] - 1;
  std::memcpy(field, file, n);
}
