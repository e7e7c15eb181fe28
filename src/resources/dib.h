// A 24-bit top-down picture in memory with an 8-bit alpha plane, read from Windows BMP files
// in an archive or on disk: 24- and 32-bit pictures as they are, palette and 16-bit pictures
// converted to 24 bits (opaque). Every bitmap has two spare rows below the last
// one so that blitters may read a little past the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/msg_receiver.h"
#include "resources/gray_map.h"
#include "resources/zeroed_buffer.h"

class CArchive;
class CDIB : public CMsgReceiver {
 public:
  // Result codes of Parse / Read.
  static constexpr int kOk = 0;
  static constexpr int kFailed = 1;       // already loaded, no memory, file missing, bad file
  static constexpr int kUnsupported = 3;  // a bit count or compression not read here (64 bits, JPEG, PNG)

  // Pictures larger than this on either side are refused as damaged.
  static constexpr int kMaxDimension = 16384;

  CDIB();
  ~CDIB() override;
  CDIB(const CDIB&) = delete;
  CDIB& operator=(const CDIB&) = delete;

  // Paints nothing on this platform (the host presents surfaces); 0 for every message.
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // Reads a BMP file held in memory.
  virtual int Parse(const uint8_t* bytes, size_t size);
  // Frees pixels, alpha plane and row table; resets size, name and flags.
  virtual void Release();

  // 0 in every case. bitCount 24: a zeroed picture with a zeroed alpha plane; bitCount 1: a
  // monochrome mask of width × height / 8 bytes. Nothing changes when already loaded.
  int Create(int width, int height, int planes, int bitCount);
  // From the archive, or from disk (relative to the working directory) when archive is null.
  // Result of Parse, or 1 when the file cannot be had.
  int Read(const char* path, CArchive* archive);

  uint8_t* Pixel(int x, int y) { return bits + static_cast<size_t>(y) * stride + 3 * x; }
  const uint8_t* Pixel(int x, int y) const {
    return bits + static_cast<size_t>(y) * stride + 3 * x;
  }

  uint8_t* bits = nullptr;      // blue, green, red; rows top-down, stride bytes apart
  std::vector<uint8_t*> rows;   // rows[i] = bits + i × stride
  int stride = 0;               // width × 3 rounded up to 4 (width / 8 rounded up to 4 for 1 bit)
  int width = 0;
  int height = 0;
  int bitCount = 0;             // 24, or 1 for a monochrome mask
  size_t imageSize = 0;         // bytes of pixel data (without the spare rows)
  int loaded = 0;
  int hasAlpha = 0;
  CGrayMap alpha;               // width × height, 0 transparent … 255 opaque
  // The name the picture was read from ("none" when empty). The receiver name stays in
  // CMsgReceiver::name.
  char fileName[256] = "none";

 private:
  int Allocate(int w, int h, int bits, bool writtenAtOnce);
  ZeroedBuffer storage_;
};
