#include "screens/mode_scene.h"

#include <string>

#include "screens/extra_tables.h"
#include "state/script_variables.h"

namespace {
constexpr int kTitleReturnCommand = 40088, kSaveCommand = 40102, kLoadCommand = 40103, kOptionsCommand = 40087;
}  // namespace

CModeScene::CModeScene() : CThumbnailScreen("CModeScene", "scene") {}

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
  TakeClick();
  ShowPage(page);
}

bool CModeScene::Unlocked(int entry) const {
  if (!deps_.tables || !deps_.variables || entry < 0 || entry >= int(deps_.tables->scenes.size())) return false;
  const char* variable = deps_.tables->scenes[size_t(entry)].variable;
  return variable[0] && deps_.variables->Evaluate(variable) == 1;
}

void CModeScene::Step() {
  const int click = TakeClick();
  if (click == kLeftClick) OnLeftRelease();
  if (click == kRightClick) state = kStateBack;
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
  const int entry = PageClick();
  if (entry < 0) return;
  chosen = entry;
  state = kStateLeaving;
  if (deps_.after) {
    deps_.after->FillRect(0, 0, deps_.after->Width(), deps_.after->Height(), 0, 0, 0);
    CrossTo(deps_.after, kFadeMs);
  }
}
