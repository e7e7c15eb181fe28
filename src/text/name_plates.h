// Name plates: 56 × 32 chips cut from NAMECHIP.BMP at the places "name_plate.csv" lists
// ("name,x,y" per line, no heading), drawn above the message window for the page's speaker.
#pragma once
#include <cstddef>
#include <cstdint>

class CArchive;
class CDirectDrawSurface;

struct NamePlateEntry {
  char name[32] = {};
  int x = 0, y = 0;
};

class CNamePlateTable {
 public:
  static constexpr int kMaxEntries = 100;
  static constexpr int kWidth = 56;
  static constexpr int kHeight = 32;
  static constexpr const char* kFileName = "name_plate.csv";
  static constexpr const char* kLoadFailed = "名前プレートデータの読み込みに失敗しました";

  // Replaces the table with the file's lines. 1.
  int Parse(const uint8_t* bytes, size_t size);
  // LoadNamePlates: reads the file from the archive. 1, or 0 when it cannot be read (the
  // table is then empty; the application shows kLoadFailed).
  int LoadNamePlates(CArchive* archive, const char* fileName = kFileName);
  // The chip of the first entry whose name equals name (compared over 32 bytes). False when
  // there is none.
  bool FindNamePlate(const char* name, int& x, int& y) const;
  int Count() const { return count_; }

 private:
  NamePlateEntry entries_[kMaxEntries];
  int count_ = 0;
};

// Clears the 56 × 32 rectangle at (x, y) of target (colour and alpha) and, when the name has
// a chip, copies the chip's colour and alpha from chips into it.
void DrawNamePlate(CDirectDrawSurface* target, int x, int y, const char* name,
                   const CNamePlateTable& table, CDirectDrawSurface* chips);

// Copies a rectangle of colour and alpha from one place of a surface to another of the same
// format, clipped to both.
void CopyRectWithAlpha(CDirectDrawSurface* to, int tx, int ty, CDirectDrawSurface* from, int fx, int fy, int w,
                       int h);
