/*
 * Pans a screen-size view across a larger background from one point to another. Prepare stores the
 * surfaces and breaks the path into a length and a direction; Launch either starts the timing or
 * shows the end at once. While running, DrawStep turns elapsed steps into a travelled distance,
 * ViewAt turns that into a view corner, and ShowView draws it. Scroll2 reuses this path, adds a
 * character to each composed view and, where needed, composes in a work picture first.
 */
#include "effects/transitions/scroll.h"

#include <cmath>
#include <cstdlib>

#include "effects/transitions/fades.h"
#include "effects/transitions/work_surface.h"
#include "graphics/surface.h"

CScrollTransition::CScrollTransition(const TransitionEnv* env)
    : CScrollTransition("CScrollTransition", env) {}

CScrollTransition::CScrollTransition(const char* className, const TransitionEnv* env)
    : CTransition(className, env) {
  acceptsRightSkip_ = true;
}

CScrollTransition::~CScrollTransition() = default;

bool CScrollTransition::Prepare(uint32_t durationMs, int x0, int y0, int x1, int y1,
                                CDirectDrawSurface* screenSurface,
                                CDirectDrawSurface* scrollSurface,
                                CDirectDrawSurface* cleanScene) {
  screen = screenSurface;
  scroll_ = scrollSurface;
  cleanScene_ = cleanScene;
  x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1;
  const double dx = std::fabs(static_cast<double>(x1) - x0);
  const double dy = std::fabs(static_cast<double>(y1) - y0);
  const double length = std::sqrt(dx * dx + dy * dy);
  // The length is cut to whole pixels and capped at the int maximum. With whole-number ends it is
  // 0 only when both ends are the same point, and Prepare then returns false.
  distance_ = length >= 2147483647.0 ? 2147483647 : static_cast<int>(length);
  // Arguments are in the order dx, dy, so the sine is the x share and the cosine the y share. Both
  // come from absolute differences, hence the separate signs: (0, 0) to (300, -400) gives distance
  // 500 and shares 0.6 and 0.8, with signY_ -1.
  const double angle = std::atan2(dx, dy);
  sinA_ = std::sin(angle);
  cosA_ = std::cos(angle);
  signX_ = x1 < x0 ? -1 : 1;
  signY_ = y1 < y0 ? -1 : 1;
  (void)durationMs;
  return distance_ != 0;
}

int CScrollTransition::Start(uint32_t durationMs, int x0, int y0, int x1, int y1,
                             CDirectDrawSurface* screenSurface,
                             CDirectDrawSurface* scrollSurface, CDirectDrawSurface* cleanScene) {
  return Launch(Prepare(durationMs, x0, y0, x1, y1, screenSurface, scrollSurface, cleanScene), durationMs);
}

int CScrollTransition::Launch(bool runs, uint32_t durationMs) {
  if (!runs) {
    // With nothing to animate, the end state is still produced on the screen and in the clean
    // scene, as DrawEnd would leave them.
    ShowView(x1_, y1_);
    if (cleanScene_) ComposeInto(cleanScene_, x1_, y1_);
    return 0;
  }
  Begin(screen, nullptr, nullptr, durationMs);
  SetTiming(StepTiming::ForUnits(duration, distance_));
  return 1;
}

void CScrollTransition::ViewAt(int64_t travelled, int& x, int& y) const {
  // Past the end the exact end point is returned, because the truncated length and products can
  // fall a pixel short of it.
  if (travelled > distance_) {
    x = x1_;
    y = y1_;
    return;
  }
  const double t = static_cast<double>(travelled);
  x = x0_ + static_cast<int>(std::trunc(t * sinA_ * signX_));
  y = y0_ + static_cast<int>(std::trunc(t * cosA_ * signY_));
}

void CScrollTransition::ComposeInto(CDirectDrawSurface* target, int x, int y) {
  if (!target || !scroll_) return;
  target->Blt(0, 0, target->Width(), target->Height(), scroll_, x, y, 0);
}

void CScrollTransition::ShowView(int x, int y) { ComposeInto(screen, x, y); }

bool CScrollTransition::DrawStep(uint32_t now) {
  const int64_t steps = StepsAt(now);
  if (steps == 0) {
    ShowView(x0_, y0_);
    return false;
  }
  int64_t travelled = steps * stepIncrement;
  int x = 0, y = 0;
  ViewAt(travelled, x, y);
  // Clipped only after ViewAt has seen the raw value, so that an overshoot gets the exact end
  // point; the clipped value then signals the finish.
  if (travelled > distance_) travelled = distance_;
  ShowView(x, y);
  return travelled == distance_;
}

void CScrollTransition::DrawEnd() {
  // Drawn again because a skip, or a last step landing exactly on distance_, may not have shown
  // the exact end. ReleaseWork comes last since Scroll2's ShowView still uses the work picture.
  ShowView(x1_, y1_);
  if (cleanScene_ && cleanScene_ != screen) ComposeInto(cleanScene_, x1_, y1_);
  ReleaseWork();
}

// ---- Scroll2 ----

CScroll2Transition::CScroll2Transition(const TransitionEnv* env)
    : CScrollTransition("CScroll2Transition", env) {}

CScroll2Transition::~CScroll2Transition() = default;

int CScroll2Transition::Start(uint32_t durationMs, int x0, int y0, int x1, int y1,
                              CDirectDrawSurface* screenSurface,
                              CDirectDrawSurface* scrollSurface, int ox, int oy,
                              CDirectDrawSurface* character, CDirectDrawSurface* cleanScene) {
  work_.reset();
  // Set before Launch, which may compose the end view at once and then needs the character and its
  // position.
  character_ = character;
  ox_ = ox;
  oy_ = oy;
  bool moves = Prepare(durationMs, x0, y0, x1, y1, screenSurface, scrollSurface, cleanScene);
  // When every view of the pan covers the screen, a frame composed straight onto the screen
  // has the bytes of one composed off-screen and copied: no picture of the screen's size is
  // needed (its pages would all be touched for the first time in the first frame). A view
  // that leaves the background shows the work picture's own pixels where nothing is drawn.
  const bool covers = ViewCoversScreen(x0, y0) && ViewCoversScreen(x1, y1);
  if (moves && !covers) work_ = MakeSurfaceLike(screenSurface);
  // If a needed work picture cannot be made, the pan is dropped and the end view is shown
  // directly.
  return Launch(moves && (covers || work_), durationMs);
}

// The views of a pan lie on the line between its ends, so both ends inside the background
// put every view inside.
bool CScroll2Transition::ViewCoversScreen(int x, int y) const {
  if (!screen || !scroll_ || !screen->HasPixels() || !scroll_->HasPixels() ||
      screen->FormatCode() != scroll_->FormatCode())
    return false;
  // A background 1600 wide under a screen 800 wide allows x from 0 to 800; a background smaller
  // than the screen allows no position.
  return x >= 0 && y >= 0 && x <= scroll_->Width() - screen->Width() && y <= scroll_->Height() - screen->Height();
}

void CScroll2Transition::ComposeInto(CDirectDrawSurface* target, int x, int y) {
  // Background first, then the character at a fixed place on the target, so it stands still while
  // the background moves beneath it.
  CScrollTransition::ComposeInto(target, x, y);
  if (target && character_)
    target->Blt(ox_, oy_, character_->Width(), character_->Height(), character_, 0, 0, 2);
}

void CScroll2Transition::ShowView(int x, int y) {
  if (!work_) {
    ComposeInto(screen, x, y);
    return;
  }
  // Composing off-screen and copying once keeps a view without its character from appearing on the
  // screen.
  ComposeInto(work_.get(), x, y);
  CopyWholeSurface(screen, work_.get());
}

void CScroll2Transition::ReleaseWork() { work_.reset(); }
