// The three full-screen fades: the cross-fade, the fade of the new picture to white, and the
// fade through animated noise. Each runs through 256 levels (StepTiming::ForLevels).
#pragma once
#include <memory>

#include "effects/transitions/transition.h"

// Cross: old × (256 − level) / 256 + new × level / 256. The game screens use a second object of
// this class for their own fades; the CG gallery enables the right-button skip on it.
class CCrossTransition : public CTransition {
 public:
  explicit CCrossTransition(const TransitionEnv* env);
  // Always starts (1).
  int Start(CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
            CDirectDrawSurface* after, uint32_t durationMs);

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;
};

// Cross2: the new picture brightened by the level, ending on a white screen.
class CCross2Transition : public CTransition {
 public:
  explicit CCross2Transition(const TransitionEnv* env);
  // Always starts (1).
  int Start(CDirectDrawSurface* screenSurface, CDirectDrawSurface* after, uint32_t durationMs);

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;
  void OnSkipAccepted() override;
};

// NoiseC: old → noise in the first half of the time, noise → new in the second.
class CNoiseTransition : public CTransition {
 public:
  explicit CNoiseTransition(const TransitionEnv* env);
  ~CNoiseTransition() override;
  // 1 started; 0 when the noise surface cannot be made (the new picture is then shown at once).
  int Start(CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
            CDirectDrawSurface* after, uint32_t durationMs);

  int Phase() const { return phase_; }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  static constexpr int kBandRows = 32;
  // The frame's noise, band by band: blended with the old picture under it (fadingIn) or
  // under the new picture, or copied when level < 0.
  void DrawNoise(int level, bool fadingIn);

  std::unique_ptr<CDirectDrawSurface> noise_;  // one band of noise (kBandRows rows)
  int phase_ = 1;
};

// Copies the whole of src onto dst (both may be null: then nothing happens).
void CopyWholeSurface(CDirectDrawSurface* dst, CDirectDrawSurface* src);
