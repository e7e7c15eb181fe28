#include "effects/transitions/distortions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/transitions/fades.h"
#include "effects/transitions/turn_rows.h"
#include "effects/transitions/whirl_sources.h"
#include "effects/transitions/work_surface.h"
#include "graphics/surface.h"
#include "base/trig_tables.h"

namespace {

bool SameShape(const CDirectDrawSurface* a, const CDirectDrawSurface* b) {
  return a && b && a->HasPixels() && b->HasPixels() && a->FormatCode() == b->FormatCode() &&
         a->Width() == b->Width() && a->Height() == b->Height();
}

// Runs fn.template operator()<B>() for the surface's bytes per pixel.
template <typename Fn>
void ForPixelSize(const CDirectDrawSurface* s, Fn&& fn) {
  switch (BytesPerPixel(s->FormatCode())) {
    case 2: fn.template operator()<2>(); break;
    case 3: fn.template operator()<3>(); break;
    case 4: fn.template operator()<4>(); break;
    default: break;
  }
}

// Timing over a scale range: trunc(D / range) ms per step, trunc(range / D) units per step.
void RangeTiming(uint32_t duration, double range, int& stepTime, int& stepIncrement) {
  stepTime = static_cast<int>(std::clamp(std::trunc(duration / range), 1.0, 2147483647.0));
  stepIncrement = static_cast<int>(std::clamp(std::trunc(range / duration), 1.0, 2147483647.0));
}

}  // namespace

// ---- Raster ----

CRasterTransition::CRasterTransition(const TransitionEnv* env)
    : CTransition("CRasterTransition", env), waveSine_(256) {
  const float step = 0.0245436728f;
  for (int j = 0; j < 256; ++j) waveSine_[j] = std::sin(static_cast<double>(static_cast<float>(j) * step));
}

CRasterTransition::~CRasterTransition() = default;

int CRasterTransition::Start(uint32_t durationMs, CDirectDrawSurface* screenSurface,
                             CDirectDrawSurface* before, CDirectDrawSurface* after) {
  work_ = MakeBandLike(screenSurface, kBandRows);
  if (!work_ || !SameShape(screenSurface, before) || !SameShape(screenSurface, after)) {
    work_.reset();
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  Begin(screenSurface, before, after, durationMs);
  const uint32_t phaseTime = duration > 3 ? duration / 3 : 1;
  SetTiming(StepTiming::ForLevels(phaseTime));
  source_ = before;
  phase_ = 0;
  shifts_.assign(static_cast<size_t>(screenSurface->Height()), 0);
  return 1;
}

namespace {

// Rows [y0, y1) of dst from src, whose first row is pixel row srcTop, each turned around by
// its shift; both as wide as each other.
void ShiftRowsFrom(CDirectDrawSurface* dst, const CDirectDrawSurface* src, int srcTop, int y0, int y1,
                   const int* shifts) {
  const int w = dst->Width(), b = BytesPerPixel(dst->FormatCode());
  for (int y = y0; y < y1; ++y) {
    const int k = ((shifts[y] % w) + w) % w;  // a left turn by n is a right turn by w − n
    uint8_t* out = dst->Row(y);
    const uint8_t* in = src->Row(y - srcTop);
    std::memcpy(out + static_cast<size_t>(k) * b, in, static_cast<size_t>(w - k) * b);
    std::memcpy(out, in + static_cast<size_t>(w - k) * b, static_cast<size_t>(k) * b);
  }
}

}  // namespace

void CRasterTransition::ShiftRows(CDirectDrawSurface* dst, CDirectDrawSurface* src,
                                  const int* shifts) {
  if (!SameShape(dst, src) || dst == src) return;
  ShiftRowsFrom(dst, src, 0, 0, dst->Height(), shifts);
  dst->AddDirty(0, 0, dst->Width(), dst->Height());
}

bool CRasterTransition::DrawStep(uint32_t now) {
  if (!work_) return true;
  const int64_t steps = StepsAt(now);
  // Only the very first step shows the old picture; a later phase that has no whole step yet
  // draws its own level 0 instead of jumping back to the old scene.
  if (steps == 0 && phase_ == 0) {
    CopyWholeSurface(screen, oldPicture);
    return false;
  }
  const int level = static_cast<int>(Timing().Progress(steps, 255));
  const int amplitude = phase_ == 0 ? level : phase_ == 2 ? 255 : 255 - level;
  for (size_t y = 0; y < shifts_.size(); ++y)
    shifts_[y] = Wave(amplitude, static_cast<int>((steps + static_cast<int64_t>(y)) & 255));
  if (phase_ == 2) {
    // The cross-fade is blended a band at a time and turned onto the screen while in the cache.
    CDirectDrawSurface* band = work_.get();
    const int height = screen->Height();
    for (int y = 0; y < height; y += band->Height()) {
      const int rows = std::min(band->Height(), height - y);
      if (level <= 0)
        band->Blt(0, 0, band->Width(), rows, oldPicture, 0, y, 0);
      else
        band->BlendConst(0, 0, band->Width(), rows, oldPicture, 0, y, newPicture, 0, y, level);
      ShiftRowsFrom(screen, band, y, y, y + rows, shifts_.data());
    }
    screen->AddDirty(0, 0, screen->Width(), height);
  } else {
    ShiftRows(screen, source_, shifts_.data());
  }
  if (level == 255) {
    if (phase_ == 1) return true;
    if (phase_ == 0) {
      phase_ = 2;
      source_ = nullptr;  // the blend, made band by band
    } else {
      phase_ = 1;
      source_ = newPicture;
    }
    startTime = now;
  }
  return false;
}

void CRasterTransition::DrawEnd() {
  CopyWholeSurface(screen, newPicture);
  work_.reset();
  source_ = nullptr;
}

// ---- Water ----

CWaterTransition::CWaterTransition(const TransitionEnv* env, int width, int height)
    : CTransition("CWaterTransition", env), width_(std::max(0, width)), height_(std::max(0, height)),
      sine_(1024) {
  for (int i = 0; i < 1024; ++i)
    sine_[i] = static_cast<int>(std::trunc((std::sin(2.0 * M_PI * i / 1024.0) + 1.0) * 127.0));
}

CWaterTransition::~CWaterTransition() = default;

void CWaterTransition::Ripple(CDirectDrawSurface* dst, CDirectDrawSurface* src, int amplitude,
                              int wave) const {
  if (!SameShape(dst, src) || dst == src || dst->Width() != width_ || dst->Height() != height_ ||
      width_ < 2 || !HoldsTables())
    return;
  RippleRows(dst, src, 0, 0, height_, amplitude, wave);
  dst->AddDirty(0, 0, width_, height_);
}

// Pixel rows [y0, y1) (y0 even) of dst rippled from src, whose first row is pixel row srcTop.
void CWaterTransition::RippleRows(CDirectDrawSurface* dst, const CDirectDrawSurface* src, int srcTop, int y0,
                                  int y1, int amplitude, int wave) const {
  const int a = std::clamp(amplitude, 0, 255);
  // The amplitude is the same for the whole frame: one sideways move per sine value.
  int shift[256];
  for (int v = 0; v < 256; ++v) shift[v] = Shift(v, a);
  const int* sine = sine_.data();
  const int whole = width_ / 2, last = width_ - 2;
  // The source column of block i, from the left edge of its block.
  auto from = [&](const uint16_t* dist, int i) {
    const int s = sine[static_cast<unsigned>(dist[i] / 2 * 32 + wave) & 1023u];
    return std::clamp(2 * i + shift[s], 0, last);
  };
  ForPixelSize(dst, [&]<int B>() {
    for (int y = y0; y < y1; y += 2) {
      const uint16_t* dist = distances_.Row(y / 2);
      // The rows' addresses once per block row; the copies have sizes the compiler sees.
      uint8_t* out0 = dst->Row(y);
      const uint8_t* in0 = src->Row(y - srcTop);
      if (y1 - y >= 2) {
        uint8_t* out1 = dst->Row(y + 1);
        const uint8_t* in1 = src->Row(y + 1 - srcTop);
        for (int i = 0; i < whole; ++i) {
          const ptrdiff_t to = static_cast<ptrdiff_t>(2 * i) * B, at = static_cast<ptrdiff_t>(from(dist, i)) * B;
          std::memcpy(out0 + to, in0 + at, 2 * B);
          std::memcpy(out1 + to, in1 + at, 2 * B);
        }
        if (whole * 2 < width_) {
          const ptrdiff_t to = static_cast<ptrdiff_t>(2 * whole) * B, at = static_cast<ptrdiff_t>(from(dist, whole)) * B;
          std::memcpy(out0 + to, in0 + at, B);
          std::memcpy(out1 + to, in1 + at, B);
        }
      } else {
        for (int i = 0; i < whole; ++i)
          std::memcpy(out0 + static_cast<ptrdiff_t>(2 * i) * B, in0 + static_cast<ptrdiff_t>(from(dist, i)) * B, 2 * B);
        if (whole * 2 < width_)
          std::memcpy(out0 + static_cast<ptrdiff_t>(2 * whole) * B, in0 + static_cast<ptrdiff_t>(from(dist, whole)) * B, B);
      }
    }
  });
}

int CWaterTransition::Start(uint32_t durationMs, CDirectDrawSurface* screenSurface,
                            CDirectDrawSurface* before, CDirectDrawSurface* after) {
  work_ = MakeBandLike(screenSurface, kBandRows);
  if (!work_ || !SameShape(screenSurface, before) || !SameShape(screenSurface, after) ||
      !distances_.Make(screenSurface->Width(), screenSurface->Height())) {
    work_.reset();
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  width_ = screenSurface->Width();
  height_ = screenSurface->Height();
  effect_ = false;
  Begin(screenSurface, before, after, durationMs);
  SetTiming(StepTiming::ForLevels(duration));
  return 1;
}

int CWaterTransition::StartEffect(uint32_t durationMs, int amplitude,
                                  CDirectDrawSurface* screenSurface, CDirectDrawSurface* source) {
  work_.reset();
  if (!SameShape(screenSurface, source) ||
      !distances_.Make(screenSurface->Width(), screenSurface->Height()))
    return 0;
  width_ = screenSurface->Width();
  height_ = screenSurface->Height();
  effect_ = true;
  amplitude_ = std::clamp(amplitude, 0, 255);
  Begin(screenSurface, source, nullptr, durationMs);
  return 1;
}

bool CWaterTransition::DrawStep(uint32_t now) {
  const uint32_t elapsed = now - startTime;
  const int wave = -static_cast<int>(std::trunc(0.1 * elapsed));
  if (effect_) {
    Ripple(screen, oldPicture, amplitude_, wave);
    return elapsed > duration;
  }
  if (!work_) return true;
  const int64_t steps = StepsAt(now);
  if (steps == 0) return false;
  const int level = static_cast<int>(Timing().Progress(steps, 255));
  const int amplitude = std::min(255, level < 128 ? 2 * level : 2 * (255 - level));
  // The blend of a band is rippled onto the screen while it is in the cache; a block moves
  // only sideways, so the bands do not depend on each other.
  if (!SameShape(screen, oldPicture) || !SameShape(screen, newPicture) || screen->Width() != width_ ||
      screen->Height() != height_ || width_ < 2 || !HoldsTables())
    return level == 255;
  CDirectDrawSurface* band = work_.get();
  for (int y = 0; y < height_; y += band->Height()) {
    const int rows = std::min(band->Height(), height_ - y);
    if (level <= 0)
      band->Blt(0, 0, width_, rows, oldPicture, 0, y, 0);
    else
      band->BlendConst(0, 0, width_, rows, oldPicture, 0, y, newPicture, 0, y, level);
    RippleRows(screen, band, y, y, y + rows, amplitude, wave);
  }
  screen->AddDirty(0, 0, width_, height_);
  return level == 255;
}

void CWaterTransition::DrawEnd() {
  // The effect leaves its last frame; the transition ends on the new picture.
  if (!effect_) CopyWholeSurface(screen, newPicture);
  work_.reset();
  distances_.Release();
}

// ---- Whirl ----

CWhirlTransition::CWhirlTransition(const TransitionEnv* env, int width, int height)
    : CTransition("CWhirlTransition", env), width_(std::max(0, width)), height_(std::max(0, height)) {
  const TrigTables& trig = BuiltInTrigTables();
  sine_.assign(trig.sine, trig.sine + 1024);
  cosine_.assign(trig.cosine, trig.cosine + 1024);
  sineCosine_.resize(1024);
  for (int i = 0; i < 1024; ++i)
    sineCosine_[i] = (static_cast<uint32_t>(sine_[i]) & 0xFFFFu) | static_cast<uint32_t>(cosine_[i]) << 16;
}

CWhirlTransition::~CWhirlTransition() = default;

int CWhirlTransition::Distance(int x, int y) const { return CBlockDistances::Of(width_, height_, x, y); }

int CWhirlTransition::Start(uint32_t durationMs, CDirectDrawSurface* screenSurface,
                            CDirectDrawSurface* before, CDirectDrawSurface* after) {
  work_ = MakeBandLike(screenSurface, kBandRows);
  if (!work_ || !SameShape(screenSurface, before) || !SameShape(screenSurface, after) ||
      screenSurface->Width() < 4 || screenSurface->Height() < 4 ||
      !distances_.Make(screenSurface->Width(), screenSurface->Height())) {
    work_.reset();
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  width_ = screenSurface->Width();
  height_ = screenSurface->Height();
  sourceX_.assign(static_cast<size_t>(distances_.BlocksX()), 0);
  sourceY_.assign(static_cast<size_t>(distances_.BlocksX()), 0);
  Begin(screenSurface, before, after, durationMs);
  return 1;
}

void CWhirlTransition::SourceOf(int x, int y, uint32_t b, int& u, int& v) const {
  const int h = y - height_ / 2, m = x - width_ / 2;
  const uint32_t o = (b * static_cast<uint32_t>(Distance(x, y)) / 256u) & 1023u;
  const int s = sine_[o], c = cosine_[o];
  u = width_ / 2 + h * s / 1024 + m * c / 1024;
  v = height_ / 2 + h * c / 1024 - m * s / 1024;
}

// Twists the block rows of the band [y0, y1) of the old picture into the work band.
void CWhirlTransition::TwistBand(int y0, int y1, uint32_t b) {
  WhirlRow row;
  row.sine = sine_.data();
  row.cosine = cosine_.data();
  row.sineCosine = sineCosine_.data();
  row.blocks = distances_.BlocksX();
  row.width = width_;
  row.height = height_;
  WhirlPixels pixels;
  pixels.from = oldPicture->Row(0);
  pixels.fromPitch = oldPicture->Pitch();
  pixels.to = work_->Row(0);
  pixels.toPitch = work_->Pitch();
  pixels.toTop = y0;
  pixels.bytesPerPixel = BytesPerPixel(work_->FormatCode());
  for (int y = y0; y < y1; y += 2) {
    row.y = y;
    row.distance = distances_.Row(y / 2);
    WhirlTwistRow(row, b, pixels, sourceX_.data(), sourceY_.data());
  }
}

bool CWhirlTransition::DrawStep(uint32_t now) {
  if (!work_) return true;
  const uint32_t b = ((now - startTime) * 1024u) / duration;
  const int level = static_cast<int>(std::min<uint64_t>(255, (static_cast<uint64_t>(b) * 256) >> 10));
  if (level == 255) {
    // The blend at full level is the new picture whatever the twist.
    CopyWholeSurface(screen, newPicture);
    return true;
  }
  // Each band is blended while it is still in the cache; bands do not depend on each other.
  for (int y = 0; y < height_; y += kBandRows) {
    const int rows = std::min(kBandRows, height_ - y);
    TwistBand(y, y + rows, b);
    if (level <= 0)
      screen->Blt(0, y, width_, rows, work_.get(), 0, 0, 0);
    else
      screen->BlendConst(0, y, width_, rows, work_.get(), 0, 0, newPicture, 0, y, level);
  }
  return false;
}

// The last regular frame is the new picture already; copying it makes a skip end there too.
void CWhirlTransition::DrawEnd() {
  CopyWholeSurface(screen, newPicture);
  work_.reset();
  distances_.Release();
  std::vector<int>().swap(sourceX_);
  std::vector<int>().swap(sourceY_);
}

// ---- Zoom and ZoomR ----

CZoomTransition::CZoomTransition(const TransitionEnv* env, bool rotating)
    : CTransition(rotating ? "CZoomRTransition" : "CZoomTransition", env), rotating_(rotating) {}

CZoomTransition::~CZoomTransition() = default;

int CZoomTransition::Start(int startScale, int endScale, uint32_t durationMs,
                           CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
                           CDirectDrawSurface* after) {
  work_.reset();
  if (startScale != endScale) work_ = MakeSurfaceLike(screenSurface, true);
  if (!work_ || !SameShape(screenSurface, after)) {
    work_.reset();
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  // What the smaller frames do not cover keeps the screen as it was at the start.
  CopyWholeSurface(work_.get(), screenSurface);
  Begin(screenSurface, before, after, durationMs);
  startScale_ = static_cast<float>(startScale);
  endScale_ = static_cast<float>(endScale);
  scale_ = startScale_;
  growing_ = startScale < endScale;
  endDrawn_ = false;
  RangeTiming(duration, std::fabs(static_cast<double>(endScale) - startScale), stepTime, stepIncrement);
  return 1;
}

void CZoomTransition::DrawScaled(float scale, int angle) {
  if (!work_ || !newPicture) return;
  TurnIntoWorkAndShow(work_.get(), screen, newPicture, angle & 1023, static_cast<int>(scale));
}

bool CZoomTransition::DrawStep(uint32_t now) {
  if (!work_) return true;
  const int64_t steps = StepsAt(now);
  if (steps == 0) {
    if (rotating_) CopyWholeSurface(screen, newPicture);
    return false;
  }
  const double moved = static_cast<double>(steps) * stepIncrement;
  scale_ = growing_ ? static_cast<float>(std::min<double>(endScale_, startScale_ + moved))
                    : static_cast<float>(std::max<double>(endScale_, startScale_ - moved));
  if (scale_ == endScale_) {
    DrawScaled(endScale_, 0);
    endDrawn_ = true;
    return true;
  }
  DrawScaled(scale_, rotating_ ? static_cast<int>(std::trunc(scale_)) & 1023 : 0);
  return false;
}

void CZoomTransition::OnSkipAccepted() {
  DrawScaled(endScale_, 0);
  endDrawn_ = true;
}

void CZoomTransition::DrawEnd() { work_.reset(); }
