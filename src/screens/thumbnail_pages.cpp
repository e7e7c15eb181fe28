/*
 * Turns cursor points into places, entries and buttons of a thumbnail page and draws that page.
 * The same hit tests serve clicks and hovering, so Draw highlights what a click at that point
 * would find. A place is counted row by row within the page and becomes an entry number through
 * the current page and the entry count.
 */
#include "screens/thumbnail_pages.h"

#include "graphics/surface.h"
#include "screens/screen_drawing.h"

namespace {

constexpr int kLockedX = 320, kLockedY = 0;
constexpr int kLightenWeight = 128;

struct Highlight {
  CThumbnailPages::Button button;
  int sx, sy, w, h, x, y;
};
constexpr Highlight kHighlights[] = {{CThumbnailPages::kBack, 0, 40, 105, 35, 65, 560},
                                     {CThumbnailPages::kPrevious, 0, 0, 180, 40, 399, 560},
                                     {CThumbnailPages::kNext, 180, 0, 140, 40, 629, 560}};

}  // namespace

int CThumbnailPages::ThumbnailAt(int x, int y) {
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      // Both bounds are exclusive, so in the first column x hits from 61 to 187.
      int x0 = kColumnX[column], y0 = kRowY[row];
      if (x0 < x && x < x0 + kThumbWidth && y0 < y && y < y0 + kThumbHeight) return row * kColumns + column;
    }
  return -1;
}

CThumbnailPages::Button CThumbnailPages::ButtonAt(int x, int y) {
  if (65 < x && x < 170 && 560 < y && y < 595) return kBack;
  if (400 <= x && x < 579 && 560 < y && y < 600) return kPrevious;
  if (630 <= x && x <= 768 && 560 < y && y < 600) return kNext;
  return kNoButton;
}

int CThumbnailPages::EntryAt(int place) const {
  if (place < 0 || place >= kPerPage) return -1;
  // Page 2, place 3 is entry (2 − 1) × 20 + 3 = 23; with only 22 entries the result is −1.
  int entry = (page - 1) * kPerPage + place;
  return entry < entries_ ? entry : -1;
}

void CThumbnailPages::Draw(CDirectDrawSurface& into, CDirectDrawSurface* pagePicture, CDirectDrawSurface* parts,
                           const std::function<bool(int entry)>& unlocked, int cursorX, int cursorY) const {
  DrawBackground(into, pagePicture);
  const int hoveredPlace = ThumbnailAt(cursorX, cursorY);
  for (int place = 0; place < kPerPage; ++place) {
    int entry = EntryAt(place);
    if (entry < 0) continue;
    int x = kColumnX[place % kColumns], y = kRowY[place / kColumns];
    CDirectDrawSurface* source = pagePicture;
    // An unlocked entry is taken from its own position on the page picture, so source and target
    // coordinates agree; a locked one switches to the cover cell.
    int sx = x, sy = y;
    if (!unlocked(entry)) source = parts, sx = kLockedX, sy = kLockedY;
    if (!source || !source->HasPixels()) continue;
    if (place == hoveredPlace)
      into.Blt(x, y, kThumbWidth, kThumbHeight, source, sx, sy, 0);
    else
      into.BltTinted(x, y, kThumbWidth, kThumbHeight, source, sx, sy, 255, 255, 255, kLightenWeight);
  }
  Button hovered = ButtonAt(cursorX, cursorY);
  if (!parts || !parts->HasPixels()) return;
  for (const Highlight& h : kHighlights)
    if (h.button == hovered) into.InnerAlphaBlt(h.x, h.y, h.w, h.h, parts, h.sx, h.sy);
}
