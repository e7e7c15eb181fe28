// The application's transition objects, one per kind (two cross-fades: one for the script, one
// for the game screens), and the start of a scene transition from an UpDate command.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/transitions/circle.h"
#include "effects/transitions/distortions.h"
#include "effects/transitions/fades.h"
#include "effects/transitions/instant_change.h"
#include "effects/transitions/mask_transitions.h"
#include "effects/transitions/pattern.h"
#include "effects/transitions/screen_effects.h"
#include "effects/transitions/scroll.h"
#include "effects/transitions/transition.h"
#include "effects/transitions/transition_kind.h"
#include "effects/transitions/wipe.h"


// What the executor hands over for one UpDate.
struct SceneTransitionRequest {
  std::string kind;               // the first argument of UpDate
  std::vector<std::string> args;  // the arguments after the kind: args[0] is argument 1
  // Reads a numeric argument (a variable's value, else the leading decimal number); unset:
  // the leading decimal number.
  std::function<int(const char*)> number;

  CDirectDrawSurface* screen = nullptr;         // the back buffer
  CDirectDrawSurface* oldPicture = nullptr;     // the shown scene (the "before" work surface)
  CDirectDrawSurface* newPicture = nullptr;     // the pending scene (the "after" work surface)
  CDirectDrawSurface* scrollSurface = nullptr;  // Scroll, Scroll2: the whole background
  CDirectDrawSurface* character = nullptr;      // Scroll2: the picture of the character slot
  CDirectDrawSurface* cleanScene = nullptr;     // Scroll, Scroll2: receives the end view

  const char* Arg(int n) const;  // argument n (1-based), "" when absent
  int Number(int n) const;
  // A duration argument; a negative value counts as 0.
  uint32_t Duration(int n) const;
};

enum class SceneTransitionResult {
  kStarted,     // a transition runs; the waiter has been linked: stop the script (12)
  kShownAtOnce, // no transition (Normal, an unknown kind, or a start that changes nothing):
                // show the new picture at once and go on
  kRefused,     // InstantChange refused its start after a message: the executor's result is 0
};

class CTransitionSet {
 public:
  // The effect tables must outlive the set; they may still be unbuilt now (Circle looks at them
  // when it starts). The ripple and whirl tables are built here for a screen of this size.
  CTransitionSet(const TransitionEnv& env, const CEffectTables* effectTables, int screenWidth = 800,
                 int screenHeight = 600);
  ~CTransitionSet();

  TransitionEnv& Env() { return env_; }

  // Start-up: reads "InstantChange.csv" (CInstantChange::Load). 1, or 0 after the message;
  // the application does not start without it.
  int LoadInstantChange(CArchive* scriptArchive, const std::string& looseFolder) {
    return instantChange_->Load(scriptArchive, looseFolder);
  }

  // The object that runs a kind; null for Normal and unknown names.
  CTransition* Find(TransitionKind kind);
  CCrossTransition& Cross() { return *cross_; }
  CCrossTransition& ScreenCross() { return *screenCross_; }
  CCross2Transition& Cross2() { return *cross2_; }
  CNoiseTransition& Noise() { return *noise_; }
  CWipeTransition& Waip() { return *waip_; }
  CWipeTransition& Blind() { return *blind_; }
  CCircleTransition& Circle() { return *circle_; }
  CPatternTransition& Pattern() { return *pattern_; }
  CInstantChange& InstantChange() { return *instantChange_; }
  CScrollTransition& Scroll() { return *scroll_; }
  CScroll2Transition& Scroll2() { return *scroll2_; }
  CAlphaCTransition& AlphaC() { return *alphaC_; }
  CImageCrossTransition& ImageCross() { return *imageCross_; }
  CImageBlindTransition& ImageBlind() { return *imageBlind_; }
  CImageCross2Transition& ImageCross2() { return *imageCross2_; }
  CRasterTransition& Raster() { return *raster_; }
  CWaterTransition& Water() { return *water_; }
  CWhirlTransition& Whirl() { return *whirl_; }
  CZoomTransition& Zoom() { return *zoom_; }
  CZoomTransition& ZoomR() { return *zoomR_; }
  CRotateEffect& Rotate() { return *rotate_; }
  CShakeEffect& Shake() { return *shake_; }
  CBlurEffect& Blur() { return *blur_; }
  CBlur2Effect& Blur2() { return *blur2_; }
  CTransition* FindEffect(EffectKind kind);

  bool AnyRunning() const;

  // UpDate: starts the kind named in the request. On kStarted the waiter is linked to the
  // transition and skipping is allowed; on the other results nobody waits.
  SceneTransitionResult StartScene(const SceneTransitionRequest& request, CWaitLink& waiter);

  // Effect: request.kind is the effect kind, request.newPicture the scene picture (the new
  // picture of the last UpDate), request.screen the back buffer. The scene picture is copied to
  // the screen first. kStarted links the waiter; kShownAtOnce when nothing runs (unknown kind,
  // equal Blur scales, no pictures).
  SceneTransitionResult StartEffect(const SceneTransitionRequest& request, CWaitLink& waiter);

 private:
  TransitionEnv env_;
  std::unique_ptr<CCrossTransition> cross_, screenCross_;
  std::unique_ptr<CCross2Transition> cross2_;
  std::unique_ptr<CNoiseTransition> noise_;
  std::unique_ptr<CWipeTransition> waip_, blind_;
  std::unique_ptr<CCircleTransition> circle_;
  std::unique_ptr<CPatternTransition> pattern_;
  std::unique_ptr<CInstantChange> instantChange_;
  std::unique_ptr<CScrollTransition> scroll_;
  std::unique_ptr<CScroll2Transition> scroll2_;
  std::unique_ptr<CAlphaCTransition> alphaC_;
  std::unique_ptr<CImageCrossTransition> imageCross_;
  std::unique_ptr<CImageBlindTransition> imageBlind_;
  std::unique_ptr<CImageCross2Transition> imageCross2_;
  std::unique_ptr<CRasterTransition> raster_;
  std::unique_ptr<CWaterTransition> water_;
  std::unique_ptr<CWhirlTransition> whirl_;
  std::unique_ptr<CZoomTransition> zoom_, zoomR_;
  std::unique_ptr<CRotateEffect> rotate_;
  std::unique_ptr<CShakeEffect> shake_;
  std::unique_ptr<CBlurEffect> blur_;
  std::unique_ptr<CBlur2Effect> blur2_;
};
