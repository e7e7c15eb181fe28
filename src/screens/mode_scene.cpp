#include "screens/mode_scene.h"

#include <algorithm>
#include <string>

#include "screens/extra_tables.h"
#include "state/script_variables.h"

namespace {
constexpr int kTitleReturnCommand = 40088, kSaveCommand = 40102, kLoadCommand = 40103, kOptionsCommand = 40087;
}  // namespace

CModeScene::CModeScene() : CExtrasScreen("CModeScene") {}

bool CModeScene::StartScene(CWaitLink* waiter) {
  if (!deps_.tasks || !deps_.screen || !deps_.tables) return false;
  Open(waiter, 1);
  return true;
}

bool CModeScene::ReturnFromScene() {
  if (!deps_.tasks || !deps_.screen || !deps_.tables || Running()) return false;
  Open(nullptr, pages.page);
  return true;
}

void CModeScene::Open(CWaitLink* waiter, int page) {
  Begin(waiter);
  if (deps_.playMusic) deps_.playMusic(kExtrasMusic);
  if (deps_.setSceneMode) deps_.setSceneMode(1, 0);
  if (deps_.setMenuText) deps_.setMenuText(kTitleReturnCommand, "ﾀｲﾄﾙへ戻る(&R)");
  pages.SetEntries(int(deps_.tables->scenes.size()));
  LoadPicture(parts, "cg_scene_parts.bmp");
  chosen = -1;
  click_ = 0;
  ShowPage(page);
}

bool CModeScene::Unlocked(int entry) const {
  if (!deps_.tables || !deps_.variables || entry < 0 || entry >= int(deps_.tables->scenes.size())) return false;
  const char* variable = deps_.tables->scenes[size_t(entry)].variable;
  return variable[0] && deps_.variables->Evaluate(variable) == 1;
}

void CModeScene::ShowPage(int page) {
  pages.page = std::clamp(page, 1, pages.Pages());
  pagePicture.Release();
  LoadPicture(pagePicture, ("scene" + std::to_string(pages.page) + ".bmp").c_str());
  state = kStatePage;
  FadeIn();
}

void CModeScene::Compose(CDirectDrawSurface& into) {
  pages.Draw(into, &pagePicture, &parts, [this](int entry) { return Unlocked(entry); }, cursorX, cursorY);
}

void CModeScene::Step() {
  int click = click_;
  click_ = 0;
  if (click == 1) OnLeftRelease();
  if (click == 2) state = kStateBack;
  if (WaitingForTask()) return;
  switch (state) {
    case kStatePage: Redraw(); break;
    case kStateLeaving: Replay(); break;
    case kStateBack: End(); break;
    default: break;
  }
}

// After the fade to black: the screen gives way to the game screen without releasing the menu,
// which waits until the recollection ends for good.
void CModeScene::Replay() {
  int entry = chosen;
  Leave(false);
  if (deps_.enableCommand) {
    deps_.enableCommand(kTitleReturnCommand, true);
    deps_.enableCommand(kOptionsCommand, true);
  }
  const std::string script = std::string(deps_.tables->scenes[size_t(entry)].script) + ".txt";
  if (deps_.playScene && deps_.playScene(script.c_str(), entry + 1)) return;
  // A scene that cannot start leaves the player on the recollection, not on a black screen.
  ReturnFromScene();
}

void CModeScene::End() {
  if (deps_.setSceneMode) deps_.setSceneMode(0, 0);
  // The extras menu goes on, and saving and loading still belong to a game.
  if (deps_.enableCommand) {
    deps_.enableCommand(kSaveCommand, false);
    deps_.enableCommand(kLoadCommand, false);
  }
  Leave(true);
}

void CModeScene::OnLeftRelease() {
  switch (CThumbnailPages::ButtonAt(clickX_, clickY_)) {
    case CThumbnailPages::kBack: state = kStateBack; return;
    case CThumbnailPages::kPrevious: pages.Previous(), ShowPage(pages.page); return;
    case CThumbnailPages::kNext: pages.Next(), ShowPage(pages.page); return;
    default: break;
  }
  int entry = pages.EntryAt(CThumbnailPages::ThumbnailAt(clickX_, clickY_));
  if (entry < 0 || !Unlocked(entry)) return;
  chosen = entry;
  state = kStateLeaving;
  if (deps_.after) {
    deps_.after->FillRect(0, 0, deps_.after->Width(), deps_.after->Height(), 0, 0, 0);
    CrossTo(deps_.after, kFadeMs);
  }
}

int CModeScene::WndProc(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (!Running() || WaitingForTask() || state != kStatePage) return 0;
  switch (message) {
    case WM_MOUSEMOVE: TrackCursor(lParam); break;
    case WM_LBUTTONUP:
      TrackCursor(lParam);
      click_ = 1, clickX_ = cursorX, clickY_ = cursorY;
      break;
    case WM_RBUTTONUP: click_ = 2; break;
    default: break;
  }
  return 0;
}
