/*
 * Shows a date card over the current screen as a small state machine that Frame advances one step
 * per call. Start saves the back buffer and resets the state; Frame then fades to the card, holds
 * it, fades back to the saved picture and ends. While a fade runs, fadeWait_ keeps Frame from
 * stepping and WndProc from taking input. DrawCard paints the card into a copy of the screen,
 * which the first fade blends in.
 */
#include "screens/date_window.h"

#include "effects/transitions/fades.h"
#include "persist/system_data.h"
#include "platform/clock.h"
#include "screens/screen_drawing.h"

CDateWindow::CDateWindow() : COverlayScreen("CDateWindow") { SetProc<&CDateWindow::Frame>(0); }

bool CDateWindow::IsWhiteArgument(const char* argument) {
  return argument && (argument[0] == 'W' || argument[0] == 'w') && argument[1] == 0;
}

void CDateWindow::Start(const StoryDate& date, bool white, CWaitLink& waiter) {
  date_ = date;
  white_ = white ? 1 : 0;
  state_ = 0;
  endRequested_ = 0;
  fadeWait_.Reset();
  // The screen before and the one the card fades from are only cross-faded: no alpha plane is
  // written for them. The card itself is drawn onto and gets its opaque plane in DrawCard.
  CopyScreenPixels(before_, deps_.backBuffer);
  TakeOver(waiter);
}

// Read when a fade starts: with effects cut or skipping on, the fade is asked for with a length of
// 0.
uint32_t CDateWindow::FadeMs() const { return CutShort() ? 0 : kFadeMs; }

bool CDateWindow::CutShort() const {
  return (deps_.options && deps_.options->effectsCut) || (deps_.skipping && deps_.skipping());
}

void CDateWindow::DrawCard(CDirectDrawSurface* target) const {
  if (!target || !target->HasPixels() || !deps_.font) return;
  const int paper = white_ ? 255 : 0, ink = white_ ? 0 : 255;
  target->FillRect(0, 0, target->Width(), target->Height(), paper, paper, paper);
  // Opaque, so that the anti-aliased edges blend with the paper.
  if (target->alpha.Empty()) target->alpha.Create(target->Width(), target->Height());
  target->alpha.Fill(255);
  TextLook look;
  look.size = kTextSize;
  look.style = 2;
  look.r = look.g = look.b = ink;
  look.wideAdvance = kTextSize;
  // Narrow characters advance half as far as wide ones, 24 against 48 pixels.
  look.narrowAdvance = kTextSize / 2;
  DrawTextCharacters(*deps_.font, target, date_.Text().c_str(), kDateX, kDateY, look);
  DrawTextCharacters(*deps_.font, target, date_.WeekdayName(), kWeekdayX, kWeekdayY, look);
}

int CDateWindow::Frame() {
  if (!running_ || fadeWait_.Poll()) return 0;
  CDirectDrawSurface* back = deps_.backBuffer;
  switch (state_) {
    case 0: state_ = 1; break;
    case 1:
      CopyScreenPixels(old_, back);
      // This copy gives new_ its size and pixels, without which DrawCard returns at once. If there
      // is no font, it stays a plain copy of the screen.
      CopyScreenPixels(new_, back);
      DrawCard(&new_);
      CrossFadeScreen(deps_.cross, back, &old_, &new_, FadeMs(), fadeWait_);
      state_ = 2;
      break;
    case 2:
      // Reached only once the fade has finished, so the hold time does not include the fade.
      holdStart_ = TimeGetTime();
      state_ = 3;
      break;
    case 3:
      if (endRequested_ || CutShort() || TimeGetTime() - holdStart_ >= kHoldMs) state_ = 4;
      break;
    case 4:
      // The back buffer now shows the card, so old_ is taken again as the picture to fade from.
      CopyScreenPixels(old_, back);
      CrossFadeScreen(deps_.cross, back, &old_, &before_, FadeMs(), fadeWait_);
      state_ = 5;
      break;
    default: End(); break;
  }
  return 0;
}

int CDateWindow::WndProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (!running_ || fadeWait_.waiting) return 0;
  if (message == WM_LBUTTONUP || (message == WM_KEYUP && wParam == VK_RETURN)) {
    // Only the hold can be ended early. In the other states a click or Enter is still consumed,
    // but has no effect.
    if (state_ == 3) endRequested_ = 1;
    return 1;
  }
  return message == WM_KEYUP ? 1 : 0;
}

void CDateWindow::End() {
  state_ = 0;
  GiveBack();
  before_.Release();
  old_.Release();
  new_.Release();
}
