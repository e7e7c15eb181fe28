// A screen of thumbnail pages, as the gallery and the recollection are: the page pictures
// "<stem><page>.bmp", the cover and button cells of "cg_scene_parts.bmp", the clicks taken by
// WndProc and acted on in the next frame (a fade started during the dispatch of a click would
// take the same click as its skip), and the back, previous and next buttons.
#pragma once
#include <string>

#include "screens/extras_screen.h"
#include "screens/thumbnail_pages.h"

class CThumbnailScreen : public CExtrasScreen {
 public:
  static constexpr int kStatePage = 2, kStateBack = 4;
  static constexpr int kNoClick = 0, kLeftClick = 1, kRightClick = 2;

  // pageStem: the page pictures' names before the page number.
  CThumbnailScreen(const char* className, const char* pageStem);
  virtual bool Unlocked(int entry) const = 0;
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  CThumbnailPages pages;
  CDirectDrawSurface pagePicture, parts;

 protected:
  void Compose(CDirectDrawSurface& into) override;
  void ReleasePictures() override {
    pagePicture.Release();
    parts.Release();
  }
  // Loads the page's picture (the page clamped to those there are) and fades it in.
  void ShowPage(int page);
  // Whether the current state takes clicks; the page always does.
  virtual bool TakesClicks() const { return state == kStatePage; }
  // The click taken since the last call, at (clickX_, clickY_) for a left one.
  int TakeClick();
  // A left click on the page: the back button goes to kStateBack, previous and next turn the
  // page. The unlocked entry clicked, or −1.
  int PageClick();

  int clickX_ = -1, clickY_ = -1;

 private:
  std::string pageStem_;
  int click_ = kNoClick;
};
