/*
 * Runs the title as a state machine: an opening sequence of pictures, then a menu whose buttons
 * start, load, open the extras or quit. Frame advances the state only when waitLink is free, so a
 * state set together with a fade takes effect after that fade. WndProc records the cursor, the
 * hovered button and skips, and leaves the actions to Frame. Begin registers the task and loads
 * the pictures; Leave releases them and asks for removal, so each return to the title passes
 * through Begin again.
 */
#include "screens/title.h"

#include <algorithm>

#include "base/log.h"
#include "audio/game_sound.h"
#include "effects/transitions/fades.h"
#include "persist/system_data.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "resources/archive.h"
#include "screens/screen_drawing.h"
#include "screens/timed_wait.h"
#include "state/script_variables.h"

namespace {

constexpr int kStateStarted = 1, kStatePrepare = 2, kStateSequence = 3, kStateMovieEnded = 5;
constexpr int kStateExtras = 6, kStateMenu = 9, kStateIdle = 14, kStateButton = 16;
constexpr int kStateSpecial = 18, kStateNewGame = 19, kStateLoaded = 20;
constexpr int kLastSequenceStep = 19;
constexpr uint32_t kPrepareFadeMs = 1000;
constexpr uint32_t kSkipFadeMs = 500;
constexpr uint32_t kIdleMusicFadeMs = 1000;
constexpr uint32_t kLeaveFadeMs = 1500;
constexpr int kCellWidth = 120, kCellHeight = 40;
constexpr int kLitColumn = 1, kPressedColumn = 2;
constexpr const char* kTitleMusic = "bgm001.ogg";
constexpr const char* kBackgroundPicture = "title_05trial.bmp";
constexpr const char* kButtonPicture = "title_button.bmp";
// Return to the title, save and the option pages are greyed while the title runs; load stays
// available, because the title offers it itself.
constexpr int kGreyedCommands[] = {40088, 40102, 40087};
constexpr int kLoadCommand = 40103;

}  // namespace

// Entries 0 to 19 are played as steps. The last entry is not: its picture is the fallback for a
// skip when the background could not be loaded.
const CTitle::Step CTitle::kSequence[kSteps] = {
    {0, 0, "black.bmp"},          {2000, 0, "ktwk_logo01.bmp"},    {1000, 1000, "ktwk_logo02.bmp"},
    {1000, 1000, "black.bmp"},    {1000, 200, "krv_logo.bmp"},     {1000, 1000, "black.bmp"},
    {1000, 200, "marina_01.bmp"}, {2000, 0, "marina_02.bmp"},      {500, 0, "marina_03.bmp"},
    {500, 0, "marina_04.bmp"},    {800, 800, "black.bmp"},         {2000, 200, "reina_01.bmp"},
    {2000, 0, "reina_02.bmp"},    {500, 0, "reina_03.bmp"},        {500, 0, "reina_04.bmp"},
    {800, 800, "black.bmp"},      {2000, 200, "title_01.bmp"},     {2500, 0, "title_02.bmp"},
    {1000, 500, "title_03.bmp"},  {2000, 0, "title_04.bmp"},       {500, 0, "title_05trial.bmp"},
};

// The areas of the extras and quit buttons overlap for x 571 to 594 and y 476 to 477. HitTest
// takes the first match, so the order here gives those points to the extras while they are shown
// and to quit otherwise.
const CTitle::Button CTitle::kButtons[4] = {
    {kStart, 135, 479, 255, 519, 132, 478, 135, 479, 0},
    {kLoad, 280, 477, 400, 517, 277, 477, 280, 477, 1},
    {kExtras, 475, 438, 595, 478, 472, 439, 475, 439, 2},
    {kQuit, 571, 476, 691, 516, 568, 475, 571, 477, 3},
};

CTitle::CTitle() : CMsgReceiver("CTitle") {
  CTask::name = "CTitle::EventProc";
  SetProc<&CTitle::Frame>(0);
}

CTitle::~CTitle() {
  if (deps_.tasks && deps_.tasks->Contains(this)) deps_.tasks->Remove(this);
  if (deps_.receivers) deps_.receivers->Forget(this);
}

// The background picture stands for the whole title: a size of 0 in the archive means there is
// none.
bool CTitle::GameHasTitle(const CArchive& pictures) { return pictures.GetSize(kBackgroundPicture) != 0; }

void CTitle::StartTitle() { Begin(kStateStarted); }

void CTitle::ReturnToTitle() {
  Begin(kStateSequence);
  // A step past the last one makes the next SequenceStep go straight to the menu without playing
  // any picture.
  step = kSteps;
  if (deps_.sound) deps_.sound->PlaySystemBgm(kTitleMusic, 0);
}

void CTitle::OpenLoad() {
  // Only the title menu takes it: during the sequence and its fades there is no menu yet.
  if (!Running() || WaitingForTask() || state != kStateMenu) return;
  state = kStateButton;
  // ActOnButton chooses by the hovered button, so setting it makes this equal to a click on load.
  hovered = kLoad;
}

void CTitle::StartSpecialStory() {
  // Frame polls the wait first, so a fade still running finishes before the special story starts.
  if (Running()) state = kStateSpecial;
}

// Both tests are needed: Leave sets the idle state at once, while the task's removal is only
// requested.
bool CTitle::Running() const { return state != kStateIdle && deps_.tasks && deps_.tasks->Contains(this); }

void CTitle::Begin(int startState) {
  EnableMenu(false);
  // Leave sets both flags; they are cleared so that the task added below does not carry an old
  // request to end.
  removePending = 0;
  killRequested = 0;
  if (deps_.receivers) deps_.receivers->AddReceiver(this, 0);
  if (deps_.tasks) deps_.tasks->Add(this, kPriorityScreen);
  // Leave releases the pictures, so they are read again here; pictures still held are kept. A
  // failed read is logged and the title goes on without that picture.
  if (!background.HasPixels() && background.Load(kBackgroundPicture, deps_.pictures) != 0)
    g_log.Printf("%s cannot be read", kBackgroundPicture);
  if (!buttons.HasPixels() && buttons.Load(kButtonPicture, deps_.pictures) != 0)
    g_log.Printf("%s cannot be read", kButtonPicture);
  pressed = 0;
  hovered = -1;
  holdPhase = 0;
  state = startState;
  // A wait left from an earlier run would otherwise hold up the first frames of this one.
  waitLink.Reset();
  waitingOn_ = WaitingOn::kNothing;
}

void CTitle::Leave() {
  // The story does not show the title's pictures; they are read again when the title returns.
  // Its two work pictures wait unused until then too (the extras, the only other screen that
  // fades with them, start from the title).
  background.Release();
  buttons.Release();
  if (deps_.before) deps_.before->DiscardPixels();
  if (deps_.after) deps_.after->DiscardPixels();
  state = kStateIdle;
  hovered = -1;
  pressed = 0;
  killRequested = 1;
  removePending = 1;
}

void CTitle::EnableMenu(bool on) {
  if (!deps_.enableCommand) return;
  for (int command : kGreyedCommands) deps_.enableCommand(command, on);
  deps_.enableCommand(kLoadCommand, true);
}

const CTitle::Button* CTitle::ButtonById(int id) const {
  for (const Button& b : kButtons)
    if (b.id == id) return &b;
  return nullptr;
}

bool CTitle::ExtrasShown() {
  // A true result also guarantees that startExtras is set, which ActOnButton relies on when it
  // calls it.
  if (!deps_.startExtras || !deps_.variables) return false;
  return deps_.variables->Evaluate("g_yuu_clear") == 1 || deps_.variables->Evaluate("g_hitomi_clear") == 1;
}

int CTitle::HitTest(int x, int y) {
  for (const Button& b : kButtons) {
    if (b.id == kExtras && !ExtrasShown()) continue;
    if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return b.id;
  }
  return -1;
}

bool CTitle::InHighlight(const Button& b, int x, int y) {
  // Unlike HitTest, this leaves out the left and top edges: at x = 135 the start button is hit but
  // not drawn lit.
  return x > b.left && x < b.right && y > b.top && y < b.bottom;
}

void CTitle::PlayTitleMusic() {
  if (deps_.sound) deps_.sound->PlaySystemBgm(kTitleMusic, 0);
}

void CTitle::CrossTo(CDirectDrawSurface* picture, uint32_t ms) {
  CDirectDrawSurface* screen = deps_.screen;
  if (!screen || !deps_.before || !deps_.cross) return;
  // The fade starts from a copy of what the screen shows now, since the screen itself is the
  // fade's target.
  deps_.before->Blt(0, 0, screen->Width(), screen->Height(), screen, 0, 0, 0);
  deps_.cross->Start(screen, deps_.before, picture, ms);
  deps_.cross->LinkWaiter(waitLink);
  deps_.cross->SetSkippable(1);
  // SkipReported reads this to know which object to ask about a skip.
  waitingOn_ = WaitingOn::kCross;
}

void CTitle::HoldUntil(uint32_t end, uint32_t now) {
  // The signed difference makes a moment already past negative, also across a wrap of the clock:
  // an end at 3000 seen at 3020 gives −20, and no wait is started.
  int32_t remaining = static_cast<int32_t>(end - now);
  if (remaining <= 0 || !deps_.timedWait) return;
  deps_.timedWait->Start(static_cast<uint32_t>(remaining));
  deps_.timedWait->LinkWaiter(waitLink);
  // This must follow Start, which clears the permission to skip.
  deps_.timedWait->SetSkippable(1);
  waitingOn_ = WaitingOn::kTimedWait;
}

bool CTitle::SkipReported() {
  // A skip can come from WndProc or from the fade or hold that just ended. Both sources are
  // cleared on reading, so one click skips only once.
  bool skipped = skipPending_;
  skipPending_ = false;
  if (waitingOn_ == WaitingOn::kCross && deps_.cross) {
    skipped = skipped || deps_.cross->skipped != 0;
    deps_.cross->skipped = 0;
  } else if (waitingOn_ == WaitingOn::kTimedWait && deps_.timedWait) {
    skipped = skipped || deps_.timedWait->skipped != 0;
    deps_.timedWait->skipped = 0;
  }
  waitingOn_ = WaitingOn::kNothing;
  return skipped;
}

void CTitle::LoadStepPicture(const char* name) {
  CDirectDrawSurface* after = deps_.after;
  if (!after) return;
  // Black goes in first, so a picture that is missing or smaller than the screen leaves black and
  // not the previous step.
  after->FillRect(0, 0, after->Width(), after->Height(), 0, 0, 0);
  stepPicture_.Release();
  if (stepPicture_.Load(name, deps_.pictures) != 0) {
    g_log.Printf("%s cannot be read", name);
    return;
  }
  after->Blt(0, 0, std::min(after->Width(), stepPicture_.Width()), std::min(after->Height(), stepPicture_.Height()),
             &stepPicture_, 0, 0, 0);
  stepPicture_.Release();
}

void CTitle::Prepare() {
  // The start is taken before the opening fade, which is why SequenceStep adds kPrepareFadeMs to
  // its end times.
  sequenceStart_ = TimeGetTime();
  skipPending_ = false;
  step = 0;
  holdPhase = 0;
  if (deps_.after) deps_.after->FillRect(0, 0, deps_.after->Width(), deps_.after->Height(), 0, 0, 0);
  CrossTo(deps_.after, kPrepareFadeMs);
}

// Each step ends at a fixed time after the start of the sequence: the fade of its transition
// time and then its hold. A cross-fade reaches its last level a little before its nominal time,
// and a frame is never exactly on time; timing every step from the sequence's start keeps the
// pictures in step with the music, and the whole sequence lasts its nominal 31 seconds.
void CTitle::SequenceStep(uint32_t now) {
  for (;;) {
    if (step <= kLastSequenceStep && SkipReported()) {
      // The music normally starts with step 1, so a skip up to that step starts it here.
      if (step <= 1) PlayTitleMusic();
      // This is beyond the last played step, so the call after the short fade opens the menu.
      step = kSteps - 1;
      holdPhase = 0;
      CDirectDrawSurface* picture = &background;
      if (!background.HasPixels()) LoadStepPicture(kSequence[step].picture), picture = deps_.after;
      CrossTo(picture, kSkipFadeMs);
      return;
    }
    if (step > kLastSequenceStep) {
      skipPending_ = false;
      idleSince = now;
      state = kStateMenu;
      DrawMenu();
      return;
    }
    // The fade of this step is over, so its hold comes next. If the end time has already passed,
    // HoldUntil starts nothing and the loop begins the next step in the same frame.
    if (holdPhase) {
      // The end is summed from the start of the sequence: step 1 ends at 1000 + 0 + 2000 = 3000 ms
      // and step 2 at 5000 ms.
      uint32_t end = sequenceStart_ + kPrepareFadeMs;
      for (int i = 0; i <= step; ++i) end += kSequence[i].transitionMs + kSequence[i].holdMs;
      holdPhase = 0;
      ++step;
      HoldUntil(end, now);
      if (waitingOn_ != WaitingOn::kNothing) return;
      continue;
    }
    if (step == 1) PlayTitleMusic();
    LoadStepPicture(kSequence[step].picture);
    CrossTo(deps_.after, kSequence[step].transitionMs);
    holdPhase = 1;
    return;
  }
}

void CTitle::TitleMenu(uint32_t now) {
  if (now - idleSince > kIdleMs) {
    if (deps_.sound) deps_.sound->StopSystemBgm(1, kIdleMusicFadeMs);
    // After kIdleMs without mouse input the whole opening plays again, music included.
    state = kStateStarted;
    hovered = -1;
    return;
  }
  DrawMenu();
}

void CTitle::DrawMenu() {
  CDirectDrawSurface* screen = deps_.screen;
  if (!screen || !screen->HasPixels()) return;
  DrawBackground(*screen, &background);
  if (buttons.HasPixels()) {
    bool extras = ExtrasShown();
    for (const Button& b : kButtons) {
      if (b.id == kExtras && !extras) continue;
      int column = -1, x = b.left, y = b.top;
      // The pressed look wins over the lit one. A button in neither state keeps column −1 and is
      // not drawn, because the background already shows it.
      if (b.id == hovered && pressed) {
        column = kPressedColumn, x = b.pressedX, y = b.pressedY;
      } else if (b.id == hovered && InHighlight(b, cursorX, cursorY)) {
        column = kLitColumn, x = b.litX, y = b.litY;
      } else if (b.id == kExtras) {
        // The title picture shows the buttons that are always there; the unlocked one is drawn.
        column = 0;
      }
      if (column >= 0)
        screen->InnerAlphaBlt(x, y, kCellWidth, kCellHeight, &buttons, column * kCellWidth, b.row * kCellHeight);
    }
  }
  screen->AddDirty(0, 0, screen->Width(), screen->Height());
}

void CTitle::ActOnButton() {
  uint32_t now = TimeGetTime();
  // A click outside the buttons leaves −1 here and falls to the default case, which returns to the
  // menu.
  int button = hovered;
  switch (button) {
    case kStart:
      if (deps_.systemData) deps_.systemData->reserved10768 = 1;
      if (deps_.sound) {
        deps_.sound->StopSystemBgm(1, kLeaveFadeMs);
        deps_.sound->PlaySystemSe("ok.ogg");
      }
      if (deps_.after) deps_.after->FillRect(0, 0, deps_.after->Width(), deps_.after->Height(), 0, 0, 0);
      CrossTo(deps_.after, kLeaveFadeMs);
      // The new state waits behind the fade just linked, so the story starts once the screen is
      // black.
      state = kStateNewGame;
      break;
    case kLoad:
      if (deps_.openLoad && deps_.openLoad()) {
        if (deps_.sound) deps_.sound->StopSystemBgm(1, kLeaveFadeMs);
        // The loaded game's screen becomes the target of the fade, and resumeLoadedGame is called
        // only after the fade ends.
        if (deps_.after && deps_.drawLoadedGame) deps_.drawLoadedGame(deps_.after);
        CrossTo(deps_.after, kLeaveFadeMs);
        state = kStateLoaded;
      } else {
        state = kStateMenu;
        hovered = -1;
        idleSince = now;
      }
      break;
    case kExtras:
      hovered = -1;
      // The extras receive waitLink, so Frame can stay paused until they finish and then redraws
      // the menu in kStateExtras.
      if (ExtrasShown() && deps_.startExtras(waitLink)) {
        state = kStateExtras;
      } else {
        state = kStateMenu;
        idleSince = now;
      }
      break;
    case kQuit:
      if (deps_.requestQuit) deps_.requestQuit();
      // The menu state is restored at once, so the title carries on if the program does not end.
      state = kStateMenu;
      idleSince = now;
      break;
    default: state = kStateMenu; break;
  }
}

void CTitle::StartNewGame(const char* file) {
  if (deps_.startGame && deps_.startGame(file)) {
    EnableMenu(true);
    Leave();
    return;
  }
  // A story that cannot be started leaves the player on the title menu, not on a black screen.
  g_log.Printf("%s cannot be started", file);
  // This is the route of ReturnToTitle: the next frame enters the menu through SequenceStep, and
  // the music that the start button stopped plays again.
  state = kStateSequence;
  step = kSteps;
  PlayTitleMusic();
}

int CTitle::Frame() {
  // While a fade, a hold or the extras hold the link, no state advances.
  if (waitLink.Poll()) return 0;
  uint32_t now = TimeGetTime();
  switch (state) {
    case kStateStarted: state = kStatePrepare; break;
    case kStatePrepare:
      // A reported movie end costs one extra frame in kStateMovieEnded before the preparation is
      // tried again.
      if (deps_.takeMovieEnd && deps_.takeMovieEnd()) {
        state = kStateMovieEnded;
        break;
      }
      Prepare();
      state = kStateSequence;
      break;
    // After a movie the title starts over, as after any start.
    case kStateMovieEnded: state = kStatePrepare; break;
    case kStateSequence: SequenceStep(now); break;
    case kStateMenu: TitleMenu(now); break;
    case kStateButton: ActOnButton(); break;
    case kStateExtras:
      state = kStateMenu;
      hovered = -1;
      idleSince = now;
      DrawMenu();
      break;
    case kStateSpecial: StartNewGame("special.txt"); break;
    case kStateNewGame: StartNewGame("main.txt"); break;
    case kStateLoaded:
      if (deps_.resumeLoadedGame) deps_.resumeLoadedGame();
      EnableMenu(true);
      Leave();
      break;
    default: break;
  }
  return 0;
}

int CTitle::WndProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Running()) return 0;
  // A click during the sequence is kept even when it falls between two steps, where neither a
  // fade nor a hold is running to take it.
  bool skipInput = message == WM_LBUTTONUP || (message == WM_KEYUP && wParam == VK_RETURN);
  if (skipInput && (state == kStatePrepare || state == kStateSequence)) skipPending_ = true;
  // The skip is noted above this check because fades and holds fill most of the sequence; cursor
  // and buttons are left alone while waiting.
  if (WaitingForTask()) return 0;
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      cursorX = GetXParam(lParam), cursorY = GetYParam(lParam);
      hovered = HitTest(cursorX, cursorY);
      if (message == WM_LBUTTONDOWN) pressed = 1;
      if (message == WM_LBUTTONUP) {
        pressed = 0;
        // Only the menu turns a release into an action, which the next Frame carries out for the
        // button found above.
        if (state == kStateMenu) state = kStateButton;
      }
      // Mouse movement alone also restarts the idle time, so the opening does not return while the
      // player is moving the cursor.
      if (state == kStateMenu || state == kStateButton) idleSince = TimeGetTime();
      break;
    default: break;
  }
  return 0;
}
