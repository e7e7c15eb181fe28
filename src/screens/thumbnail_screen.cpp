/*
 * Keeps one page of thumbnails on screen and turns mouse messages into page actions. WndProc
 * stores a click and its point, TakeClick hands it over once, and PageClick then changes the
 * state, turns the page or returns an unlocked entry.
 */
#include "screens/thumbnail_screen.h"

#include <algorithm>

CThumbnailScreen::CThumbnailScreen(const char* className, const char* pageStem)
    : CExtrasScreen(className), pageStem_(pageStem) {}

void CThumbnailScreen::ShowPage(int page) {
  pages.page = std::clamp(page, 1, pages.Pages());
  pagePicture.Release();
  LoadPicture(pagePicture, (pageStem_ + std::to_string(pages.page) + ".bmp").c_str());
  state = kStatePage;
  FadeIn();
}

void CThumbnailScreen::Compose(CDirectDrawSurface& into) {
  pages.Draw(into, &pagePicture, &parts, [this](int entry) { return Unlocked(entry); }, cursorX, cursorY);
}

int CThumbnailScreen::TakeClick() {
  const int click = click_;
  click_ = kNoClick;
  return click;
}

int CThumbnailScreen::PageClick() {
  switch (CThumbnailPages::ButtonAt(clickX_, clickY_)) {
    case CThumbnailPages::kBack: state = kStateBack; return -1;
    // Previous has already wrapped the number, so the clamp in ShowPage leaves it unchanged.
    case CThumbnailPages::kPrevious: pages.Previous(), ShowPage(pages.page); return -1;
    case CThumbnailPages::kNext: pages.Next(), ShowPage(pages.page); return -1;
    default: break;
  }
  // A point on no thumbnail passes −1 through EntryAt, which returns −1 as well.
  const int entry = pages.EntryAt(CThumbnailPages::ThumbnailAt(clickX_, clickY_));
  return entry >= 0 && Unlocked(entry) ? entry : -1;
}

int CThumbnailScreen::WndProc(HWND, UINT message, WPARAM, LPARAM lParam) {
  // While the screen waits for a task, input is dropped here and leaves no stored click.
  if (!Running() || WaitingForTask() || !TakesClicks()) return 0;
  switch (message) {
    case WM_MOUSEMOVE: TrackCursor(lParam); break;
    case WM_LBUTTONUP:
      TrackCursor(lParam);
      click_ = kLeftClick, clickX_ = cursorX, clickY_ = cursorY;
      break;
    case WM_RBUTTONUP: click_ = kRightClick; break;
    default: break;
  }
  return 0;
}
