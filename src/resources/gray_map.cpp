/*
 * Allocates, fills, combines and rotates 8-bit planes. Create does the allocation, also for
 * CreateFlipped, FromRgb and LoadPicture, and sets pixels, rows, width and height together;
 * Release empties them together, and is needed before a map can be created again. The drawing
 * methods reach pixels through the row pointers, either clipping the rectangle first or testing
 * each source position.
 */
#include "resources/gray_map.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "base/clip.h"
#include "resources/dib.h"

namespace {
// Masks are at most a few screens large; anything beyond this is a damaged size.
constexpr long long kMaxBytes = 1LL << 28;
}

CGrayMap::~CGrayMap() { Release(); }

int CGrayMap::Create(int w, int h) {
  if (pixels) return 1;
  if (w < 0 || h < 0) return 2;
  // Two spare rows and 8 bytes of room for alignment: 100 × 50 needs 100 × 52 + 8 = 5208 bytes. A
  // 0 × 0 map still asks for 8 bytes, so pixels is set and the map does not count as empty.
  long long bytes = static_cast<long long>(w) * (h + 2) + 8;
  if (bytes > kMaxBytes) return 2;
  ZeroedBuffer buffer = AllocateZeroed(static_cast<size_t>(bytes));
  if (!buffer) return 2;
  uintptr_t start = reinterpret_cast<uintptr_t>(buffer.get());
  // Moves up to the next multiple of 8: an address with remainder 3 gains 5, one already aligned
  // gains 0.
  uint8_t* aligned = buffer.get() + ((8 - (start & 7)) & 7);
  try {
    // The last step that can fail comes before the other members change, so a failure leaves the
    // map empty.
    rows.resize(static_cast<size_t>(h));
  } catch (const std::bad_alloc&) {
    rows.clear();
    return 2;
  }
  for (int i = 0; i < h; ++i) rows[static_cast<size_t>(i)] = aligned + static_cast<size_t>(i) * w;
  storage_ = std::move(buffer);
  pixels = aligned;
  width = w;
  height = h;
  return 0;
}

int CGrayMap::CreateFlipped(int w, int h, const uint8_t* source) {
  int r = Create(w, h);
  if (r != 0) return r;
  if (source && w > 0) {
    for (int i = 0; i < h; ++i)
      std::memcpy(Row(i), source + static_cast<size_t>(h - 1 - i) * w, static_cast<size_t>(w));
  }
  return 0;
}

int CGrayMap::FromRgb(const uint8_t* source, int w, int h, int pitch) {
  int r = Create(w, h);
  if (r != 0) return r;
  if (!source) return 0;
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = source + static_cast<ptrdiff_t>(y) * pitch;
    uint8_t* out = Row(y);
    for (int x = 0; x < w; ++x) out[x] = in[3 * x];
  }
  return 0;
}

// A result of 1 can also come from FromRgb, when this map already holds pixels.
int CGrayMap::LoadPicture(const char* name, CArchive* archive) {
  CDIB picture;
  if (picture.Read(name, archive) != 0 || !picture.loaded) return 1;
  return FromRgb(picture.bits, picture.width, picture.height, picture.stride);
}

int CGrayMap::Assign(const uint8_t* bytes, size_t length) {
  if (!pixels) return 1;
  if (length != static_cast<size_t>(width) * height) return 2;
  if (length) std::memcpy(pixels, bytes, length);
  return 0;
}

void CGrayMap::Release() {
  storage_.reset();
  pixels = nullptr;
  rows.clear();
  width = height = 0;
}

void CGrayMap::Fill(int value) {
  if (pixels) std::memset(pixels, value & 0xFF, static_cast<size_t>(width) * height);
}

void CGrayMap::Clear() {
  // The whole block goes back to 0: the spare rows after the plane and the alignment bytes were
  // 0 when it was made, and no operation of the plane writes them.
  if (pixels) storage_.Clear();
}

int CGrayMap::FillRect(int x, int y, int w, int h, int value) {
  ClipResult c;
  if (!pixels || !ClipOne(x, y, w, h, width, height, &c)) return 1;
  for (int j = 0; j < c.h; ++j) std::memset(Row(c.dy + j) + c.dx, value & 0xFF, static_cast<size_t>(c.w));
  return 0;
}

namespace {

void AddSaturated(uint8_t* dst, const uint8_t* src, int n) {
  int i = 0;
  // Sixteen pixels at a time, with unaligned access since a clipped rectangle may begin at any
  // column; the loop after it takes the rest, where 200 + 100 is held at 255.
  for (; i + 16 <= n; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(a, b));
  }
  for (; i < n; ++i) dst[i] = static_cast<uint8_t>(std::min(255, dst[i] + src[i]));
}

}  // namespace

int CGrayMap::CopyRect(int dx, int dy, int w, int h, const CGrayMap& source, int sx, int sy,
                       int mode) {
  if (!pixels) return 2;
  if (!source.pixels) return 3;
  ClipResult c;
  if (!ClipPair(dx, dy, w, h, sx, sy, width, height, source.width, source.height, &c)) return 4;
  // Tested after the clipping, so an unknown mode with nothing left to draw returns 4, not 1.
  if (mode != 0 && mode != 1) return 1;
  for (int j = 0; j < c.h; ++j) {
    uint8_t* out = Row(c.dy + j) + c.dx;
    const uint8_t* in = source.Row(c.sy + j) + c.sx;
    if (mode == 0)
      std::memmove(out, in, static_cast<size_t>(c.w));
    else
      AddSaturated(out, in, c.w);
  }
  return 0;
}

int CGrayMap::DrawTransformed(int x, int y, int halfW, int halfH, const CGrayMap& source,
                              int angle, float scale, const TrigTables& given) {
  // Written as a negation so that a NaN scale is refused along with zero and negative ones.
  if (!pixels || !source.pixels || !(scale > 0.0f)) return 0;
  const TrigTables& tables = given.sine && given.cosine ? given : BuiltInTrigTables();
  const int a = angle & 1023;
  const int s = tables.sine[a];
  const int c = tables.cosine[a];
  // The drawing works backwards from each destination pixel to its source pixel, so enlarging
  // leaves no holes and the steps shrink as scale grows. With scale 2048, k is 0.5; where the
  // cosine entry is 1024 and the sine 0, stepXu is 0.5 × 65536 = 32768, half a source pixel, and
  // the picture comes out twice as large.
  const float k = 1024.0f / scale;
  const long long px = static_cast<long long>(x) + halfW;
  const long long py = static_cast<long long>(y) + halfH;
  auto fixed = [](double v) { return static_cast<long long>(v * 65536.0); };
  // Source position of destination (0, 0) and its steps along a row and down a column.
  const long long startX = (static_cast<long long>(halfW) << 16) +
                           fixed(static_cast<double>(k) * (-px * c + -py * s) / 1024.0);
  const long long startY = (static_cast<long long>(halfH) << 16) +
                           fixed(static_cast<double>(k) * (-py * c - -px * s) / 1024.0);
  const long long stepXu = fixed(static_cast<double>(k) * c / 1024.0);
  const long long stepYu = fixed(static_cast<double>(k) * -s / 1024.0);
  const long long stepXv = fixed(static_cast<double>(k) * s / 1024.0);
  const long long stepYv = fixed(static_cast<double>(k) * c / 1024.0);
  const long long sw = source.width, sh = source.height;
  long long rowX = startX, rowY = startY;
  for (int v = 0; v < height; ++v, rowX += stepXv, rowY += stepYv) {
    uint8_t* out = Row(v);
    long long fx = rowX, fy = rowY;
    for (int u = 0; u < width; ++u, fx += stepXu, fy += stepYu) {
      // The shift rounds down, so -0.5 becomes -1 and is rejected, where truncation would give
      // column or row 0.
      long long ix = fx >> 16, iy = fy >> 16;
      if (ix >= 0 && ix < sw && iy >= 0 && iy < sh) out[u] = source.rows[static_cast<size_t>(iy)][ix];
    }
  }
  return 0;
}
