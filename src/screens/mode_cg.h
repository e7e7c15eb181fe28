// The CG gallery: pages of the event pictures, an entry unlocked once any of its pictures has
// been shown in a game. Clicking an unlocked entry shows its pictures one by one, each with a
// cross-fade or a cross-fade followed by a pan; a right click goes back to the page.
#pragma once
#include "screens/extras_screen.h"
#include "screens/thumbnail_pages.h"

struct ExtraCgEntry;

class CModeCg : public CExtrasScreen {
 public:
  static constexpr int kStatePage = 2, kStateBack = 4, kStateView = 5, kStateViewEnd = 6;
  static constexpr uint32_t kPanLeadInMs = 1000;

  CModeCg();
  // Starts the gallery on page 1; the waiter waits until it ends.
  bool StartCg(CWaitLink* waiter);
  bool Unlocked(int entry) const;
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  CThumbnailPages pages;
  CDirectDrawSurface pagePicture, parts;
  // While viewing: the entry and the number of its next picture.
  int viewedEntry = -1;
  int nextPicture = 0;
  // A picture of mode 1 has had its cross-fade; its pan starts in the next frame.
  int panPending = 0;

 protected:
  void Compose(CDirectDrawSurface& into) override;
  void Step() override;

 private:
  const ExtraCgEntry* Entry(int entry) const;
  void ShowPage(int page);
  void View(int entry);
  // The next picture of the entry; false when it has none left.
  bool ShowNextPicture();
  void StartPan();
  void OnLeftRelease();
  void OnRightRelease();

  // A click taken by WndProc, acted on in the next frame (a fade started during the dispatch of
  // the click would take the same click as its skip): 1 left, 2 right.
  int click_ = 0, clickX_ = -1, clickY_ = -1;
  CDirectDrawSurface picture_;
  int panFrom_[2] = {}, panTo_[2] = {};
  uint32_t panMs_ = 0;
};
