// The date card of the Date command: the story date and its weekday alone on a white or black
// screen, faded in over the game screen, held for a second (or until a click or Enter) and
// faded out again, while the game screen waits.
#pragma once
#include <cstdint>

#include "graphics/surface.h"
#include "screens/overlay_screen.h"
#include "screens/story_date.h"

class CDateWindow : public COverlayScreen {
 public:
  static constexpr uint32_t kFadeMs = 1000;
  static constexpr uint32_t kHoldMs = 1000;
  static constexpr int kTextSize = 48;
  static constexpr int kDateX = 240, kDateY = 180;
  static constexpr int kWeekdayX = 264, kWeekdayY = 230;

  CDateWindow();

  // Shows the card for the date and links the waiter (the game screen) to its end. The back
  // buffer as it is now is what the card fades back to.
  void Start(const StoryDate& date, bool white, CWaitLink& waiter);
  // The Date command's argument: "W" gives the white card.
  static bool IsWhiteArgument(const char* argument);

  int Frame();
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Draws the card into a screen-sized surface.
  void DrawCard(CDirectDrawSurface* target) const;

  int State() const { return state_; }

 private:
  uint32_t FadeMs() const;
  bool CutShort() const;
  void End();

  StoryDate date_;
  int white_ = 0;
  int state_ = 0;
  int endRequested_ = 0;
  uint32_t holdStart_ = 0;
  CDirectDrawSurface before_, old_, new_;
};
