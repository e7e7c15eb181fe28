/*
 * Keeps blur pictures as rows of 8-bit channels and carries them between that form and the
 * screen's pixel format. Create, CreateFrom or ReadFrom sets format_ and rows_ first; MixRows then
 * blends such rows, and CopyRowsTo packs or copies the result to a screen of the same format and
 * size. rows_ points either into store_ or, after ReadFrom, possibly into the picture itself. The
 * 16-bit conversions and the mix each have a vector loop whose leftover pixels or bytes go through
 * the same arithmetic one at a time, so the result does not depend on the width.
 */
#include "effects/transitions/blur_image.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "graphics/cpu_features.h"
#include "graphics/pixel_convert.h"
#include "graphics/surface.h"

// ---- images ----

int BlurImage::BytesFor(int format) { return format == kFormat888 || format == kFormatDib ? 3 : 4; }

// The rows lie back to back without padding, so the pitch is exactly the pixel bytes of one row. A
// 565 screen of 800 × 600 gets 4 bytes a pixel, a pitch of 3200 and a store of 1,920,000 bytes.
bool BlurImage::Create(const CDirectDrawSurface* screen) {
  if (!screen || !screen->HasPixels()) return false;
  format_ = screen->FormatCode();
  rows_.width = screen->Width();
  rows_.height = screen->Height();
  rows_.bytes = BytesFor(format_);
  rows_.pitch = static_cast<ptrdiff_t>(rows_.width) * rows_.bytes;
  // Every image is written whole at the start or in the first frame: its pages are taken at
  // once, not a fault at a time.
  store_ = AllocateZeroed(static_cast<size_t>(rows_.pitch) * rows_.height, true);
  if (!store_) return false;
  rows_.pixels = store_.get();
  return true;
}

bool BlurImage::CreateFrom(const CDirectDrawSurface* screen, const CDirectDrawSurface* picture) {
  // Create has to run before the size test, because that test reads the rows_ it fills in. A
  // picture of another size therefore returns false with the new black image already in place of
  // the old contents.
  if (!picture || !picture->HasPixels() || !Create(screen) || picture->Width() != rows_.width ||
      picture->Height() != rows_.height)
    return false;
  const int from = picture->FormatCode();
  const bool sixteenBits = from == kFormat565 || from == kFormat555;
  std::vector<uint8_t> line;
  // The 24-bit intermediate row is needed only when the image is 32-bit and the picture is neither
  // 8888 nor 16-bit; otherwise the vector stays empty and is not touched.
  if (rows_.bytes == 4 && from != kFormat8888 && !sixteenBits) line.resize(static_cast<size_t>(rows_.width) * 3);
  for (int y = 0; y < rows_.height; ++y) {
    uint8_t* out = rows_.Row(y);
    const uint8_t* in = picture->Row(y);
    if (rows_.bytes == 3) {
      RowTo24(from, out, in, rows_.width);
    } else if (from == kFormat8888) {
      // Copying a whole pitch is right here because the image's own rows have no padding: it
      // equals width × 4. The fourth bytes are then cleared, since the mix blends them like any
      // channel and only 0 with 0 stays 0.
      std::memcpy(out, in, static_cast<size_t>(rows_.pitch));
      for (int x = 0; x < rows_.width; ++x) out[4 * x + 3] = 0;
    } else if (sixteenBits) {
      UnpackRow16(from, out, in, rows_.width, IsMmxEnabled());
    } else {
      // A picture in another format passes through 24 bits, as the screen's copy would.
      RowTo24(from, line.data(), in, rows_.width);
      RowFrom24(kFormat8888, out, line.data(), rows_.width);
    }
  }
  return true;
}

bool BlurImage::ReadFrom(const CDirectDrawSurface* screen, CDirectDrawSurface* picture) {
  // The last condition rules out 16-bit screens: their pixels take 2 bytes, while the layout asks
  // for 4, so such pictures go to CreateFrom for a converted copy.
  const bool own = screen && picture && picture->HasPixels() && picture->FormatCode() == screen->FormatCode() &&
                   picture->Width() == screen->Width() && picture->Height() == screen->Height() &&
                   BytesPerPixel(screen->FormatCode()) == BytesFor(screen->FormatCode());
  if (!own) return CreateFrom(screen, picture);
  // From here the image owns no pixels, so an earlier store is given back. Borrowed 8888 rows keep
  // whatever their fourth bytes hold; CopyRowsTo clears those on the way out.
  store_.reset();
  format_ = screen->FormatCode();
  rows_ = RowsOf(*picture);
  return true;
}

namespace {

// A 32-bit row with the fourth byte of every pixel 0.
void CopyClearingFourthBytes(uint8_t* dst, const uint8_t* src, int w) {
  const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
  int x = 0;
  for (; x + 4 <= w; x += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x),
                     _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x)), keep));
  for (; x < w; ++x) {
    std::memcpy(dst + 4 * x, src + 4 * x, 3);
    dst[4 * x + 3] = 0;
  }
}

// 16-bit pixel of a 32-bit one (0x00RRGGBB), the top bits of each channel kept as the
// conversion from 24 bits keeps them.
template <int F>
inline uint32_t Pack16(uint32_t p) {
  // Each channel is shifted so that its top bits land on its field, and the mask drops the rest.
  // 0x00FF8040 becomes 0xF800 | 0x0400 | 0x0008 = 0xFC08; in 555 the same pixel gives 0x7E08.
  if constexpr (F == kFormat565) return ((p >> 8) & 0xF800u) | ((p >> 5) & 0x07E0u) | ((p >> 3) & 0x001Fu);
  return ((p >> 9) & 0x7C00u) | ((p >> 6) & 0x03E0u) | ((p >> 3) & 0x001Fu);
}

template <int F>
void PackPlain(uint8_t* dst, const uint8_t* src, int w) {
  for (int x = 0; x < w; ++x) {
    uint32_t p;
    std::memcpy(&p, src + 4 * x, 4);
    const uint16_t v = static_cast<uint16_t>(Pack16<F>(p));
    std::memcpy(dst + 2 * x, &v, 2);
  }
}

template <int F>
inline __m128i Pack16x4(__m128i p) {
  auto field = [&](int shift, uint32_t mask) {
    return _mm_and_si128(_mm_srli_epi32(p, shift), _mm_set1_epi32(static_cast<int>(mask)));
  };
  __m128i v = F == kFormat565 ? _mm_or_si128(_mm_or_si128(field(8, 0xF800u), field(5, 0x07E0u)), field(3, 0x001Fu))
                              : _mm_or_si128(_mm_or_si128(field(9, 0x7C00u), field(6, 0x03E0u)), field(3, 0x001Fu));
  // Sign-extended from 16 bits, so that the saturating pack keeps the bits as they are.
  return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}

// Eight pixels at a time.
template <int F>
void PackVector(uint8_t* dst, const uint8_t* src, int w) {
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    const __m128i lo = Pack16x4<F>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x)));
    const __m128i hi = Pack16x4<F>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x + 16)));
    // The pack clamps signed 32-bit values to 16 bits. Pure red in 565, 0xF800, would count as
    // 63488 and be clamped to 0x7FFF; sign-extended it arrives as −2048 and keeps its bits.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * x), _mm_packs_epi32(lo, hi));
  }
  // The last 0 to 7 pixels: with w = 13 the loop stops at x = 8 and five remain.
  PackPlain<F>(dst + 2 * x, src + 4 * x, w - x);
}

// 32-bit pixel (0x00RRGGBB) of a 16-bit one, each channel widened as the conversion to 24
// bits widens it (its top bits repeated below).
template <int F>
inline uint32_t Unpack16(uint32_t v) {
  // Repeating the top bits below makes the range reach both ends: 0 stays 0, 31 becomes 248 | 7 =
  // 255, and 16 becomes 128 | 4 = 132.
  auto widen5 = [](uint32_t c) { return (c << 3) | (c >> 2); };
  if constexpr (F == kFormat565)
    return widen5((v >> 11) & 31) << 16 | (((v >> 5) & 63) << 2 | ((v >> 5) & 63) >> 4) << 8 | widen5(v & 31);
  return widen5((v >> 10) & 31) << 16 | widen5((v >> 5) & 31) << 8 | widen5(v & 31);
}

template <int F>
void UnpackPlain(uint8_t* dst, const uint8_t* src, int w) {
  for (int x = 0; x < w; ++x) {
    uint16_t v;
    std::memcpy(&v, src + 2 * x, 2);
    const uint32_t p = Unpack16<F>(v);
    std::memcpy(dst + 4 * x, &p, 4);
  }
}

// Eight pixels at a time: the channels widened in 16-bit lanes, then interleaved into pixels.
template <int F>
void UnpackVector(uint8_t* dst, const uint8_t* src, int w) {
  const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
  auto widen5 = [](__m128i c) { return _mm_or_si128(_mm_slli_epi16(c, 3), _mm_srli_epi16(c, 2)); };
  auto widen6 = [](__m128i c) { return _mm_or_si128(_mm_slli_epi16(c, 2), _mm_srli_epi16(c, 4)); };
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * x));
    __m128i r, g;
    if constexpr (F == kFormat565) {
      // The logical shift by 11 leaves just the five red bits, so no mask is needed. In 555 the
      // unused bit 15 would survive the shift by 10 and has to be masked off.
      r = widen5(_mm_srli_epi16(v, 11));
      g = widen6(_mm_and_si128(_mm_srli_epi16(v, 5), m6));
    } else {
      r = widen5(_mm_and_si128(_mm_srli_epi16(v, 10), m5));
      g = widen5(_mm_and_si128(_mm_srli_epi16(v, 5), m5));
    }
    // Each 16-bit lane holds blue in its low byte and green in its high byte. Interleaved with the
    // red lanes, whose high bytes are 0, they give B, G, R, 0 in memory: pixels 0 to 3 from the
    // low half, 4 to 7 from the high half.
    const __m128i bg = _mm_or_si128(widen5(_mm_and_si128(v, m5)), _mm_slli_epi16(g, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x), _mm_unpacklo_epi16(bg, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x + 16), _mm_unpackhi_epi16(bg, r));
  }
  UnpackPlain<F>(dst + 4 * x, src + 2 * x, w - x);
}

}  // namespace

// A format other than 565 and 555 leaves dst untouched.
void UnpackRow16(int format, uint8_t* dst, const uint8_t* src, int w, bool vector) {
  if (format == kFormat565)
    vector ? UnpackVector<kFormat565>(dst, src, w) : UnpackPlain<kFormat565>(dst, src, w);
  else if (format == kFormat555)
    vector ? UnpackVector<kFormat555>(dst, src, w) : UnpackPlain<kFormat555>(dst, src, w);
}

void PackRow16(int format, uint8_t* dst, const uint8_t* src, int w, bool vector) {
  if (format == kFormat565)
    vector ? PackVector<kFormat565>(dst, src, w) : PackPlain<kFormat565>(dst, src, w);
  else if (format == kFormat555)
    vector ? PackVector<kFormat555>(dst, src, w) : PackPlain<kFormat555>(dst, src, w);
}

// Does nothing when the screen no longer has the format and size the image was made for. Row
// bounds outside the image are cut to it, both for the copy and for the dirty area.
void BlurImage::CopyRowsTo(CDirectDrawSurface* screen, int y0, int y1) const {
  if (!screen || screen->FormatCode() != format_ || screen->Width() != rows_.width ||
      screen->Height() != rows_.height)
    return;
  for (int y = std::max(0, y0); y < std::min(y1, rows_.height); ++y) {
    if (format_ == kFormat8888)
      CopyClearingFourthBytes(screen->Row(y), rows_.Row(y), rows_.width);
    else if (format_ == kFormat565 || format_ == kFormat555)
      PackRow16(format_, screen->Row(y), rows_.Row(y), rows_.width, IsMmxEnabled());
    else
      RowFrom24(format_, screen->Row(y), rows_.Row(y), rows_.width);
  }
  screen->AddDirty(0, std::max(0, y0), rows_.width, std::min(y1, rows_.height));
}

// ---- mix ----

namespace {

void MixBytes(uint8_t* o, const uint8_t* pa, const uint8_t* pc, int n, int w) {
  // With w from 0 to 255 the two weights add up to 256, so the largest sum is 255 × 256 = 65280,
  // which fits an unsigned 16-bit lane. For a = 200, c = 100, w = 64: (200 × 192 + 100 × 64) >> 8
  // = 175.
  const int iw = 256 - w;
  const __m128i vw = _mm_set1_epi16(static_cast<short>(w));
  const __m128i viw = _mm_set1_epi16(static_cast<short>(iw));
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  // Sixteen bytes at a time: (a × (256 − w) + c × w) >> 8 fits 16 bits per byte.
  for (; i + 16 <= n; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + i));
    const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pc + i));
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), viw), _mm_mullo_epi16(_mm_unpacklo_epi8(vc, zero), vw)), 8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), viw), _mm_mullo_epi16(_mm_unpackhi_epi8(vc, zero), vw)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_packus_epi16(lo, hi));
  }
  for (; i < n; ++i) o[i] = static_cast<uint8_t>((pa[i] * iw + pc[i] * w) >> 8);
}

}  // namespace

void MixRows(const PixelRows& out, int ox, int oy, const PixelRows& a, int ax, int ay, const PixelRows& c,
             int cx, int cy, int width, int height, int weight) {
  // Weight 0 gives a exactly, but 255 still leaves one part in 256 of a: a = 0 and c = 255 mix to
  // 254.
  const int w = std::clamp(weight, 0, 255);
  // The byte count comes from out alone, so a and c must have the same bytes per pixel, and the
  // caller keeps the rectangle inside all three views. out may be the same pixels as a or c, since
  // each step loads both inputs before it stores.
  const int n = out.bytes * width;
  for (int y = 0; y < height; ++y) MixBytes(out.At(ox, oy + y), a.At(ax, ay + y), c.At(cx, cy + y), n, w);
}
