/*
 * Scales planar 4:2:0 pictures to an output size and writes them as RGB pixels. Configure works
 * out, for each axis and separately for luma and chroma, which source samples make up each output
 * sample and with what weights; Convert reuses these for every picture. For each output row it
 * blends source rows first, then columns, and passes three rows of full output width to the colour
 * function for the layout. Convert does nothing until Configure has succeeded, and the row buffers
 * are shared state, so one converter serves one conversion at a time.
 */
#include "resources/mpeg/yuv_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "resources/mpeg/mpeg_video.h"

namespace {

// BT.601 studio range in 16.16 fixed point, as plain arithmetic on every pixel without tables or
// branches, so that the compiler processes several pixels at once (with AVX2 where the processor
// has it).
#define KRV_YUV_ROW __attribute__((optimize("tree-vectorize"), target_clones("avx2", "default")))

inline int Clip(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// 76309 is 255/219 in 16.16, and 32768 is the half that makes the later shift round. Luma 16 gives
// 0 and luma 235 gives 16744439 >> 16 = 255.
inline int Luma(int y) { return (y - 16) * 76309 + 32768; }
inline int Red(int l, int v) { return Clip((l + 104597 * (v - 128)) >> 16); }
inline int Green(int l, int u, int v) { return Clip((l - 25675 * (u - 128) - 53279 * (v - 128)) >> 16); }
// The clip matters even for ordinary colours: Y 81, U 90, V 240 gives red 254 and green 0, but
// blue is -30785 >> 16 = -1 before clipping.
inline int Blue(int l, int u) { return Clip((l + 132201 * (u - 128)) >> 16); }

KRV_YUV_ROW void RowBgr24(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    const int l = Luma(y[x]);
    out[3 * x] = uint8_t(Blue(l, u[x]));
    out[3 * x + 1] = uint8_t(Green(l, u[x], v[x]));
    out[3 * x + 2] = uint8_t(Red(l, v[x]));
  }
}

KRV_YUV_ROW void RowBgrx32(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    const int l = Luma(y[x]);
    // Blue lies in the low byte, so a little-endian machine stores B, G, R, 0. The memcpy lets out
    // have any alignment.
    const uint32_t p = uint32_t(Blue(l, u[x])) | uint32_t(Green(l, u[x], v[x])) << 8 | uint32_t(Red(l, v[x])) << 16;
    std::memcpy(out + 4 * x, &p, 4);
  }
}

KRV_YUV_ROW void RowRgb565(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    const int l = Luma(y[x]);
    // Five bits of red, six of green and five of blue, the low bits being cut off: white becomes
    // 0xFFFF.
    const uint16_t p = uint16_t((Red(l, v[x]) >> 3) << 11 | (Green(l, u[x], v[x]) >> 2) << 5 | Blue(l, u[x]) >> 3);
    std::memcpy(out + 2 * x, &p, 2);
  }
}

KRV_YUV_ROW void RowRgb555(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    const int l = Luma(y[x]);
    // Green keeps five bits here and the top bit stays clear, so white becomes 0x7FFF.
    const uint16_t p = uint16_t((Red(l, v[x]) >> 3) << 10 | (Green(l, u[x], v[x]) >> 3) << 5 | Blue(l, u[x]) >> 3);
    std::memcpy(out + 2 * x, &p, 2);
  }
}

CYuvConverter::RowFunction RowFor(MoviePixels layout) {
  switch (layout) {
    case MoviePixels::kBgr24: return RowBgr24;
    case MoviePixels::kBgrx32: return RowBgrx32;
    case MoviePixels::kRgb565: return RowRgb565;
    case MoviePixels::kRgb555: return RowRgb555;
  }
  return nullptr;
}

}  // namespace

// For each output sample, start holds the first source sample and weights a run of f.size factors
// that add up to 256, so that flat areas keep their value.
CYuvConverter::Filter CYuvConverter::MakeFilter(int sourceSize, int outSize, bool chroma) {
  Filter f;
  const int samples = chroma ? (sourceSize + 1) / 2 : sourceSize;
  f.start.resize(size_t(outSize));
  if (sourceSize == outSize) {
    f.weights.assign(size_t(outSize), 256);
    // At equal size luma maps one to one, while two neighbouring outputs share a chroma sample:
    // rows 0 and 1 both take chroma row 0.
    for (int i = 0; i < outSize; ++i) f.start[size_t(i)] = chroma ? i / 2 : i;
    f.doubled = chroma;
    return f;
  }
  // The triangle's half width in source samples: one when enlarging, an output pixel's footprint
  // when reducing.
  const double radius = std::max(1.0, double(sourceSize) / outSize / (chroma ? 2.0 : 1.0));
  const bool enlarging = radius <= 1.0;
  // Reducing 1920 to 640 gives luma a radius of 3 and 7 taps, chroma 1.5 and 4. Chroma reduced by
  // exactly two has radius 1 and takes the two-tap path. A tiny source limits the taps to the
  // samples it has.
  f.size = std::min(enlarging ? 2 : int(std::ceil(2 * radius)) + 1, samples);
  f.weights.resize(size_t(outSize) * size_t(f.size));
  std::vector<double> w(size_t(f.size));
  for (int i = 0; i < outSize; ++i) {
    // The output sample's centre in picture samples, then in chroma samples, which sit between
    // two luma samples.
    double centre = (i + 0.5) * sourceSize / outSize - 0.5;
    // Chroma sample 0 sits midway between luma samples 0 and 1, so centre 0.5 becomes 0.
    if (chroma) centre = (centre - 0.5) / 2;
    centre = std::clamp(centre, 0.0, double(samples - 1));
    int first = enlarging ? int(std::floor(centre)) : int(std::floor(centre - radius)) + 1;
    // Keeps the whole run inside the source, which the filter loops rely on since they check no
    // bounds. Enlarging 2 to 4, the last output has centre 1 and first moves from 1 to 0, with
    // weights 0 and 256.
    first = std::clamp(first, 0, samples - f.size);
    double sum = 0;
    for (int k = 0; k < f.size; ++k) {
      w[size_t(k)] = std::max(0.0, 1 - std::fabs(first + k - centre) / radius);
      sum += w[size_t(k)];
    }
    int* out = &f.weights[size_t(i) * size_t(f.size)];
    int total = 0, largest = 0;
    for (int k = 0; k < f.size; ++k) {
      out[k] = int(std::lround(w[size_t(k)] / sum * 256));
      total += out[k];
      if (out[k] > out[largest]) largest = k;
    }
    // Rounding can miss 256, and the largest weight takes the difference. In 1920 to 640, output 1
    // gets 28, 57, 85, 57, 28, 0, 0, which is 255, so 85 becomes 86.
    out[largest] += 256 - total;
    f.start[size_t(i)] = first;
  }
  return f;
}

bool CYuvConverter::Configure(int sourceWidth, int sourceHeight, int outWidth, int outHeight, MoviePixels layout) {
  // Cleared first and set last, so that after a refused call Fits fails and Convert draws nothing.
  row_ = nullptr;
  if (sourceWidth <= 0 || sourceHeight <= 0 || outWidth <= 0 || outHeight <= 0 || outWidth > kMaxSide ||
      outHeight > kMaxSide)
    return false;
  RowFunction row = RowFor(layout);
  if (!row) return false;
  sourceWidth_ = sourceWidth, sourceHeight_ = sourceHeight, outWidth_ = outWidth, outHeight_ = outHeight;
  lumaColumns_ = MakeFilter(sourceWidth, outWidth, false);
  lumaRows_ = MakeFilter(sourceHeight, outHeight, false);
  chromaColumns_ = MakeFilter(sourceWidth, outWidth, true);
  chromaRows_ = MakeFilter(sourceHeight, outHeight, true);
  const size_t chromaWidth = size_t(sourceWidth + 1) / 2;
  blendY_.resize(size_t(sourceWidth));
  blendU_.resize(chromaWidth);
  blendV_.resize(chromaWidth);
  outY_.resize(size_t(outWidth));
  outU_.resize(size_t(outWidth));
  outV_.resize(size_t(outWidth));
  row_ = row;
  return true;
}

// The planes must have exactly the configured sizes, because the filters' start positions were
// computed for them and are used unchecked.
bool CYuvConverter::Fits(const YuvPicture& p) const {
  return row_ && p.width == sourceWidth_ && p.height == sourceHeight_ &&
         p.y.size() == size_t(p.width) * size_t(p.height) &&
         p.u.size() == size_t(p.ChromaWidth()) * size_t(p.ChromaHeight()) && p.v.size() == p.u.size();
}

void CYuvConverter::FilterRows(const uint8_t* first, size_t pitch, const int* weights, int taps, int width,
                               uint8_t* out) {
  // Two weights that are not negative and add up to 256 cannot exceed 255 after rounding, so this
  // path needs no clamp.
  if (taps == 2) {
    const uint8_t* second = first + pitch;
    const int a = weights[0], b = weights[1];
    for (int x = 0; x < width; ++x) out[x] = uint8_t((first[x] * a + second[x] * b + 128) >> 8);
    return;
  }
  for (int x = 0; x < width; ++x) {
    int sum = 128;
    for (int k = 0; k < taps; ++k) sum += first[size_t(k) * pitch + size_t(x)] * weights[k];
    out[x] = uint8_t(std::clamp(sum >> 8, 0, 255));
  }
}

void CYuvConverter::FilterColumns(const uint8_t* row, const Filter& f, uint8_t* out) {
  const size_t n = f.start.size();
  const int taps = f.size;
  if (f.doubled) {
    // Unscaled chroma: each sample shared by two pixels.
    for (size_t x = 0; x + 1 < n; x += 2) out[x] = out[x + 1] = row[x / 2];
    // An odd width leaves one pixel over: with five pixels, the last takes sample 2 alone.
    if (n & 1) out[n - 1] = row[n / 2];
    return;
  }
  if (taps == 1) {
    for (size_t x = 0; x < n; ++x) out[x] = row[f.start[x]];
    return;
  }
  if (taps == 2) {
    for (size_t x = 0; x < n; ++x) {
      const uint8_t* from = row + f.start[x];
      out[x] = uint8_t((from[0] * f.weights[2 * x] + from[1] * f.weights[2 * x + 1] + 128) >> 8);
    }
    return;
  }
  for (size_t x = 0; x < n; ++x) {
    const uint8_t* from = row + f.start[x];
    const int* w = &f.weights[x * size_t(taps)];
    int sum = 128;
    for (int k = 0; k < taps; ++k) sum += from[k] * w[k];
    out[x] = uint8_t(std::clamp(sum >> 8, 0, 255));
  }
}

void CYuvConverter::Convert(const YuvPicture& p, uint8_t* pixels, int pitch) {
  if (!pixels || !Fits(p)) return;
  const size_t w = size_t(p.width), cw = size_t(p.ChromaWidth());
  const bool sameWidth = outWidth_ == sourceWidth_, sameHeight = outHeight_ == sourceHeight_;
  for (int oy = 0; oy < outHeight_; ++oy) {
    const size_t ly = size_t(lumaRows_.start[size_t(oy)]), cy = size_t(chromaRows_.start[size_t(oy)]);
    const uint8_t* yRow = &p.y[ly * w];
    const uint8_t* uRow = &p.u[cy * cw];
    const uint8_t* vRow = &p.v[cy * cw];
    // At equal height start already names the one row to use, and it is read straight from the
    // picture without a copy.
    if (!sameHeight) {
      const int* lw = &lumaRows_.weights[size_t(oy) * size_t(lumaRows_.size)];
      const int* cwts = &chromaRows_.weights[size_t(oy) * size_t(chromaRows_.size)];
      FilterRows(yRow, w, lw, lumaRows_.size, int(w), blendY_.data());
      FilterRows(uRow, cw, cwts, chromaRows_.size, int(cw), blendU_.data());
      FilterRows(vRow, cw, cwts, chromaRows_.size, int(cw), blendV_.data());
      yRow = blendY_.data(), uRow = blendU_.data(), vRow = blendV_.data();
    }
    if (!sameWidth) {
      FilterColumns(yRow, lumaColumns_, outY_.data());
      yRow = outY_.data();
    }
    // Chroma goes through here even at equal width, since the row functions expect one U and one V
    // for every output pixel.
    FilterColumns(uRow, chromaColumns_, outU_.data());
    FilterColumns(vRow, chromaColumns_, outV_.data());
    // The offset is computed as ptrdiff_t so that a large picture does not overflow int; a
    // negative pitch steps backwards from pixels.
    row_(yRow, outU_.data(), outV_.data(), outWidth_, pixels + ptrdiff_t(oy) * pitch);
  }
}
