/*
 * Gives the extras screens their shared life cycle, drawing and fades. Begin links the waiter and
 * registers the screen as receiver and task; the derived class then sets a nonzero state, and
 * Frame calls its Step whenever waitLink is free. Redraw and FadeIn get the picture from the
 * derived Compose. Leave stops the stepping and asks for removal.
 */
#include "screens/extras_screen.h"

#include <string>

#include "base/log.h"
#include "effects/transitions/fades.h"

namespace {
// Return to the title, save, load and the option pages belong to a game.
constexpr int kGameCommands[] = {40088, 40102, 40103, 40087};
}  // namespace

CExtrasScreen::CExtrasScreen(const char* className) : CMsgReceiver(className) {
  CTask::name = std::string(className) + "::EventProc";
  SetProc<&CExtrasScreen::Frame>(0);
}

CExtrasScreen::~CExtrasScreen() {
  // The task list and the receivers were given a bare pointer to this screen, so it is taken out
  // of both before it dies.
  if (deps_.tasks && deps_.tasks->Contains(this)) deps_.tasks->Remove(this);
  if (deps_.receivers) deps_.receivers->Forget(this);
}

bool CExtrasScreen::Running() const { return state != 0 && deps_.tasks && deps_.tasks->Contains(this); }

// Leaves state alone: until the caller sets it, Frame does nothing and Running is false.
void CExtrasScreen::Begin(CWaitLink* waiter) {
  if (waiter) waiter->WaitFor(completionLink);
  killRequested = 0;
  removePending = 0;
  waitLink.Reset();
  if (deps_.receivers) deps_.receivers->AddReceiver(this, 0);
  if (deps_.tasks) deps_.tasks->Add(this, kPriorityScreen);
  if (deps_.enableCommand)
    for (int command : kGameCommands) deps_.enableCommand(command, false);
}

// With release false the pictures stay loaded and completionLink is not signalled, so whoever
// waits for this screen goes on waiting.
void CExtrasScreen::Leave(bool release) {
  // A screen that ends (not one that waits through a scene replay) keeps no picture while the
  // title or a story runs.
  if (release) ReleasePictures();
  state = 0;
  killRequested = 1;
  removePending = 1;
  if (release) completionLink.Signal();
}

int CExtrasScreen::Frame() {
  if (waitLink.Poll() || state == 0) return 0;
  Step();
  return 0;
}

void CExtrasScreen::Redraw() {
  CDirectDrawSurface* screen = deps_.screen;
  if (!screen || !screen->HasPixels()) return;
  Compose(*screen);
  screen->AddDirty(0, 0, screen->Width(), screen->Height());
}

void CExtrasScreen::FadeIn(uint32_t ms) {
  // Without an off-screen surface to compose into, the picture is drawn straight to the screen
  // with no fade.
  if (!deps_.after) return Redraw();
  Compose(*deps_.after);
  CrossTo(deps_.after, ms);
}

void CExtrasScreen::CrossTo(CDirectDrawSurface* picture, uint32_t ms) {
  CDirectDrawSurface* screen = deps_.screen;
  if (!screen || !screen->HasPixels() || !picture) return;
  if (!deps_.cross || !deps_.before) {
    screen->Blt(0, 0, screen->Width(), screen->Height(), picture, 0, 0, 0);
    screen->AddDirty(0, 0, screen->Width(), screen->Height());
    return;
  }
  // The fade needs a copy of what is shown now, because the screen itself is its target.
  deps_.before->Blt(0, 0, screen->Width(), screen->Height(), screen, 0, 0, 0);
  deps_.cross->Start(screen, deps_.before, picture, ms);
  deps_.cross->SetSkippable(1);
  // From here Frame holds back Step until the fade signals its end.
  deps_.cross->LinkWaiter(waitLink);
}

bool CExtrasScreen::LoadPicture(CDirectDrawSurface& into, const char* name) {
  // A picture still held from an earlier run is kept and not read again.
  if (into.HasPixels()) return true;
  if (into.Load(name, deps_.pictures) != 0) {
    g_log.Printf("%s cannot be read", name);
    return false;
  }
  return true;
}

void CExtrasScreen::TrackCursor(LPARAM lParam) {
  cursorX = GetXParam(lParam);
  cursorY = GetYParam(lParam);
}
