#include "effects/transitions/fades.h"

#include <algorithm>

#include "effects/transitions/work_surface.h"
#include "graphics/surface.h"

void CopyWholeSurface(CDirectDrawSurface* dst, CDirectDrawSurface* src) {
  if (!dst || !src || dst == src) return;
  dst->Blt(0, 0, dst->Width(), dst->Height(), src, 0, 0, 0);
}

namespace {

// The fade level for a step count: min(255, steps × increment).
int LevelFor(const StepTiming& timing, int64_t steps) {
  return static_cast<int>(timing.Progress(steps, 255));
}

void Blend(CDirectDrawSurface* dst, CDirectDrawSurface* back, CDirectDrawSurface* front,
           int level) {
  if (!dst || !back || !front) return;
  dst->BlendConst(0, 0, dst->Width(), dst->Height(), back, front, 0, 0, level);
}

}  // namespace

// ---- Cross ----

CCrossTransition::CCrossTransition(const TransitionEnv* env) : CTransition("CCrossTransition", env) {
  acceptsRightSkip_ = true;
}

int CCrossTransition::Start(CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
                            CDirectDrawSurface* after, uint32_t durationMs) {
  Begin(screenSurface, before, after, durationMs);
  SetTiming(StepTiming::ForLevels(duration));
  return 1;
}

bool CCrossTransition::DrawStep(uint32_t now) {
  const int64_t steps = StepsAt(now);
  if (steps == 0) {
    CopyWholeSurface(screen, oldPicture);
    return false;
  }
  const int level = LevelFor(Timing(), steps);
  Blend(screen, oldPicture, newPicture, level);
  return level == 255;
}

void CCrossTransition::DrawEnd() { CopyWholeSurface(screen, newPicture); }

// ---- Cross2 ----

CCross2Transition::CCross2Transition(const TransitionEnv* env)
    : CTransition("CCross2Transition", env) {}

int CCross2Transition::Start(CDirectDrawSurface* screenSurface, CDirectDrawSurface* after,
                             uint32_t durationMs) {
  Begin(screenSurface, nullptr, after, durationMs);
  SetTiming(StepTiming::ForLevels(duration));
  return 1;
}

bool CCross2Transition::DrawStep(uint32_t now) {
  const int64_t steps = StepsAt(now);
  if (steps == 0) {
    CopyWholeSurface(screen, newPicture);
    return false;
  }
  const int level = LevelFor(Timing(), steps);
  if (screen && newPicture) screen->Brighten(newPicture, level);
  return level == 255;
}

// The last frame (or the skip) has already left the screen white.
void CCross2Transition::DrawEnd() {}

void CCross2Transition::OnSkipAccepted() {
  if (screen && newPicture) screen->Brighten(newPicture, 255);
}

// ---- NoiseC ----

CNoiseTransition::CNoiseTransition(const TransitionEnv* env)
    : CTransition("CNoiseTransition", env) {}

CNoiseTransition::~CNoiseTransition() = default;

int CNoiseTransition::Start(CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
                            CDirectDrawSurface* after, uint32_t durationMs) {
  noise_.reset();
  if (!screenSurface || !screenSurface->HasPixels()) return 0;
  auto noise = MakeBandLike(screenSurface, kBandRows);
  if (!noise) {
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  noise_ = std::move(noise);
  Begin(screenSurface, before, after, durationMs);
  const uint32_t half = duration / 2 == 0 ? 1 : duration / 2;
  SetTiming(StepTiming::ForLevels(half));
  phase_ = 1;
  return 1;
}

// A frame's noise is made a band at a time (the generator runs through the rows in order, as
// it would over a whole picture) and blended or copied onto the screen while in the cache.
void CNoiseTransition::DrawNoise(int level, bool fadingIn) {
  CDirectDrawSurface* band = noise_.get();
  const int width = screen->Width(), height = screen->Height();
  for (int y = 0; y < height; y += band->Height()) {
    const int rows = std::min(band->Height(), height - y);
    band->Noise(0, rows);
    if (level < 0) {
      screen->Blt(0, y, width, rows, band, 0, 0, 0);
    } else if (fadingIn) {
      if (oldPicture) screen->BlendConst(0, y, width, rows, oldPicture, band, 0, 0, level);
    } else if (newPicture) {
      // Only where the new picture reaches, as a blend of the whole screen would clip.
      const int w = std::min(width, newPicture->Width()), h = std::min(rows, newPicture->Height() - y);
      if (w > 0 && h > 0) screen->BlendConst(0, y, w, h, band, 0, 0, newPicture, 0, y, level);
    }
  }
}

bool CNoiseTransition::DrawStep(uint32_t now) {
  if (!noise_) return true;
  const int64_t steps = StepsAt(now);
  if (phase_ == 1) {
    if (steps == 0) {
      CopyWholeSurface(screen, oldPicture);
      return false;
    }
    const int level = LevelFor(Timing(), steps);
    DrawNoise(level, true);
    if (level == 255) {
      phase_ = 2;
      startTime = now;
    }
    return false;
  }
  if (steps == 0) {
    // The second half starts from pure noise; going back to the old picture here would flash
    // the scene that has already faded out.
    DrawNoise(-1, false);
    return false;
  }
  const int level = LevelFor(Timing(), steps);
  DrawNoise(level, false);
  return level == 255;
}

void CNoiseTransition::DrawEnd() {
  CopyWholeSurface(screen, newPicture);
  noise_.reset();
}
