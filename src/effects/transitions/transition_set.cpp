/*
 * Owns the transition and effect objects and routes each request to the one its kind name selects.
 * StartScene and StartEffect decode the command's text arguments in the order that kind expects
 * and call its Start. If a run begins, the waiter is linked and skipping is allowed; otherwise the
 * result tells the caller that there is nothing to wait for.
 */
#include "effects/transitions/transition_set.h"

#include <cstdlib>

#include "base/diagnostics.h"
#include "base/no_case.h"
#include "effects/effect_tables.h"
#include "graphics/surface.h"

namespace {

// Null and text without a leading number both give 0.
int LeadingDecimal(const char* text) { return text ? std::atoi(text) : 0; }

// A null first word counts as empty; the second must not be null.
bool SameWord(const char* a, const char* b) { return EqualsNoCase(a ? a : "", b); }

}  // namespace

// Arguments count from 1. One that was not given reads as empty text: with two arguments, Arg(3)
// is "", so a flag compared with "ON" is simply off. The pointer refers into args and lasts only
// as long as that string is left unchanged.
const char* SceneTransitionRequest::Arg(int n) const {
  return (n >= 1 && static_cast<size_t>(n) <= args.size()) ? args[n - 1].c_str() : "";
}

// The request's own evaluator takes precedence, which lets scripts write variables where a number
// is expected; plain decimal reading is the fallback.
int SceneTransitionRequest::Number(int n) const {
  return number ? number(Arg(n)) : LeadingDecimal(Arg(n));
}

// A negative value becomes 0. Cast directly, -1 would turn into 4294967295 ms, a run of almost 50
// days.
uint32_t SceneTransitionRequest::Duration(int n) const {
  const int v = Number(n);
  return v < 0 ? 0u : static_cast<uint32_t>(v);
}

CTransitionSet::CTransitionSet(const TransitionEnv& env, const CEffectTables* effectTables,
                               int screenWidth, int screenHeight)
    : env_(env) {
  // Each object keeps the address of env_ and its destructor still reads the task and receiver
  // lists through it, so env_ must outlive them all.
  cross_ = std::make_unique<CCrossTransition>(&env_);
  screenCross_ = std::make_unique<CCrossTransition>(&env_);
  cross2_ = std::make_unique<CCross2Transition>(&env_);
  noise_ = std::make_unique<CNoiseTransition>(&env_);
  // Waip and Blind share a class but not an object, so each has its own run state; StartScene
  // tells them apart by a flag passed to Start.
  waip_ = std::make_unique<CWipeTransition>(&env_);
  blind_ = std::make_unique<CWipeTransition>(&env_);
  circle_ = std::make_unique<CCircleTransition>(&env_, effectTables);
  pattern_ = std::make_unique<CPatternTransition>(&env_);
  instantChange_ = std::make_unique<CInstantChange>(&env_);
  scroll_ = std::make_unique<CScrollTransition>(&env_);
  scroll2_ = std::make_unique<CScroll2Transition>(&env_);
  alphaC_ = std::make_unique<CAlphaCTransition>(&env_);
  imageCross_ = std::make_unique<CImageCrossTransition>(&env_);
  imageBlind_ = std::make_unique<CImageBlindTransition>(&env_);
  imageCross2_ = std::make_unique<CImageCross2Transition>(&env_);
  raster_ = std::make_unique<CRasterTransition>(&env_);
  water_ = std::make_unique<CWaterTransition>(&env_, screenWidth, screenHeight);
  whirl_ = std::make_unique<CWhirlTransition>(&env_, screenWidth, screenHeight);
  zoom_ = std::make_unique<CZoomTransition>(&env_, false);
  zoomR_ = std::make_unique<CZoomTransition>(&env_, true);
  rotate_ = std::make_unique<CRotateEffect>(&env_);
  shake_ = std::make_unique<CShakeEffect>(&env_);
  blur_ = std::make_unique<CBlurEffect>(&env_);
  blur2_ = std::make_unique<CBlur2Effect>(&env_);
}

CTransitionSet::~CTransitionSet() = default;

// Must cover each kind that StartScene can start. A kind missing here would run while StartScene
// reports kShownAtOnce, with no waiter linked. Normal and unknown kinds give null.
CTransition* CTransitionSet::Find(TransitionKind kind) {
  switch (kind) {
    case TransitionKind::kCross: return cross_.get();
    case TransitionKind::kCross2: return cross2_.get();
    case TransitionKind::kWaip: return waip_.get();
    case TransitionKind::kCircle: return circle_.get();
    case TransitionKind::kBlind: return blind_.get();
    case TransitionKind::kNoiseC: return noise_.get();
    case TransitionKind::kScroll: return scroll_.get();
    case TransitionKind::kScroll2: return scroll2_.get();
    case TransitionKind::kPattern: return pattern_.get();
    case TransitionKind::kInstantChange: return instantChange_.get();
    case TransitionKind::kAlphaC: return alphaC_.get();
    case TransitionKind::kImageCross: return imageCross_.get();
    case TransitionKind::kImageBlind: return imageBlind_.get();
    case TransitionKind::kImageCross2: return imageCross2_.get();
    case TransitionKind::kRaster: return raster_.get();
    case TransitionKind::kWater: return water_.get();
    case TransitionKind::kWhirl: return whirl_.get();
    case TransitionKind::kZoom: return zoom_.get();
    case TransitionKind::kZoomR: return zoomR_.get();
    default: return nullptr;
  }
}

// Lists the objects by hand, including screenCross_ and the effects, which Find does not return.
// An object added to the set has to be added here too, or its runs go unnoticed.
bool CTransitionSet::AnyRunning() const {
  const CTransition* all[] = {cross_.get(),   screenCross_.get(), cross2_.get(),
                              noise_.get(),   waip_.get(),        blind_.get(),
                              circle_.get(),  pattern_.get(),     instantChange_.get(),
                              scroll_.get(),  scroll2_.get(),     alphaC_.get(),
                              imageCross_.get(), imageBlind_.get(), imageCross2_.get(),
                              raster_.get(),  water_.get(),       whirl_.get(),
                              zoom_.get(),    zoomR_.get(),       rotate_.get(),
                              shake_.get(),   blur_.get(),        blur2_.get()};
  for (const CTransition* t : all)
    if (t->IsRunning()) return true;
  return false;
}

SceneTransitionResult CTransitionSet::StartScene(const SceneTransitionRequest& r,
                                                 CWaitLink& waiter) {
  const TransitionKind kind = FindTransitionKind(r.kind.c_str());
  if (kind == TransitionKind::kUnknown) Diagnose("unknown transition kind %s", r.kind.c_str());
  // Without a separate background the new picture itself is panned.
  CDirectDrawSurface* scrollSurface = r.scrollSurface ? r.scrollSurface : r.newPicture;
  int started = 0;
  switch (kind) {
    case TransitionKind::kCross:
      started = cross_->Start(r.screen, r.oldPicture, r.newPicture, r.Duration(1));
      break;
    case TransitionKind::kCross2:
      started = cross2_->Start(r.screen, r.newPicture, r.Duration(1));
      break;
    case TransitionKind::kWaip:
    case TransitionKind::kBlind: {
      CWipeTransition& wipe = kind == TransitionKind::kWaip ? *waip_ : *blind_;
      started = wipe.Start(r.screen, r.oldPicture, r.newPicture, SameWord(r.Arg(1), "x"),
                           kind == TransitionKind::kWaip, r.Duration(2));
      break;
    }
    case TransitionKind::kCircle:
      started = circle_->Start(r.screen, r.oldPicture, r.newPicture,
                               SameWord(r.Arg(1), "Inside"), r.Duration(2));
      break;
    case TransitionKind::kNoiseC:
      started = noise_->Start(r.screen, r.oldPicture, r.newPicture, r.Duration(1));
      break;
    case TransitionKind::kScroll:
      started = scroll_->Start(r.Duration(5), r.Number(1), r.Number(2), r.Number(3), r.Number(4),
                               r.screen, scrollSurface, r.cleanScene);
      break;
    case TransitionKind::kScroll2:
      // Argument 6 is skipped here: the picture it selects arrives ready in r.character.
      started = scroll2_->Start(r.Duration(5), r.Number(1), r.Number(2), r.Number(3),
                                r.Number(4), r.screen, scrollSurface, r.Number(7), r.Number(8),
                                r.character, r.cleanScene);
      break;
    case TransitionKind::kPattern:
      started = pattern_->Start(r.Duration(1), r.Arg(2), r.Number(3), r.Number(4), r.Number(5),
                                r.screen, r.newPicture);
      break;
    case TransitionKind::kInstantChange:
      // A failed start is a refusal, not a picture shown at once, so it returns its own result
      // before any waiter is linked.
      if (!instantChange_->Start(r.screen, r.Arg(1), r.Number(2)))
        return SceneTransitionResult::kRefused;
      started = 1;
      break;
    case TransitionKind::kAlphaC:
      started = alphaC_->Start(r.Duration(5), r.Arg(1), r.Number(2), r.Number(3),
                               SameWord(r.Arg(4), "ON"), r.screen, r.oldPicture, r.newPicture);
      break;
    case TransitionKind::kImageCross:
      started = imageCross_->Start(r.Duration(1), r.Arg(2), r.screen, r.oldPicture, r.newPicture);
      break;
    case TransitionKind::kImageBlind:
      started = imageBlind_->Start(r.Duration(1), r.Arg(2), SameWord(r.Arg(3), "ON"), r.screen,
                                   r.oldPicture, r.newPicture);
      break;
    case TransitionKind::kImageCross2:
      started = imageCross2_->Start(r.Duration(1), r.Arg(2),
                                    CImageCross2Transition::DirectionOf(r.Arg(3)), r.screen,
                                    r.oldPicture, r.newPicture);
      break;
    case TransitionKind::kRaster:
      started = raster_->Start(r.Duration(1), r.screen, r.oldPicture, r.newPicture);
      break;
    case TransitionKind::kWater:
      started = water_->Start(r.Duration(1), r.screen, r.oldPicture, r.newPicture);
      break;
    case TransitionKind::kWhirl:
      started = whirl_->Start(r.Duration(1), r.screen, r.oldPicture, r.newPicture);
      break;
    case TransitionKind::kZoom:
    case TransitionKind::kZoomR:
      started = (kind == TransitionKind::kZoom ? *zoom_ : *zoomR_)
                    .Start(r.Number(1), r.Number(2), r.Duration(3), r.screen, r.oldPicture,
                           r.newPicture);
      break;
    default:
      // Normal and unknown names.
      return SceneTransitionResult::kShownAtOnce;
  }
  CTransition* t = Find(kind);
  if (!started || !t) return SceneTransitionResult::kShownAtOnce;
  // Linking has to follow Start: LinkWaiter signals at once while the object is idle, so linking
  // earlier would let the story go on before the transition had run.
  t->LinkWaiter(waiter);
  // Begin leaves skipAllowed alone, so the permission is given here after the start.
  t->SetSkippable(1);
  return SceneTransitionResult::kStarted;
}

// Water is the same object that StartScene uses, so the transition and the effect share one run
// state and cannot play independently.
CTransition* CTransitionSet::FindEffect(EffectKind kind) {
  switch (kind) {
    case EffectKind::kWater: return water_.get();
    case EffectKind::kRotate: return rotate_.get();
    case EffectKind::kShake: return shake_.get();
    case EffectKind::kBlur: return blur_.get();
    case EffectKind::kBlur2: return blur2_.get();
    default: return nullptr;
  }
}

SceneTransitionResult CTransitionSet::StartEffect(const SceneTransitionRequest& r,
                                                  CWaitLink& waiter) {
  const EffectKind kind = FindEffectKind(r.kind.c_str());
  if (kind == EffectKind::kUnknown) Diagnose("unknown effect kind %s", r.kind.c_str());
  CTransition* t = FindEffect(kind);
  // Both surfaces are needed for the copy that follows, and an unknown kind stops here too.
  if (!t || !r.screen || !r.newPicture) return SceneTransitionResult::kShownAtOnce;
  // Puts the scene on the screen before the effect starts, so that kShownAtOnce holds even when
  // Start then declines to run.
  CopyWholeSurface(r.screen, r.newPicture);
  int started = 0;
  switch (kind) {
    case EffectKind::kWater:
      started = water_->StartEffect(r.Duration(2), r.Number(1), r.screen, r.newPicture);
      break;
    case EffectKind::kRotate:
      started = rotate_->Start(r.Duration(2), SameWord(r.Arg(1), "WatchR"), r.screen, r.newPicture);
      break;
    case EffectKind::kShake: {
      // Whatever is neither X nor Y, a missing argument included, shakes both axes.
      const int axis = SameWord(r.Arg(1), "X")   ? CShakeEffect::kX
                       : SameWord(r.Arg(1), "Y") ? CShakeEffect::kY
                                                 : CShakeEffect::kBoth;
      started = shake_->Start(axis, r.Number(2), r.screen, r.newPicture);
      break;
    }
    case EffectKind::kBlur:
      started = blur_->Start(SameWord(r.Arg(1), "ON"), r.Number(2), r.Number(3), r.Number(4),
                             r.Duration(5), r.screen, r.newPicture);
      break;
    case EffectKind::kBlur2:
      started = blur2_->Start(SameWord(r.Arg(1), "x"), r.Number(2), r.Number(3), r.screen,
                              r.newPicture);
      break;
    default: break;
  }
  // No null test for t is needed here, unlike in StartScene, because the check before the copy has
  // already made it.
  if (!started) return SceneTransitionResult::kShownAtOnce;
  t->LinkWaiter(waiter);
  t->SetSkippable(1);
  return SceneTransitionResult::kStarted;
}
