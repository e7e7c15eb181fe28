/*
 * Runs four effects that redraw the source picture frame by frame: turned, shifted, zoomed with
 * trails, or smeared. Each Start returns 0 when a surface or image it needs cannot be had;
 * otherwise it calls Begin and sets the state that DrawStep reads. Rotate and the two blurs take
 * their position from the elapsed steps, so a late frame jumps ahead, while Shake counts its own
 * steps. The blurs also mix earlier frames into the next one, so their look depends on how many
 * frames were drawn.
 */
#include "effects/transitions/screen_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/transitions/fades.h"
#include "effects/transitions/work_surface.h"
#include "effects/transitions/blur_image.h"
#include "effects/transitions/turn_rows.h"
#include "graphics/surface.h"
#include "base/trig_tables.h"

namespace {

// Splits a range over the duration, with both results at least 1: 2000 ms for a range of 500 gives
// one unit every 4 ms, and 500 ms for a range of 2000 gives 4 units every 1 ms.
void RangeTiming(uint32_t duration, double range, int& stepTime, int& stepIncrement) {
  stepTime = static_cast<int>(std::clamp(std::trunc(duration / range), 1.0, 2147483647.0));
  stepIncrement = static_cast<int>(std::clamp(std::trunc(range / duration), 1.0, 2147483647.0));
}

// Rows per band of a blur frame: a band is turned, mixed and shown while it is in the cache.
constexpr int kBandRows = 16;

}  // namespace

// ---- 24-bit helpers ----

void MixDib(CDIB& out, int ox, int oy, const CDIB& a, int ax, int ay, const CDIB& c, int cx, int cy,
            int width, int height, int weight) {
  MixRows(RowsOf(out), ox, oy, RowsOf(const_cast<CDIB&>(a)), ax, ay, RowsOf(const_cast<CDIB&>(c)), cx, cy, width,
          height, weight);
}

void RotateDib(CDIB& dst, const CDIB& src, int angle, float scale) {
  if (!dst.bits || !src.bits) return;
  RotateRows(RowsOf(dst), RowsOf(const_cast<CDIB&>(src)), angle, scale, 0, dst.height);
}

// ---- Rotate ----

CRotateEffect::CRotateEffect(const TransitionEnv* env) : CTransition("CRotateEffect", env) {}
CRotateEffect::~CRotateEffect() = default;

int CRotateEffect::Start(uint32_t durationMs, bool counterClockwise,
                         CDirectDrawSurface* screenSurface, CDirectDrawSurface* source) {
  work_ = MakeSurfaceLike(screenSurface, true);
  if (!work_ || !source) {
    work_.reset();
    return 0;
  }
  CopyWholeSurface(work_.get(), screenSurface);
  Begin(screenSurface, source, nullptr, durationMs);
  // A full turn is 1024 units. A duration of 4096 gives 1 unit every 4 ms; a duration of 100 gives
  // 10 units every 1 ms.
  stepTime = static_cast<int>(std::max<uint32_t>(1, duration >> 10));
  stepIncrement = static_cast<int>(std::max<uint32_t>(1, 1024 / duration));
  counter_ = counterClockwise;
  angle_ = 0;
  return 1;
}

bool CRotateEffect::DrawStep(uint32_t now) {
  const int64_t steps = StepsAt(now);
  if (steps == 0) {
    CopyWholeSurface(screen, oldPicture);
    return false;
  }
  const int b = static_cast<int>(Timing().Progress(steps, 1023));
  // The other way round counts down from 1024, so b = 256 gives 768. The mask with 1023 below
  // keeps the angle inside one turn.
  angle_ = counter_ ? 1024 - b : b;
  TurnIntoWorkAndShow(work_.get(), screen, oldPicture, angle_ & 1023, 1024);
  return b == 1023;
}

// Ends (also on a skip) with the picture unturned.
void CRotateEffect::DrawEnd() {
  CopyWholeSurface(screen, oldPicture);
  work_.reset();
}

// ---- Shake ----

CShakeEffect::CShakeEffect(const TransitionEnv* env) : CTransition("CShakeEffect", env) {}

// Amplitudes come in pairs because DrawStep flips the sign on odd steps: steps 0 and 1 swing to
// +20 and -20. The last step has offset 0, which is what leaves the picture unshifted; a step
// outside the table also gives 0.
int CShakeEffect::Amplitude(int step) {
  static const int kAmplitudes[kSteps + 1] = {20, 20, 15, 15, 10, 10, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0};
  return (step >= 0 && step <= kSteps) ? kAmplitudes[step] : 0;
}

int CShakeEffect::Start(int axis, int repeats, CDirectDrawSurface* screenSurface,
                        CDirectDrawSurface* source) {
  if (!screenSurface || !source) return 0;
  // The duration of 1 is only a filler: DrawStep paces itself by kStepMs and lastStep_.
  Begin(screenSurface, source, nullptr, 1);
  axis_ = axis;
  step_ = 0;
  repeatsLeft_ = std::max(1, repeats);
  // Timed from the start, so that the first step lasts its 45 ms like every other.
  lastStep_ = startTime;
  offsetX_ = offsetY_ = 0;
  return 1;
}

// A linear congruential generator whose bit 16 picks the sign. From the initial 1 the state
// becomes 1103527590, whose bit 16 is 0, giving +1. Start does not reset the state, so a later run
// continues the sequence.
int CShakeEffect::NextSign() {
  random_ = random_ * 1103515245u + 12345u;
  return ((random_ >> 16) & 1) == 0 ? 1 : -1;
}

bool CShakeEffect::DrawStep(uint32_t now) {
  const int f = Amplitude(step_);
  const bool odd = (step_ & 1) != 0;
  int dx = 0, dy = 0;
  if (axis_ == kX) {
    dx = odd ? -f : f;
  } else if (axis_ == kY) {
    dy = odd ? -f : f;
  } else {
    // Drawn anew for every frame, not every step, so the horizontal side can change several times
    // within one step while the vertical side stays put.
    const int s = NextSign();
    dx = (odd ? -f : f) * s;
    dy = odd ? -f : f;
  }
  offsetX_ = dx;
  offsetY_ = dy;
  // What the shifted picture leaves uncovered is black.
  screen->FillRect(0, 0, screen->Width(), screen->Height(), 0, 0, 0);
  screen->Blt(dx, dy, oldPicture->Width(), oldPicture->Height(), oldPicture, 0, 0, 0);
  // Unsigned subtraction keeps the interval right when the clock wraps. A frame advances one step
  // at most, so slow drawing lengthens the shake instead of dropping steps; one pass takes at
  // least 17 × 45 = 765 ms.
  if (now - lastStep_ >= static_cast<uint32_t>(kStepMs)) {
    lastStep_ = now;
    if (step_ < kSteps) {
      ++step_;
    } else {
      if (--repeatsLeft_ <= 0) return true;
      step_ = 0;
    }
  }
  return false;
}

// ---- Blur ----

CBlurEffect::CBlurEffect(const TransitionEnv* env) : CTransition("CBlurEffect", env) {}
CBlurEffect::~CBlurEffect() = default;

void CBlurEffect::Release() { a_.reset(), b_.reset(), c_.reset(), d_.reset(); }

namespace {

// With a picture the image starts as its copy, without one it is merely made to match the screen.
// Null reports failure, which the callers answer by releasing everything.
std::unique_ptr<BlurImage> ImageOf(const CDirectDrawSurface* screen, const CDirectDrawSurface* picture) {
  auto image = std::make_unique<BlurImage>();
  if (!(picture ? image->CreateFrom(screen, picture) : image->Create(screen))) return nullptr;
  return image;
}

}  // namespace

int CBlurEffect::Start(bool spin, int startScale, int endScale, int weight, uint32_t durationMs,
                       CDirectDrawSurface* screenSurface, CDirectDrawSurface* source) {
  Release();
  if (startScale == endScale || !screenSurface || !source) return 0;
  // a_ begins as the source because the first frame mixes into it as the "previous" frame; b_
  // receives that result and c_ holds the turned picture.
  a_ = ImageOf(screenSurface, source);
  // The source is only read: in the screen's layout it is not copied.
  d_ = std::make_unique<BlurImage>();
  if (!d_->ReadFrom(screenSurface, source)) d_.reset();
  b_ = ImageOf(screenSurface, nullptr);
  c_ = ImageOf(screenSurface, nullptr);
  if (!a_ || !b_ || !c_ || !d_) {
    Release();
    return 0;
  }
  Begin(screenSurface, source, nullptr, durationMs);
  spin_ = spin;
  startScale_ = static_cast<float>(startScale);
  endScale_ = static_cast<float>(endScale);
  scale_ = startScale_;
  growing_ = startScale < endScale;
  weight_ = std::clamp(weight, 0, 255);
  toggle_ = 0;
  RangeTiming(duration, std::fabs(static_cast<double>(endScale) - startScale), stepTime, stepIncrement);
  return 1;
}

bool CBlurEffect::DrawStep(uint32_t now) {
  if (!a_) return true;
  const int64_t steps = StepsAt(now);
  if (steps == 0) {
    CopyWholeSurface(screen, oldPicture);
    return false;
  }
  const double moved = static_cast<double>(steps) * stepIncrement;
  scale_ = growing_ ? static_cast<float>(std::min<double>(endScale_, startScale_ + moved))
                    : static_cast<float>(std::max<double>(endScale_, startScale_ - moved));
  // The end scale is a stop mark and is not drawn: the last mixed frame stays on screen.
  if (scale_ == endScale_) return true;
  // The spin follows the scale, one full turn per 1024 units of scale: 1536 gives angle 512, a
  // half turn.
  const int angle = spin_ ? static_cast<int>(std::trunc(scale_)) & 1023 : 0;
  const BlurImage& into = toggle_ == 0 ? *b_ : *a_;
  const BlurImage& from = toggle_ == 0 ? *a_ : *b_;
  const PixelRows& c = c_->Rows();
  const int h = c.height;
  for (int y = 0; y < h; y += kBandRows) {
    const int rows = std::min(kBandRows, h - y);
    RotateRows(c, d_->Rows(), angle, scale_, y, y + rows);
    // The weight is the share of the new picture out of 256: 64 keeps three quarters of the
    // previous frame and adds one quarter of the turned source, so low weights leave longer
    // trails.
    MixRows(into.Rows(), 0, y, from.Rows(), 0, y, c, 0, y, c.width, rows, weight_);
    into.CopyRowsTo(screen, y, y + rows);
  }
  // The image just written becomes the previous frame of the next call; without the swap the
  // trails would not build up.
  toggle_ ^= 1;
  return false;
}

void CBlurEffect::DrawEnd() { Release(); }

// ---- Blur2 ----

CBlur2Effect::CBlur2Effect(const TransitionEnv* env) : CTransition("CBlur2Effect", env) {}
CBlur2Effect::~CBlur2Effect() = default;

void CBlur2Effect::Release() {
  for (auto& p : p_) p.reset();
}

int CBlur2Effect::Start(bool sideways, int weight, int timeBase, CDirectDrawSurface* screenSurface,
                        CDirectDrawSurface* source) {
  Release();
  if (!screenSurface || !source) return 0;
  const int w = screenSurface->Width(), h = screenSurface->Height();
  // All three images start as the source, since the first phases read images that no frame has
  // written yet.
  for (auto& p : p_) {
    p = ImageOf(screenSurface, source);
    if (!p) {
      Release();
      return 0;
    }
  }
  const uint32_t total = static_cast<uint32_t>(std::max(1, timeBase)) * 10u;
  Begin(screenSurface, source, nullptr, total);
  sideways_ = sideways;
  weight_ = std::clamp(weight, 0, 255);
  side_ = std::max(1, sideways ? w : h);
  // The timing is laid out for the whole side, although DrawStep stops at a tenth of it: a side of
  // 800 ends at a reach of 80.
  SetTiming(StepTiming::ForUnits(duration, side_));
  reach_ = 0;
  phase_ = 0;
  return 1;
}

bool CBlur2Effect::DrawStep(uint32_t now) {
  if (!p_[0]) return true;
  const int limit = side_ / 10;
  reach_ = static_cast<int>(Timing().Progress(StepsAt(now), limit));
  if (reach_ == 0) {
    CopyWholeSurface(screen, oldPicture);
    return limit == 0;
  }
  if (reach_ >= limit) return true;
  const int dx = sideways_ ? reach_ : 0, dy = sideways_ ? 0 : reach_;
  // The roles rotate so that the image shown in one phase is s in the next: phase 0 shows image 2,
  // and phase 1 reads it as s.
  static const int kOrder[3][3] = {{1, 0, 2}, {0, 2, 1}, {2, 1, 0}};  // r, s, p per phase
  const PixelRows& r = p_[kOrder[phase_][0]]->Rows();
  const PixelRows& s = p_[kOrder[phase_][1]]->Rows();
  const BlurImage& shown = *p_[kOrder[phase_][2]];
  const PixelRows& p = shown.Rows();
  // Shrinking the area by the shift keeps the displaced rectangle inside the images: 800 wide with
  // a reach of 30 mixes 770 columns.
  const int w = r.width - dx, h = r.height - dy;
  // The first mix must read p before the second one overwrites it. The strip of p left of or above
  // the shift is not written and keeps its earlier pixels.
  MixRows(r, 0, 0, s, 0, 0, p, dx, dy, w, h, weight_);
  MixRows(p, dx, dy, r, dx, dy, s, 0, 0, w, h, weight_);
  shown.CopyRowsTo(screen, 0, p.height);
  phase_ = (phase_ + 1) % 3;
  return false;
}

void CBlur2Effect::DrawEnd() { Release(); }
