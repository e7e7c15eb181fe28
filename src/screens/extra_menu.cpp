/*
 * Runs a menu of picture buttons whose actions are carried out by frame steps, not inside the
 * message handler. WndProc tracks the hovered and pressed button and, on a left release, moves the
 * state to kStateAct; the next Step calls Act. Act starts a mode with waitLink, so the menu stands
 * still until that mode ends, then fades in again. Hit testing and highlight drawing both work
 * from the kButtons table.
 */
#include "screens/extra_menu.h"

#include "screens/mode_bgm.h"
#include "screens/mode_cg.h"
#include "screens/mode_scene.h"
#include "screens/screen_drawing.h"

// The special story's button sits at the bottom right, the size of the back button; it is only
// there when the application offers a special story.
namespace {
// The same number is among the commands that Begin disables; BackToTitle enables it again.
constexpr int kLoadCommand = 40103;
}  // namespace

// Each row holds the id, the hit rectangle, the lit cell, the pressed cell and the size. The size
// must match the rectangle: for kCg, 640 - 190 = 450 and 255 - 165 = 90.
const CExtraMenu::Button CExtraMenu::kButtons[5] = {
    {kCg, 190, 165, 640, 255, 0, 285, 0, 0, 450, 90},
    {kScene, 120, 285, 690, 385, 0, 375, 0, 90, 570, 100},
    {kBgm, 175, 405, 625, 500, 0, 475, 0, 190, 450, 95},
    {kBack, 65, 560, 170, 595, 450, 0, 450, 0, 105, 35},
    {kSpecial, 630, 560, 735, 595, 450, 35, 450, 70, 105, 35},
};

CExtraMenu::CExtraMenu() : CExtrasScreen("CExtraMenu") {}

bool CExtraMenu::StartExtraMenu(CWaitLink* waiter) {
  if (!deps_.tasks || !deps_.screen) return false;
  Begin(waiter);
  // A picture that cannot be read does not stop the menu: the result is ignored here, and Compose
  // draws no highlight without parts.
  LoadPicture(background, "app.bmp");
  LoadPicture(parts, "app_parts.bmp");
  hovered = kNone;
  pressed = 0;
  state = kStateFadeIn;
  return true;
}

CExtraMenu::ButtonId CExtraMenu::HitTest(int x, int y) const {
  for (const Button& b : kButtons) {
    // Skipped here, the special button can be neither hovered nor highlighted nor clicked.
    if (b.id == kSpecial && !deps_.startSpecialStory) continue;
    if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return b.id;
  }
  return kNone;
}

void CExtraMenu::Compose(CDirectDrawSurface& into) {
  DrawBackground(into, &background);
  if (!parts.HasPixels()) return;
  for (const Button& b : kButtons) {
    if (b.id != hovered) continue;
    // The highlight shows inside the rectangle without its first column and row.
    if (!(cursorX > b.left && cursorX < b.right && cursorY > b.top && cursorY < b.bottom)) continue;
    int sx = pressed ? b.pressedX : b.litX, sy = pressed ? b.pressedY : b.litY;
    into.InnerAlphaBlt(b.left, b.top, b.w, b.h, &parts, sx, sy);
  }
}

void CExtraMenu::Step() {
  switch (state) {
    case kStateFadeIn:
    case kStateModeReturned:
      // The cursor may have moved while a mode ran, so the button under it is looked up again
      // before FadeIn composes the picture.
      hovered = HitTest(cursorX, cursorY);
      pressed = 0;
      state = kStateMenu;
      FadeIn();
      break;
    case kStateMenu: Redraw(); break;
    case kStateAct: Act(); break;
    // Faded to black: the title goes on with the special story.
    case kStateSpecial:
      if (deps_.startSpecialStory) deps_.startSpecialStory();
      Leave(true);
      break;
    default: break;
  }
}

void CExtraMenu::Act() {
  ButtonId button = hovered;
  // Set before the mode is tried, so that a mode that is absent or refuses to start leaves the
  // menu usable.
  state = kStateMenu;
  bool started = false;
  switch (button) {
    case kCg: started = cg_ && cg_->StartCg(&waitLink); break;
    case kScene: started = scene_ && scene_->StartScene(&waitLink); break;
    case kBgm: started = bgm_ && bgm_->StartBgm(&waitLink); break;
    case kBack: BackToTitle(); return;
    case kSpecial:
      if (!deps_.startSpecialStory) return;
      if (deps_.fadeOutMusic) deps_.fadeOutMusic(kSpecialFadeMs);
      // The story starts from the next Step. CrossTo links waitLink to the fade, so that Step
      // comes after the fade; without an after surface it comes on the next frame.
      state = kStateSpecial;
      if (deps_.after) {
        deps_.after->FillRect(0, 0, deps_.after->Width(), deps_.after->Height(), 0, 0, 0);
        CrossTo(deps_.after, kSpecialFadeMs);
      }
      return;
    default: break;
  }
  if (started) state = kStateModeReturned;
}

// The title menu offers loading again.
void CExtraMenu::BackToTitle() {
  if (deps_.enableCommand) deps_.enableCommand(kLoadCommand, true);
  Leave(true);
}

int CExtraMenu::WndProc(HWND, UINT message, WPARAM, LPARAM lParam) {
  // Input counts only in the resting menu, so a second click cannot replace an action already
  // waiting for its Step.
  if (!Running() || WaitingForTask() || state != kStateMenu) return 0;
  switch (FollowButtons(message, lParam, hovered, pressed, [this](int x, int y) { return HitTest(x, y); })) {
    case kLeftReleased:
      if (hovered != kNone) state = kStateAct;
      break;
    case kRightReleased: BackToTitle(); break;
    default: break;
  }
  return 0;
}
