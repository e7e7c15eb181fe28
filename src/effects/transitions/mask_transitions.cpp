/*
 * Changes one picture into another through a grey mask as large as the screen, where 0 shows the
 * first picture of the blend and 255 the second. Each Start calls Prepare to load the mask picture
 * and make the working mask, and only then Begin, so a refused start puts the new picture up
 * without beginning a run. Each DrawStep turns the time into a step count, works the mask picture
 * into the working mask in its own way (zoomed, faded, thresholded or slid across) and blends
 * through it. At step 0 the old picture is copied instead. DrawEnd copies the new picture and
 * gives both maps back, so they must be prepared again for every run.
 */
#include "effects/transitions/mask_transitions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/trig_tables.h"
#include "effects/transitions/fades.h"
#include "effects/transitions/turn_rows.h"
#include "graphics/cpu_features.h"
#include "graphics/surface.h"

// ---- common ----

bool CMaskTransition::Prepare(CDirectDrawSurface* screenSurface, const char* maskName) {
  // Both maps go first, so a refused start does not keep those of an earlier run.
  picture_.Release();
  mask_.Release();
  if (!screenSurface || !screenSurface->HasPixels()) return false;
  if (mask_.Create(screenSurface->Width(), screenSurface->Height()) != 0) return false;
  // A mask picture that cannot be read leaves an empty picture: every value counts as 0.
  if (!env_ || !maskName || !env_->LoadMask(maskName, picture_)) picture_.Release();
  return true;
}

// Does nothing when a picture is missing, so the screen keeps its last content while the run keeps
// its time.
void CMaskTransition::BlendThroughMask(CDirectDrawSurface* first, CDirectDrawSurface* second) {
  if (screen && first && second) screen->CrossFadeMask(first, second, &mask_);
}

// The full copy is needed because the last blended frame need not be the pure new picture: AlphaC
// stops before drawing its end scale, and a run may be skipped half way.
void CMaskTransition::DrawEnd() {
  CopyWholeSurface(screen, newPicture);
  picture_.Release();
  mask_.Release();
}

// ---- AlphaC ----

void DrawZoomedMask(CGrayMap& mask, const CGrayMap& picture, int angle, float scale) {
  if (mask.Empty()) return;
  // Written as !(scale > 0) so that a NaN is refused along with zero and negative scales, before
  // the division by scale below.
  if (picture.Empty() || !(scale > 0.0f)) {
    mask.Fill(0);
    return;
  }
  const int halfW = picture.width / 2, halfH = picture.height / 2;
  // The walk of the grey map's transformed draw with the picture's centre on the mask's.
  const TrigTables& tables = BuiltInTrigTables();
  const int a = angle & 1023;
  const int s = tables.sine[a], c = tables.cosine[a];
  // The walk goes backwards, from mask pixel to picture pixel, so the step is the inverse of the
  // scale: at 2048, k is 0.5 and each picture pixel covers two mask pixels.
  const float k = 1024.0f / scale;
  const long long px = static_cast<long long>(mask.width / 2 - halfW) + halfW;
  const long long py = static_cast<long long>(mask.height / 2 - halfH) + halfH;
  auto fixed = [](double v) { return static_cast<long long>(v * 65536.0); };
  // Positions are 16.16 fixed point. Example without rotation (sine 0, cosine 1024): mask 800
  // wide, picture 400 wide, scale 2048. The start is 200 − 0.5 × 400 = 0 and the step 0.5, so mask
  // column 799 reads picture column 399.
  const long long startX = (static_cast<long long>(halfW) << 16) + fixed(static_cast<double>(k) * (-px * c + -py * s) / 1024.0);
  const long long startY = (static_cast<long long>(halfH) << 16) + fixed(static_cast<double>(k) * (-py * c - -px * s) / 1024.0);
  const long long stepXu = fixed(static_cast<double>(k) * c / 1024.0);
  const long long stepYu = fixed(static_cast<double>(k) * -s / 1024.0);
  const long long stepXv = fixed(static_cast<double>(k) * s / 1024.0);
  const long long stepYv = fixed(static_cast<double>(k) * c / 1024.0);
  for (int v = 0; v < mask.height; ++v) {
    const long long rowX = startX + stepXv * v, rowY = startY + stepYv * v;
    int loX, hiX, loY, hiY;
    FixedStepSpan(rowX, stepXu, picture.width, mask.width, loX, hiX);
    FixedStepSpan(rowY, stepYu, picture.height, mask.width, loY, hiY);
    // Only columns where both picture coordinates are inside may be read, as the loop below has no
    // bounds check. Raising hi to at least lo turns an empty overlap into a run of no pixels, and
    // the two fills then clear the whole row.
    const int lo = std::max(loX, loY), hi = std::max(lo, std::min(hiX, hiY));
    uint8_t* out = mask.Row(v);
    std::memset(out, 0, static_cast<size_t>(lo));
    long long fx = rowX + stepXu * lo, fy = rowY + stepYu * lo;
    for (int u = lo; u < hi; ++u, fx += stepXu, fy += stepYu) out[u] = picture.Row(static_cast<int>(fy >> 16))[fx >> 16];
    std::memset(out + hi, 0, static_cast<size_t>(mask.width - hi));
  }
}

CAlphaCTransition::CAlphaCTransition(const TransitionEnv* env)
    : CMaskTransition("CAlphaCTransition", env) {}

int CAlphaCTransition::Start(uint32_t durationMs, const char* maskName, int startScale,
                             int endScale, bool spin, CDirectDrawSurface* screenSurface,
                             CDirectDrawSurface* before, CDirectDrawSurface* after) {
  if (startScale == endScale || !Prepare(screenSurface, maskName)) {
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  Begin(screenSurface, before, after, durationMs);
  startScale_ = static_cast<float>(startScale);
  endScale_ = static_cast<float>(endScale);
  scale_ = startScale_;
  growing_ = startScale < endScale;
  spin_ = spin;
  const double range = std::fabs(static_cast<double>(endScale) - startScale);
  // One of the two values carries the speed and the other stays at 1. A range of 500 in 2000 ms
  // gives 1 unit every 4 ms; a range of 4096 in 1000 ms gives 4 units every 1 ms. The upper bound
  // keeps the cast valid for very long durations.
  stepTime = static_cast<int>(std::clamp(std::trunc(duration / range), 1.0, 2147483647.0));
  stepIncrement = static_cast<int>(std::clamp(std::trunc(range / duration), 1.0, 2147483647.0));
  // The inside of a shrinking mask keeps the old picture.
  first_ = growing_ ? before : after;
  second_ = growing_ ? after : before;
  return 1;
}

bool CAlphaCTransition::DrawStep(uint32_t now) {
  const int64_t steps = StepsAt(now);
  if (steps == 0) {
    CopyWholeSurface(screen, oldPicture);
    return false;
  }
  const double moved = static_cast<double>(steps) * stepIncrement;
  // Clamping to the end scale makes the exact float comparison below reliable: the scale lands on
  // it and cannot step over it.
  scale_ = growing_ ? static_cast<float>(std::min<double>(endScale_, startScale_ + moved))
                    : static_cast<float>(std::max<double>(endScale_, startScale_ - moved));
  if (scale_ == endScale_) return true;
  // The angle is the elapsed milliseconds modulo 1024, so the spinning speed does not depend on
  // the duration of the run.
  DrawZoomedMask(mask_, picture_, spin_ ? static_cast<int>((now - startTime) & 1023u) : 0, scale_);
  BlendThroughMask(first_, second_);
  return false;
}

// ---- ImageCross ----

CImageCrossTransition::CImageCrossTransition(const TransitionEnv* env)
    : CMaskTransition("CImageCrossTransition", env) {}

int CImageCrossTransition::Start(uint32_t durationMs, const char* maskName,
                                 CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
                                 CDirectDrawSurface* after) {
  if (!Prepare(screenSurface, maskName)) {
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  Begin(screenSurface, before, after, durationMs);
  // The run has 512 levels, set here directly. 2000 ms gives 3 ms per level, so level 511 comes
  // after 1533 ms; 100 ms gives 5 levels per ms and ends after 103 ms.
  stepTime = static_cast<int>(std::max<uint32_t>(1, duration >> 9));
  stepIncrement = static_cast<int>(std::max<uint32_t>(1, 512 / duration));
  return 1;
}

// Up to level 255 the mask rises from 0 to the picture value m; from 256 on it rises from m
// towards 255. For m = 100, level 128 gives 50 in both forms, while level 384 gives 177 in the
// vector form and 178 in the other. At level 511 the vector form reaches only 254 for m below 255,
// the other form 255.
uint8_t CImageCrossTransition::MaskValue(int m, int level, bool vector) {
  if (level <= 255) return static_cast<uint8_t>(vector ? m * level / 256 : m * level / 255);
  const int q = level - 256;
  if (vector) return static_cast<uint8_t>((255 * q + (256 - q) * m) / 256);
  return static_cast<uint8_t>(m - m * q / 255 + q);
}

bool CImageCrossTransition::DrawStep(uint32_t now) {
  const int64_t steps = StepsAt(now);
  if (steps == 0) {
    CopyWholeSurface(screen, oldPicture);
    return false;
  }
  const int level = static_cast<int>(Timing().Progress(steps, 511));
  // The mask value depends only on the picture value at this level: one lookup per pixel.
  uint8_t lut[256];
  const bool vector = IsMmxEnabled();
  for (int m = 0; m < 256; ++m) lut[m] = MaskValue(m, level, vector);
  for (int y = 0; y < mask_.height; ++y) {
    uint8_t* out = mask_.Row(y);
    if (y < picture_.height) {
      const uint8_t* in = picture_.Row(y);
      const int n = std::min(mask_.width, picture_.width);
      for (int x = 0; x < n; ++x) out[x] = lut[in[x]];
      // Pixels the picture does not cover take lut[0], not 0: they stay old through the first half
      // and then fade with the second.
      std::memset(out + n, lut[0], static_cast<size_t>(mask_.width - n));
    } else {
      std::memset(out, lut[0], static_cast<size_t>(mask_.width));
    }
  }
  BlendThroughMask(oldPicture, newPicture);
  return level == 511;
}

// ---- ImageBlind ----

CImageBlindTransition::CImageBlindTransition(const TransitionEnv* env)
    : CMaskTransition("CImageBlindTransition", env) {}

int CImageBlindTransition::Start(uint32_t durationMs, const char* maskName, bool softEdge,
                                 CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
                                 CDirectDrawSurface* after) {
  if (!Prepare(screenSurface, maskName)) {
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  Begin(screenSurface, before, after, durationMs);
  SetTiming(StepTiming::ForLevels(duration));
  softEdge_ = softEdge;
  return 1;
}

bool CImageBlindTransition::DrawStep(uint32_t now) {
  const int64_t steps = StepsAt(now);
  if (steps == 0) {
    CopyWholeSurface(screen, oldPicture);
    return false;
  }
  const int level = static_cast<int>(Timing().Progress(steps, 255));
  // What a picture value m raises its mask pixel to at this level (0: left as it is, since
  // the mask only rises and the soft edge rises with the level).
  uint8_t lut[256];
  // Bright parts of the picture change first. With m = 100 the hard edge switches to 255 at level
  // 155; the soft edge starts at level 136 with 46 and climbs by 11 a level to 255 at level 155. A
  // value of 0 gets there only at level 255, which completes the screen.
  for (int m = 0; m < 256; ++m) {
    int v = m + level;
    if (!softEdge_) {
      lut[m] = v >= 255 ? 255 : 0;
    } else {
      v = std::min(v, 255);
      lut[m] = v > 235 ? static_cast<uint8_t>((v - 236) * 11 + 46) : 0;
    }
  }
  for (int y = 0; y < mask_.height; ++y) {
    uint8_t* out = mask_.Row(y);
    // Past the picture's edges its value counts as 0.
    const int n = y < picture_.height ? std::min(mask_.width, picture_.width) : 0;
    const uint8_t* in = n > 0 ? picture_.Row(y) : nullptr;
    // The mask carries over from frame to frame, so it must not be cleared or refilled during a
    // run.
    for (int x = 0; x < n; ++x) out[x] = std::max(out[x], lut[in[x]]);
    for (int x = n; x < mask_.width; ++x) out[x] = std::max(out[x], lut[0]);
  }
  BlendThroughMask(oldPicture, newPicture);
  return level == 255;
}

// ---- ImageCross2 ----

CImageCross2Transition::CImageCross2Transition(const TransitionEnv* env)
    : CMaskTransition("CImageCross2Transition", env) {}

// Compares whole words without regard to letter case. A null or unknown word gives kFromLeft.
int CImageCross2Transition::DirectionOf(const char* word) {
  auto is = [word](const char* w) {
    if (!word) return false;
    const char* a = word;
    for (; *a && *w; ++a, ++w)
      if ((*a | 0x20) != (*w | 0x20)) return false;
    return *a == *w;
  };
  if (is("right")) return kFromRight;
  if (is("top")) return kFromTop;
  if (is("bottom")) return kFromBottom;
  return kFromLeft;
}

int CImageCross2Transition::Start(uint32_t durationMs, const char* edgeName, int direction,
                                  CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
                                  CDirectDrawSurface* after) {
  if (direction < 0 || direction > 3 || !Prepare(screenSurface, edgeName)) {
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  direction_ = direction;
  const int side = (direction == kFromLeft || direction == kFromRight) ? mask_.width : mask_.height;
  // One unit of travel is 8 pixels, so the band moves about three times the side: 800 gives 300
  // units, 2400 pixels. It covers the screen at 800 and has left it at 1600; after that the mask
  // stays at 255. The minimum of 1 keeps a tiny surface from having no travel at all.
  travel_ = std::max(1, 3 * side / 8);
  Begin(screenSurface, before, after, durationMs);
  SetTiming(StepTiming::ForUnits(duration, travel_));
  return 1;
}

// The band (as large as the screen) has its leading side p pixels from where it entered; what
// it has passed is 255, what it has not reached is 0, and inside it the edge picture is copied.
void CImageCross2Transition::BuildMask(int p) {
  const int w = mask_.width, h = mask_.height;
  const bool horizontal = direction_ == kFromLeft || direction_ == kFromRight;
  const int side = horizontal ? w : h;
  // Band start in screen coordinates along the moving axis, and which side is passed.
  const int bandStart = (direction_ == kFromLeft || direction_ == kFromTop) ? p - side : side - p;
  const bool passedBefore = direction_ == kFromLeft || direction_ == kFromTop;
  auto valueAt = [&](int along, int across) -> uint8_t {
    const int inBand = along - bandStart;
    if (inBand < 0) return passedBefore ? 255 : 0;
    if (inBand >= side) return passedBefore ? 0 : 255;
    return horizontal ? PictureAt(inBand, across) : PictureAt(across, inBand);
  };
  for (int y = 0; y < h; ++y) {
    uint8_t* out = mask_.Row(y);
    if (horizontal) {
      // Passed side, band, side not reached: the band copies the picture's row (0 past its end).
      const int a = std::clamp(bandStart, 0, w), e = std::clamp(bandStart + side, 0, w);
      const int pictureWidth = y < picture_.height ? picture_.width : 0;
      // Example from the left, w = 800, p = 200: the band starts at −600, so a = 0 and e = 200. A
      // picture 640 wide gives copied = 40: its columns 600 to 639 go to 0 to 39, and 40 to 199
      // become 0. Below the picture's last row copied equals a, so no picture row is read.
      const int copied = std::clamp(bandStart + pictureWidth, a, e);
      std::memset(out, passedBefore ? 255 : 0, static_cast<size_t>(a));
      if (copied > a) std::memcpy(out + a, picture_.Row(y) + (a - bandStart), static_cast<size_t>(copied - a));
      std::memset(out + copied, 0, static_cast<size_t>(e - copied));
      std::memset(out + e, passedBefore ? 0 : 255, static_cast<size_t>(w - e));
    } else {
      const int inBand = y - bandStart;
      if (inBand < 0 || inBand >= side) {
        // Outside the band the value is the same across the whole row, so one lookup fills it.
        std::memset(out, valueAt(y, 0), static_cast<size_t>(w));
      } else {
        for (int x = 0; x < w; ++x) out[x] = PictureAt(x, inBand);
      }
    }
  }
}

bool CImageCross2Transition::DrawStep(uint32_t now) {
  const int64_t steps = StepsAt(now);
  if (steps == 0) {
    CopyWholeSurface(screen, oldPicture);
    return false;
  }
  const int c = static_cast<int>(Timing().Progress(steps, travel_));
  BuildMask(8 * c);
  BlendThroughMask(oldPicture, newPicture);
  return c == travel_;
}
