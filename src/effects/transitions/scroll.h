// Scroll and Scroll2: a camera pan across a background larger than the screen, in a straight
// line from (x0, y0) to (x1, y1), one step of stepIncrement pixels every stepTime ms. Scroll2
// keeps a character picture fixed on the screen while the background moves.
#pragma once
#include <memory>

#include "effects/transitions/transition.h"

class CScrollTransition : public CTransition {
 public:
  explicit CScrollTransition(const TransitionEnv* env);
  ~CScrollTransition() override;

  // scrollSurface holds the whole background unscrolled. cleanScene (may be null) receives the
  // final view at the end, so that later repaints of the scene match it. 1 started; 0 when the
  // start and end positions are equal: the end view is shown at once and nothing runs.
  int Start(uint32_t durationMs, int x0, int y0, int x1, int y1,
            CDirectDrawSurface* screenSurface, CDirectDrawSurface* scrollSurface,
            CDirectDrawSurface* cleanScene = nullptr);

  // trunc(√(dx² + dy²)) of the last start.
  int Distance() const { return distance_; }
  // The view's top-left corner in the scroll surface after t pixels of travel.
  void ViewAt(int64_t travelled, int& x, int& y) const;

 protected:
  CScrollTransition(const char* className, const TransitionEnv* env);
  // Prepares the pan; false when it describes no movement.
  bool Prepare(uint32_t durationMs, int x0, int y0, int x1, int y1,
               CDirectDrawSurface* screenSurface, CDirectDrawSurface* scrollSurface,
               CDirectDrawSurface* cleanScene);
  // After Prepare: starts the pan when it runs (1), else shows the end view at once (0).
  int Launch(bool runs, uint32_t durationMs);
  // Draws the view at (x, y) of the scroll surface into a screen-size target.
  virtual void ComposeInto(CDirectDrawSurface* target, int x, int y);
  // Shows the view at (x, y) on the screen.
  virtual void ShowView(int x, int y);

  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;
  virtual void ReleaseWork() {}

  CDirectDrawSurface* scroll_ = nullptr;
  CDirectDrawSurface* cleanScene_ = nullptr;
  int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
  int distance_ = 0;
  double sinA_ = 0, cosA_ = 1;
  int signX_ = 1, signY_ = 1;
};

class CScroll2Transition : public CScrollTransition {
 public:
  explicit CScroll2Transition(const TransitionEnv* env);
  ~CScroll2Transition() override;

  // As Scroll, with the character picture drawn at (ox, oy) of the screen through its alpha
  // plane in every frame. 0 also when a pan whose views leave the background cannot have its
  // work surface (end view shown at once).
  int Start(uint32_t durationMs, int x0, int y0, int x1, int y1,
            CDirectDrawSurface* screenSurface, CDirectDrawSurface* scrollSurface, int ox, int oy,
            CDirectDrawSurface* character, CDirectDrawSurface* cleanScene = nullptr);

 protected:
  void ComposeInto(CDirectDrawSurface* target, int x, int y) override;
  void ShowView(int x, int y) override;
  void ReleaseWork() override;

 private:
  // Whether the view at (x, y) lies wholly inside the background.
  bool ViewCoversScreen(int x, int y) const;

  std::unique_ptr<CDirectDrawSurface> work_;  // only for a pan whose views leave the background
  CDirectDrawSurface* character_ = nullptr;
  int ox_ = 0, oy_ = 0;
};
