#include "effects/transitions/fades.h"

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
  auto noise = MakeSurfaceLike(screenSurface);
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

bool CNoiseTransition::DrawStep(uint32_t now) {
  if (!noise_) return true;
  const int64_t steps = StepsAt(now);
  if (phase_ == 1) {
    if (steps == 0) {
      CopyWholeSurface(screen, oldPicture);
      return false;
    }
    noise_->Noise();
    const int level = LevelFor(Timing(), steps);
    Blend(screen, oldPicture, noise_.get(), level);
    if (level == 255) {
      phase_ = 2;
      startTime = now;
    }
    return false;
  }
  noise_->Noise();
  if (steps == 0) {
    // The second half starts from pure noise; going back to the old picture here would flash
    // the scene that has already faded out.
    CopyWholeSurface(screen, noise_.get());
    return false;
  }
  const int level = LevelFor(Timing(), steps);
  Blend(screen, noise_.get(), newPicture, level);
  return level == 255;
}

void CNoiseTransition::DrawEnd() {
  CopyWholeSurface(screen, newPicture);
  noise_.reset();
}
