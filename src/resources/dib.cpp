/*
 * Turns BMP bytes into top-down 24-bit rows with a separate alpha plane. Read fetches the whole
 * file from the archive or the disk into a temporary buffer and hands it to Parse, which checks
 * the headers against the byte count, takes memory through Allocate, and then copies the rows
 * itself or leaves them to ConvertBmpPixels. Create makes an empty picture through the same
 * Allocate. The loaded flag guards all three: a picture must be released before it can be filled
 * again.
 */
#include "resources/dib.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/diagnostics.h"
#include "base/log.h"
#include "resources/archive.h"
#include "resources/bmp_layouts.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kCoreHeaderSize = 12;
// A picture file larger than this is not one of ours.
constexpr long long kMaxFileSize = 1LL << 30;

// Values are put together from single bytes because header fields such as the width at offset 18
// are not aligned to their size.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A null name becomes an empty one, and a long name is cut to 255 bytes and terminated.
void CopyName(char (&out)[256], const char* in) {
  std::snprintf(out, sizeof out, "%s", in ? in : "");
}

}  // namespace

// The processor flag is read from the processor on first use; constructing pictures must not
// undo a path that was forced for comparison.
CDIB::CDIB() : CMsgReceiver("CDIB") {}

// The qualified name says what happens anyway: during destruction a derived class's Release is no
// longer reached.
CDIB::~CDIB() { CDIB::Release(); }

int CDIB::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)window, (void)message, (void)wParam, (void)lParam;
  return 0;
}

// Returns 0 on success and 1 when memory runs out. The caller must have checked w and h, as
// nothing here does; kMaxDimension keeps the int arithmetic in range. The alpha plane and the
// loaded flag are left to the caller.
int CDIB::Allocate(int w, int h, int bitsPerPixel, bool writtenAtOnce) {
  // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and get 16, and 33 pixels of 1
  // bit get 8.
  int rowBytes = bitsPerPixel == 1 ? ((w + 31) / 32) * 4 : (w * 3 + 3) & ~3;
  size_t total = static_cast<size_t>(rowBytes) * static_cast<size_t>(h + 2);
  ZeroedBuffer buffer = AllocateZeroed(total, writtenAtOnce);
  if (!buffer) return 1;
  try {
    rows.resize(static_cast<size_t>(h));
  } catch (const std::bad_alloc&) {
    rows.clear();
    return 1;
  }
  // The members change only after both allocations have succeeded, and bits stays a plain pointer
  // into storage_, which owns the memory.
  storage_ = std::move(buffer);
  bits = storage_.get();
  stride = rowBytes;
  for (int i = 0; i < h; ++i) rows[static_cast<size_t>(i)] = bits + static_cast<size_t>(i) * stride;
  width = w;
  height = h;
  bitCount = bitsPerPixel;
  imageSize = bitsPerPixel == 1 ? static_cast<size_t>(w) * h / 8 : static_cast<size_t>(w) * h * 3;
  return 0;
}

int CDIB::Create(int w, int h, int planes, int bitsPerPixel) {
  (void)planes;
  // The return value does not tell success from refusal; callers have to look at loaded.
  if (loaded) return 0;
  if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) return 0;
  if (bitsPerPixel != 24 && bitsPerPixel != 1) return 0;
  if (Allocate(w, h, bitsPerPixel, false) != 0) return 0;
  if (bitsPerPixel == 24 && alpha.Create(w, h) != 0) {
    CDIB::Release();
    return 0;
  }
  hasAlpha = 0;
  loaded = 1;
  return 0;
}

int CDIB::Parse(const uint8_t* data, size_t size) {
  // The 4 extra bytes cover the header-size field at offset 14, which is read before the full
  // header length is known.
  if (loaded || !data || size < kFileHeaderSize + 4) return kFailed;
  const uint16_t reserved1 = Read16(data + 6);
  const uint32_t offBits = Read32(data + 10);
  const uint32_t infoSize = Read32(data + 14);
  // The 12-byte header of OS/2 pictures holds 16-bit sizes and no compression; palette entries
  // are three bytes there and four after the longer headers.
  const bool core = infoSize == kCoreHeaderSize;
  if (core ? size < kFileHeaderSize + kCoreHeaderSize : (infoSize < kInfoHeaderSize || size < kFileHeaderSize + kInfoHeaderSize))
    return kFailed;
  const int32_t fileWidth = core ? Read16(data + 18) : static_cast<int32_t>(Read32(data + 18));
  const int32_t fileHeight = core ? Read16(data + 20) : static_cast<int32_t>(Read32(data + 22));
  const uint16_t fileBits = core ? Read16(data + 24) : Read16(data + 28);
  const uint32_t compression = core ? 0 : Read32(data + 30);
  const bool direct = fileBits == 24 || fileBits == 32;  // compression is not consulted for these
  // Tested before the dimensions, so an unknown layout gives kUnsupported whatever its size fields
  // say.
  if (!direct && !IsConvertibleBmpLayout(fileBits, static_cast<int>(compression))) return kUnsupported;
  // A negative height is the top-down layout; INT32_MIN has no positive counterpart.
  if (fileWidth <= 0 || fileWidth > kMaxDimension || fileHeight == 0 ||
      fileHeight < -kMaxDimension || fileHeight > kMaxDimension)
    return kFailed;
  const bool topDown = fileHeight < 0;
  const int w = fileWidth;
  const int h = topDown ? -fileHeight : fileHeight;
  // From here on size - offBits cannot wrap, which the subtractions below rely on.
  if (offBits > size) return kFailed;

  BmpPixelSource converted;
  if (!direct) {
    converted.data = data + offBits;
    converted.size = size - offBits;
    converted.width = w;
    converted.height = h;
    converted.topDown = topDown;
    converted.bits = fileBits;
    converted.compression = static_cast<int>(compression);
    if (fileBits == 16) {
      // Bit fields follow a 40-byte header and are part of the longer ones.
      const size_t masksAt = kFileHeaderSize + kInfoHeaderSize;
      if (compression == kBmpBitFields) {
        if (masksAt + 12 > size) return kFailed;
        for (int i = 0; i < 3; ++i) converted.masks[i] = Read32(data + masksAt + 4 * i);
      }
    } else {
      const size_t entry = core ? 3 : 4;
      const size_t paletteAt = kFileHeaderSize + infoSize;
      const uint32_t used = core ? 0 : Read32(data + 46);
      // A count of 0, or one beyond what the index can reach, means the full palette: at 4 bits, 0
      // and 200 both give 16 entries. This also keeps i inside palette.
      size_t count = used == 0 || used > (1u << fileBits) ? (size_t{1} << fileBits) : used;
      // A palette cut short by the end of the file is read as far as whole entries go; room is 0
      // when it would start past the end.
      const size_t room = paletteAt < size ? (size - paletteAt) / entry : 0;
      if (count > room) count = room;
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* c = data + paletteAt + i * entry;
        converted.palette[i] = BmpColour{c[0], c[1], c[2]};
      }
    }
  }

  // These sizes hold for 24- and 32-bit files only, and the tests below apply them only there.
  const size_t fileStride = fileBits == 24 ? static_cast<size_t>((w * 3 + 3) & ~3) : static_cast<size_t>(w) * 4;
  const size_t pixelBytes = fileStride * static_cast<size_t>(h);
  const size_t alphaBytes = static_cast<size_t>(w) * h;
  // Passing this test also keeps the subtraction in trailingAlpha from wrapping.
  if (direct && pixelBytes > size - offBits) return kFailed;
  // An alpha plane is read only when the whole of it is in the file; a reserved field that
  // announces one the file does not hold leaves the picture opaque.
  const bool trailingAlpha = fileBits == 24 && reserved1 != 0 && alphaBytes <= size - offBits - pixelBytes;

  if (Allocate(w, h, 24, true) != 0 || alpha.Create(w, h) != 0) {
    CDIB::Release();
    return kFailed;
  }
  if (!direct) {
    if (!ConvertBmpPixels(converted, rows.data())) {
      // The rows may be partly written by now; Release also makes the object ready for another
      // Parse.
      CDIB::Release();
      return kFailed;
    }
    hasAlpha = 0;
    loaded = 1;
    return kOk;
  }
  const uint8_t* pixelData = data + offBits;
  for (int i = 0; i < h; ++i) {
    // Files are usually bottom-up: with 3 rows, row 0 in memory comes from file row 2.
    const int fileRow = topDown ? i : h - 1 - i;
    const uint8_t* in = pixelData + static_cast<size_t>(fileRow) * fileStride;
    uint8_t* out = rows[static_cast<size_t>(i)];
    if (fileBits == 24) {
      std::memcpy(out, in, static_cast<size_t>(w) * 3);
    } else {
      // The fourth byte of a 32-bit pixel moves to the alpha plane, so the rows hold three bytes
      // per pixel for either depth.
      uint8_t* a = alpha.Row(i);
      for (int x = 0; x < w; ++x) {
        out[3 * x] = in[4 * x];
        out[3 * x + 1] = in[4 * x + 1];
        out[3 * x + 2] = in[4 * x + 2];
        a[x] = in[4 * x + 3];
      }
    }
  }
  if (trailingAlpha) {
    // The plane follows the pixels with w bytes per row and no padding, in the same vertical order
    // as the picture.
    const uint8_t* plane = pixelData + pixelBytes;
    for (int i = 0; i < h; ++i) {
      const int fileRow = topDown ? i : h - 1 - i;
      std::memcpy(alpha.Row(i), plane + static_cast<size_t>(fileRow) * w, static_cast<size_t>(w));
    }
  }
  hasAlpha = (fileBits == 32 || trailingAlpha) ? 1 : 0;
  loaded = 1;
  return kOk;
}

int CDIB::Read(const char* path, CArchive* archive) {
  if (loaded || !path) return kFailed;
  // The file's bytes live only while they are decoded; taken like the pixels, they go back to
  // the system at once instead of growing the heap by a picture's size.
  ZeroedBuffer buffer;
  size_t size = 0;
  if (archive) {
    uint32_t n = 0;
    if (!archive->GetSize(path, n) || n == 0) {
      // A missing picture is reported only for an open archive; otherwise the call fails silently.
      if (archive->IsOpen()) Diagnose("the picture %s is not in %s", path, archive->ShortName().c_str());
      return kFailed;
    }
    if (n > kMaxFileSize) {
      Diagnose("the picture %s is too large", path);
      return kFailed;
    }
    buffer = AllocateZeroed(n, true);
    if (!buffer) return kFailed;
    if (!archive->Read(path, buffer.get(), n)) return kFailed;
    size = n;
  } else {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return kFailed;
    // n stays -1 when the seek fails, the value ftell also gives on error, so one test catches
    // both.
    long long n = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) n = std::ftell(file);
    if (n <= 0 || n > kMaxFileSize || std::fseek(file, 0, SEEK_SET) != 0) {
      std::fclose(file);
      return kFailed;
    }
    buffer = AllocateZeroed(static_cast<size_t>(n), true);
    // Without a buffer got is 0 and so differs from n; lack of memory and a short read leave by
    // the same return, after the file is closed.
    size_t got = buffer ? std::fread(buffer.get(), 1, static_cast<size_t>(n), file) : 0;
    std::fclose(file);
    if (got != static_cast<size_t>(n)) return kFailed;
    size = got;
  }
  int result = Parse(buffer.get(), size);
  if (result != kOk && archive) Diagnose("the picture %s cannot be decoded", path);
  if (result == kUnsupported && archive) g_log.Printf("CDIB::Readで無効なフォーマットのファイル %s", path);
  if (result == kOk) CopyName(fileName, path);
  return result;
}

void CDIB::Release() {
  // Create and Parse call this half-way through a failure, when loaded is still 0, so the pixels
  // and the alpha plane are tested as well.
  if (!loaded && !bits && alpha.Empty()) return;
  alpha.Release();
  rows.clear();
  storage_.reset();
  bits = nullptr;
  stride = 0;
  width = height = 0;
  bitCount = 0;
  imageSize = 0;
  loaded = 0;
  hasAlpha = 0;
  CopyName(fileName, "none");
}

