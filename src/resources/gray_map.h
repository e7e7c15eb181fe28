// An owned 8-bit single-channel image: the alpha plane of every picture and surface, and the
// masks of the mask transitions and the weather. Rows are width bytes apart with no padding;
// the first row starts on an 8-byte boundary and two spare rows follow the last one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/trig_tables.h"
#include "resources/zeroed_buffer.h"

class CArchive;

class CGrayMap {
 public:
  CGrayMap() = default;
  virtual ~CGrayMap();
  CGrayMap(const CGrayMap&) = delete;
  CGrayMap& operator=(const CGrayMap&) = delete;

  // 0, 1 when the map already holds pixels, 2 when memory cannot be had (or the size is
  // negative or absurd). New pixels are 0.
  int Create(int w, int h);
  // As Create, rows taken from a bottom-up source of w bytes per row.
  int CreateFlipped(int w, int h, const uint8_t* source);
  // Create(w, h), then every pixel = the first (blue) byte of the 3-byte pixel of a top-down
  // 24-bit image whose rows are pitch bytes apart.
  int FromRgb(const uint8_t* pixels, int w, int h, int pitch);
  // Loads a picture (from the archive, or from disk when archive is null) and keeps its blue
  // channel. 1 when the picture cannot be loaded.
  int LoadPicture(const char* name, CArchive* archive);
  // 1 when empty, 2 when length != width × height, else 0.
  int Assign(const uint8_t* bytes, size_t length);
  void Release();

  void Fill(int value);
  // Fill(0), with a large plane's pages given back to the system until it is written again.
  void Clear();
  // 1 when nothing remains after clipping.
  int FillRect(int x, int y, int w, int h, int value);
  // Mode 0 copies, mode 1 adds with saturation at 255. 2 this map empty, 3 source empty,
  // 4 nothing left after clipping, 1 unknown mode.
  int CopyRect(int dx, int dy, int w, int h, const CGrayMap& source, int sx, int sy, int mode);
  // Draws source rotated by angle (0 … 1023, 1024 steps per turn) and scaled by scale / 1024
  // so that source point (halfW, halfH) lands on (x + halfW, y + halfH). Pixels that map
  // outside the source keep their value.
  int DrawTransformed(int x, int y, int halfW, int halfH, const CGrayMap& source, int angle,
                      float scale, const TrigTables& tables = BuiltInTrigTables());

  bool Empty() const { return pixels == nullptr; }
  uint8_t* Row(int y) { return rows[static_cast<size_t>(y)]; }
  const uint8_t* Row(int y) const { return rows[static_cast<size_t>(y)]; }
  uint8_t At(int x, int y) const { return rows[static_cast<size_t>(y)][x]; }

  int width = 0;
  int height = 0;
  uint8_t* pixels = nullptr;   // width × height bytes, 8-byte aligned
  std::vector<uint8_t*> rows;  // rows[i] = pixels + i × width

 private:
  ZeroedBuffer storage_;
};
