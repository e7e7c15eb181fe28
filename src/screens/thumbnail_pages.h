// The pages of thumbnails that the gallery and the recollection share: 20 entries a page in 4
// rows of 5, a page picture that already shows every thumbnail, locked entries covered with a
// cell of "cg_scene_parts.bmp", and the back, previous and next buttons with their highlights.
#pragma once
#include <functional>

class CDirectDrawSurface;

class CThumbnailPages {
 public:
  static constexpr int kPerPage = 20, kColumns = 5, kRows = 4;
  static constexpr int kThumbWidth = 128, kThumbHeight = 96;
  static constexpr int kColumnX[kColumns] = {60, 198, 336, 474, 612};
  static constexpr int kRowY[kRows] = {100, 206, 312, 418};
  enum Button { kNoButton = 0, kBack = 1, kPrevious = 2, kNext = 3 };

  // ⌊entries / 20⌋ + 1.
  static int PageCount(int entries) { return entries / kPerPage + 1; }
  // The place (0–19) of the thumbnail under the point, or −1.
  static int ThumbnailAt(int x, int y);
  static Button ButtonAt(int x, int y);

  void SetEntries(int entries) { entries_ = entries; }
  int Pages() const { return PageCount(entries_); }
  // page is 1-based.
  int page = 1;
  void Previous() { page = page <= 1 ? Pages() : page - 1; }
  void Next() { page = page >= Pages() ? 1 : page + 1; }
  // The entry number at a place of the current page, or −1 when it does not exist.
  int EntryAt(int place) const;

  // The current page: its picture, every existing entry (unlocked: its area of the page
  // picture, locked: the cover cell), the entries not under the cursor lightened toward white,
  // then the highlight of the button under the cursor.
  void Draw(CDirectDrawSurface& into, CDirectDrawSurface* pagePicture, CDirectDrawSurface* parts,
            const std::function<bool(int entry)>& unlocked, int cursorX, int cursorY) const;

 private:
  int entries_ = 0;
};
