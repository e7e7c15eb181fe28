// The CG gallery: pages of the event pictures, an entry unlocked once any of its pictures has
// been shown in a game. Clicking an unlocked entry shows its pictures one by one, each with a
// cross-fade or a cross-fade followed by a pan; a right click goes back to the page.
#pragma once
#include "screens/thumbnail_screen.h"

struct ExtraCgEntry;

class CModeCg : public CThumbnailScreen {
 public:
  static constexpr int kStateView = 5, kStateViewEnd = 6;
  static constexpr uint32_t kPanLeadInMs = 1000;

  CModeCg();
  // Starts the gallery on page 1; the waiter waits until it ends.
  bool StartCg(CWaitLink* waiter);
  bool Unlocked(int entry) const override;

  // While viewing: the entry and the number of its next picture.
  int viewedEntry = -1;
  int nextPicture = 0;
  // A picture of mode 1 has had its cross-fade; its pan starts in the next frame.
  int panPending = 0;

 protected:
  void Step() override;
  void ReleasePictures() override {
    CThumbnailScreen::ReleasePictures();
    picture_.Release();
  }
  // Clicks also step through the pictures of an entry.
  bool TakesClicks() const override { return state == kStatePage || state == kStateView; }

 private:
  const ExtraCgEntry* Entry(int entry) const;
  void View(int entry);
  // The next picture of the entry; false when it has none left.
  bool ShowNextPicture();
  void StartPan();
  void OnLeftRelease();
  void OnRightRelease();

  CDirectDrawSurface picture_;
  int panFrom_[2] = {}, panTo_[2] = {};
  uint32_t panMs_ = 0;
};
