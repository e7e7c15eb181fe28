/*
 * Runs the story as a frame task, driven by the reader's input and by timers, and draws the
 * result. WndProc and the engine's callbacks leave their requests in flags; GameFrame reads these
 * in a fixed order and calls RunScript only when no text, timer or choice is waiting. ReactToStop
 * turns the code that RunScript returns into the next wait, which StepText and UpdateChoiceHover
 * then work off. DrawScreen copies the picture composed in screen_ to the back buffer when redraw
 * or textRedraw asks for it. StartGame and ResumeLoadedGame only prepare the state; Activate lets
 * the frames run.
 */
#include "script/game_main.h"

#include <algorithm>
#include <cstdio>

#include "base/confirm_box.h"
#include "base/log.h"
#include "audio/game_sound.h"
#include "effects/transitions/transition_set.h"
#include "graphics/draw.h"
#include "persist/system_data.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "script/scene.h"
#include "script/script_engine.h"
#include "state/script_variables.h"
#include "text/choice_select.h"
#include "text/message_window.h"

namespace {

constexpr int kStopKW = 2, kStopTW = 3, kStopWinImage = 6, kStopLayer = 11, kStopWindow = 14;
constexpr int kStopChoice = 17, kStopMaskChoice = 18, kStopEnd = 20, kStopSpeaker = 22;
constexpr uint32_t kHideFadeMs = 100;
constexpr uint32_t kGlideMs = 200;
// The order matters: voice i of a page belongs to channel 5 + i.
constexpr int kVoiceChannels[] = {5, 6, 7};
constexpr int kBgmChannels[] = {0, 1};
constexpr int kAutoModeMenuItem = 40112;

}  // namespace

CGameMain::CGameMain() : CMsgReceiver("CGameMain") {
  CTask::name = "CGameMain::EventProc";
  SetProc<&CGameMain::DrawScreen>(0);
  SetProc<&CGameMain::GameFrame>(1);
  // No frames until Activate; EndGame sets this again.
  suspended = 1;
}

// Choice rectangles are relative to this layer: its position is subtracted from a pointer position
// before a hit test, and added when the pointer is moved to a choice.
int CGameMain::TextLayerX() const {
  const auto& parts = deps_.engine->state.windows.parts;
  return parts[CMessageWindow::kTextPart + deps_.engine->state.windows.CurrentIndex()].x;
}

int CGameMain::TextLayerY() const {
  const auto& parts = deps_.engine->state.windows.parts;
  return parts[CMessageWindow::kTextPart + deps_.engine->state.windows.CurrentIndex()].y;
}

int CGameMain::StartGame(const char* file) {
  ScriptEngine& engine = *deps_.engine;
  engine.ResetState();
  if (deps_.backlog) deps_.backlog->Clear();
  if (deps_.sound) deps_.sound->ClearChannelRecords();
  // A script that cannot be loaded ends the start here with 0; the previous story's state, backlog
  // and channel records have already been reset by then.
  if (!engine.LoadScript(file)) return 0;
  engine.state.systemIcon = 0;
  engine.state.choiceState = 0;
  ResetFlags();
  engine.storyEnded = 0;
  engine.titleReturnRequested = 0;
  if (deps_.select) deps_.select->Reset();
  if (!screen_.HasPixels()) screen_.Create(800, 600);
  deps_.scene->CreateSurfaces();
  deps_.window->CreateWindowParts(engine.state);
  deps_.scene->RestoreScene();
  deps_.window->RebuildWindows(engine.state);
  redraw = 1;
  return 1;
}

void CGameMain::ResetFlags() {
  textActive = 0, revealState = -1, advanceRequested = hideRequested = backlogRequested = 0;
  pendingAction = 0, speakerPause = 0, storyEnded = 0;
  // Through the setter, because skip mode also lives in the scene and in the frame rate.
  if (skipMode) SetSkipMode(0);
  titleReturnRequested = titleReturnForced = 0, hoveredChoice = -1, choiceKey = 0, leftHeld = 0;
  windowsHidden = 0, voiceReplay = 0;
  syncTimer.Stop(), autoTimer.Stop(), glideTimer.Stop();
  inSpeakerPause_ = 0;
  timedTextWait_ = 0;
}

int CGameMain::ResumeLoadedGame() {
  ScriptEngine& engine = *deps_.engine;
  ScriptState& state = engine.state;
  if (deps_.transitions)
    for (CTransition* t : {static_cast<CTransition*>(&deps_.transitions->Cross()),
                           static_cast<CTransition*>(&deps_.transitions->ScreenCross())})
      t->Finish();
  // A wait left from before the load would keep GameFrame from running.
  waitLink.Reset();
  if (deps_.backlog) deps_.backlog->Clear();
  // The counter and the file name are copied out first, since LoadScript works on the engine that
  // owns this state; the counter is put back once the script is in.
  const int counter = state.counter;
  char file[sizeof state.fileName];
  std::snprintf(file, sizeof file, "%s", state.fileName);
  if (!engine.LoadScript(file)) return 0;
  state.counter = counter;
  engine.currentStop = engine.CountStops(counter);
  engine.alreadyRead = 0;
  engine.storyEnded = 0;
  engine.titleReturnRequested = 0;
  const int savedChoice = state.choiceState;
  // The choice counts as closed until ResumeWaitingChoice has rebuilt it; if nothing can be
  // rebuilt it stays 0 and the story goes on.
  state.choiceState = 0;
  // Must come before textActive and revealState are set below, as it resets both.
  ResetFlags();
  if (deps_.select) deps_.select->Reset();
  if (!screen_.HasPixels()) screen_.Create(800, 600);
  deps_.scene->CreateSurfaces();
  deps_.scene->RestoreScene();
  deps_.window->RestorePartPictures(state);
  // The page stays as it was saved, whole, and the reader is awaited.
  textActive = state.windows.CurrentPage().cellCount > 0 ? 1 : 0;
  revealState = -1;
  // The statement counter already stands past SltRun or SltMaskRun: without the choice
  // running again, the next click would fall into the first branch.
  ResumeWaitingChoice(savedChoice);
  deps_.window->RebuildWindows(state, 0);
  if (deps_.sound) {
    for (int i = 0; i < CGameSound::kScriptChannels && i < ScriptState::kChannels; ++i)
      deps_.sound->records[i] = state.channels[i];
    deps_.sound->RestoreChannels();
  }
  redraw = 1;
  return 1;
}

// savedChoice 1 is a text list, 2 a picture with a colour mask; 0 leaves just the hover reset.
void CGameMain::ResumeWaitingChoice(int savedChoice) {
  ScriptState& state = deps_.engine->state;
  CSelect* select = deps_.select;
  state.windows.parts[CMessageWindow::kChoiceBarPart].shown = 0;
  hoveredChoice = -1;
  lastHoverStrip_ = -1;
  if (!select) return;
  if (savedChoice == 1) {
    // Laid out again from the records, as SltRun did, so that the hit rectangles fit the page
    // drawn now; the list is not a new backlog entry and the cursor stays where it is.
    if (select->LayoutTextChoices(state, deps_.icons, deps_.options) > 0) {
      WindowPart& layer = state.windows.parts[CMessageWindow::kTextPart + state.windows.CurrentIndex()];
      layer.shown = layer.enabled = 1;
      state.choiceState = 1;
      textActive = 1;
      revealState = 0;
    } else {
      textActive = 0;  // no choice text left: the page was cleared and the story goes on
    }
  } else if (savedChoice == 2) {
    select->LoadMask(state.choiceMask, deps_.pictures);
    // Without a single registered colour nothing could be picked, so choiceState then stays 0.
    if (select->RegisterMaskColours(state) > 0) {
      state.choiceState = 2;
      textActive = 0;
    }
  }
}

void CGameMain::Activate() {
  if (deps_.receivers) deps_.receivers->AddReceiver(this, 0);
  if (deps_.tasks && !deps_.tasks->Contains(this)) deps_.tasks->Add(this, kPriorityNormal);
  suspended = 0;
  active_ = true;
  if (deps_.draw) deps_.draw->SetFrameRate(30);
  waitLink.Reset();
}

// Mode 0 is the normal game. Any other value is the recollection mode, where the menu's return
// item is worded differently, two menu items are greyed and the L and S keys do nothing.
void CGameMain::SetSceneMode(int mode, int scene) {
  sceneMode = mode;
  if (IScriptVariables* v = deps_.engine->Variables()) {
    v->SetValue("g_scene_mode", mode == 0 ? 0 : 1);
    v->SetValue("g_scene_no", scene);
  }
  if (IHost* host = GetHost()) {
    host->SetMenuItemText(40088, mode == 0 ? "ﾀｲﾄﾙへ戻る(&R)" : "回想ﾓｰﾄﾞへ戻る(&R)");
    host->EnableMenuItem(40102, mode == 0);
    host->EnableMenuItem(40103, mode == 0);
  }
}

void CGameMain::RunPendingAction() {
  if (!pendingAction) return;
  int action = pendingAction;
  // Cleared before the call, so that an action posted while this one runs is kept for the next
  // frame.
  pendingAction = 0;
  CarryOutAction(action);
}

void CGameMain::StopAllChannels() {
  if (!deps_.sound) return;
  for (int i = 0; i < CGameSound::kScriptChannels; ++i) deps_.sound->Channel(i).StopNow();
}

// Nothing is unregistered here: the task stays in the list and is merely suspended until the next
// Activate.
void CGameMain::EndGame() {
  StopAllChannels();
  if (deps_.transitions) {
    // A transition still running would draw over the ended game.
    for (CTransition* t : {static_cast<CTransition*>(&deps_.transitions->Cross()),
                           static_cast<CTransition*>(&deps_.transitions->ScreenCross())})
      t->Finish();
  }
  deps_.scene->Slots().FreeSurfaces();
  textActive = 0, revealState = -1, pendingAction = 0, hoveredChoice = -1;
  deps_.engine->state.choiceState = 0;
  if (skipMode) SetSkipMode(0);
  suspended = 1;
  active_ = false;
}

// Decides whether an input may act on the story. If auto or skip mode is on, the input is used up
// to end it and false comes back, so call this only for an input that may be consumed. Auto mode
// goes first: with both on, it takes two inputs to end them.
bool CGameMain::Free() {
  SystemData& o = *deps_.options;
  if (o.autoMode) {
    SetAutoMode(0);
    return false;
  }
  if (skipMode) {
    SetSkipMode(0);
    return false;
  }
  return true;
}

void CGameMain::SetSkipMode(int on) {
  skipMode = on;
  // A text wait with a time runs by itself only outside skip mode: skipping ends it as it ends
  // a click wait.
  if (on && timedTextWait_) {
    syncTimer.Stop();
    timedTextWait_ = 0;
  }
  deps_.scene->skipMode = on;
  if (deps_.draw) deps_.draw->SetFrameRate(on ? 0 : 30);
  redraw = 1;
}

void CGameMain::SetAutoMode(int on) {
  deps_.options->autoMode = on;
  // A delay begun before the switch must not turn the page after it.
  autoTimer.Stop();
  redraw = 1;
  // The menu's mark follows every switch, also those made by keys, buttons and choices.
  if (IHost* host = GetHost()) host->SetMenuCheck(kAutoModeMenuItem, on != 0);
}

// A later action replaces one still pending; GameFrame carries it out in its next pass.
void CGameMain::PostAction(int action) {
  if (!Running()) return;
  pendingAction = action;
}

void CGameMain::RequestTitleReturn() {
  if (!Running() || !deps_.confirm) return;
  deps_.confirm->Ask(sceneMode ? "回想モードに戻ります、宜しいですか？" : "タイトルに戻ります、宜しいですか？");
  if (deps_.confirm->Answer() == CConfirmBox::kOk) titleReturnRequested = 1;
}

void CGameMain::OnSystemIcon(ScriptEngine&, bool) { redraw = 1; }

// Called by the engine, so the flag alone is set here: ReturnToTitle would free the scene's
// surfaces in the middle of a script run.
void CGameMain::OnTitleReturn(ScriptEngine&) { titleReturnForced = 1; }

void CGameMain::OnStoryEnd(ScriptEngine&) { storyEnded = 1; }

// Prepares the choice while the script is still running; choiceState is set afterwards by
// ReactToStop, and only if there is something to choose.
void CGameMain::OnChoiceCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand&) {
  CSelect* select = deps_.select;
  if (!select) return;
  switch (id) {
    case ScriptCommandId::kSltMaskSet: select->LoadMask(engine.state.choiceMask, deps_.pictures); break;
    case ScriptCommandId::kSltRun: {
      // A choice waits for the reader, so neither mode may run on through it.
      if (deps_.options->autoMode) SetAutoMode(0);
      if (skipMode) SetSkipMode(0);
      int count = select->LayoutTextChoices(engine.state, deps_.icons, deps_.options);
      hoveredChoice = -1;
      if (deps_.window->Deps().backlog && count > 0) {
        const MessagePage& page = engine.state.windows.CurrentPage();
        int w = engine.state.windows.CurrentIndex();
        deps_.window->Deps().backlog->PushEntry(page, 0, engine.state.windows.settings[w], w);
      }
      int first = select->FirstSelectable();
      if (deps_.options->cursorFollow && first >= 0) {
        const ChoiceRect& r = select->rects[first];
        const WindowPart& layer = engine.state.windows.parts[CMessageWindow::kTextPart + engine.state.windows.CurrentIndex()];
        // The pointer is placed in picture coordinates, so the menu bar does not enter.
        GlideCursorTo(layer.x + r.left + 40, layer.y + r.top + 20);
      }
      break;
    }
    case ScriptCommandId::kSltMaskRun:
      if (deps_.options->autoMode) SetAutoMode(0);
      if (skipMode) SetSkipMode(0);
      select->RegisterMaskColours(engine.state);
      break;
    default: break;
  }
}

// Stores the start and end points only; UpdateChoiceHover moves the pointer frame by frame while
// glideTimer runs.
void CGameMain::GlideCursorTo(int x, int y) {
  IHost* host = GetHost();
  if (!host) return;
  host->GetCursorPos(glideFromX_, glideFromY_);
  glideToX_ = x, glideToY_ = y;
  glideTimer.Start(TimeGetTime(), kGlideMs);
}

bool CGameMain::VoicePlaying() {
  if (!deps_.sound) return false;
  for (int c : kVoiceChannels)
    if (deps_.sound->Channel(c).buffer.IsSounding()) return true;
  return false;
}

// The smallest time wins, since the page is silent only once its last voice has ended: channels
// finished 300 and 80 ms ago give 80. With no finished channel it is 0.
uint32_t CGameMain::MsSinceVoiceEnded() {
  if (!deps_.sound) return 0;
  uint32_t since = 0;
  bool any = false;
  for (int c : kVoiceChannels) {
    uint32_t ms = 0;
    if (!deps_.sound->Channel(c).buffer.PlayedToEnd(&ms)) continue;
    since = any ? std::min(since, ms) : ms;
    any = true;
  }
  return since;
}

void CGameMain::StopVoices() {
  if (!deps_.sound) return;
  for (int c : kVoiceChannels) deps_.sound->Channel(c).StopNow();
}

// Input is noted in flags here and acted on by GameFrame, except that Free ends auto or skip mode
// at once.
int CGameMain::WndProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Running()) return 0;
  ScriptState& state = deps_.engine->state;
  bool key = message == WM_KEYUP || message == WM_KEYDOWN;
  // The script's lock stops keys here; clicks still get through to GameFrame, which lets them
  // reach the system buttons but not the page.
  if (key && state.lock) return 0;
  switch (message) {
    case WM_KEYUP:
      switch (static_cast<int>(wParam)) {
        case VK_CONTROL: pendingAction = 11; break;
        case VK_ESCAPE:
        case 'W':
          if (Free() && state.choiceState != 2) hideRequested = 1;
          break;
        case VK_SPACE:
        case 'A': pendingAction = 10; break;
        case VK_PRIOR:
          if (Free()) backlogRequested = 1;
          break;
        case VK_UP: choiceKey = -1; break;
        case VK_DOWN: choiceKey = 1; break;
        case VK_DELETE:
          // While the windows are hidden an advance request brings them back, so Delete works both
          // ways.
          if (!windowsHidden) pendingAction = 12;
          else if (Free()) advanceRequested = 1;
          break;
        case VK_RETURN:
          if (Free()) {
            advanceRequested = 1;
            clickX = clickY = -1;  // not a click on a button
          }
          break;
        case 'L':
          if (sceneMode == 0) pendingAction = 9;
          break;
        case 'S':
          if (sceneMode == 0) pendingAction = 8;
          break;
        default: break;
      }
      break;
    case WM_RBUTTONUP:
      if (Free() && state.choiceState != 2) hideRequested = 1;
      break;
    case WM_MOUSEWHEEL:
      // The delta is tested first, so turning the wheel down does not end auto or skip mode.
      if (GetWheelDelta(wParam) > 0 && Free()) backlogRequested = 1;
      break;
    case WM_LBUTTONDOWN: leftHeld = 1; break;
    case WM_LBUTTONUP:
      leftHeld = 0;
      if (Free()) {
        advanceRequested = 1;
        clickX = GetXParam(lParam), clickY = GetYParam(lParam);
      }
      break;
    case WM_MOUSEMOVE: {
      int hover = state.systemIcon && deps_.options->windowShown
                      ? CSystemButtons::HitTest(GetXParam(lParam), GetYParam(lParam), sceneMode)
                      : -1;
      if (hover != buttons.hovered) {
        buttons.hovered = hover;
        redraw = 1;
      }
      break;
    }
    default: break;
  }
  return 0;
}

// Fades between the composed screen and the bare scene picture. The waiter link keeps GameFrame
// and DrawScreen idle until the fade is over, so that neither interferes with it on the back
// buffer.
void CGameMain::HideWindows(bool hide) {
  CDirectDrawSurface* back = deps_.draw->BackBuffer();
  CCrossTransition& cross = deps_.transitions->ScreenCross();
  if (hide) {
    // screen_ may be out of date, so it is composed before the fade reads it.
    ComposeScreen();
    cross.Start(back, &screen_, &deps_.scene->ScenePicture(), kHideFadeMs);
  } else {
    ComposeScreen();
    cross.Start(back, &deps_.scene->ScenePicture(), &screen_, kHideFadeMs);
  }
  cross.LinkWaiter(waitLink);
  windowsHidden = hide ? 1 : 0;
  if (!hide) redraw = 1;
}

void CGameMain::CarryOutAction(int action) {
  switch (action) {
    case 10:
      SetAutoMode(deps_.options->autoMode ? 0 : 1);
      if (deps_.window) deps_.window->RebuildWindows(deps_.engine->state, deps_.engine->alreadyRead);
      redraw = 1;
      break;
    case 11:
      // Skipping can be ended at any time but not started while a choice is open.
      if (skipMode) SetSkipMode(0);
      else if (deps_.engine->state.choiceState == 0) SetSkipMode(1);
      break;
    case 12:
      if (!windowsHidden) HideWindows(true);
      break;
    case 5:
      if (deps_.backlog && !windowsHidden) deps_.backlog->OpenBacklog();
      break;
    default:
      // Other numbers belong to the screens; an unset callback or a false answer is merely logged.
      if (!deps_.openScreen || !deps_.openScreen(action))
        g_log.Printf("the screen of game action %d is not available in this version", action);
      break;
  }
}

// EndGame suspends this task and frees the scene's surfaces before the title takes over, so a
// caller must return at once without touching the scene.
void CGameMain::ReturnToTitle() {
  StopAllChannels();
  EndGame();
  if (deps_.onReturnToTitle) deps_.onReturnToTitle();
}

void CGameMain::PickTextChoice(int n) {
  ScriptEngine& engine = *deps_.engine;
  const ChoiceRecord& record = engine.state.textChoices[n];
  // The label is copied before EndChoice and GotoLabel work on the state that holds it.
  char label[sizeof record.label];
  std::snprintf(label, sizeof label, "%s", record.label);
  EndChoice();
  engine.GotoLabel(label);
}

void CGameMain::PickMaskChoice(int x, int y) {
  int n = deps_.select->HitMaskChoice(x, y);
  // A click that hits no area leaves the choice open.
  if (n < 0 || n >= ScriptState::kChoices) return;
  ScriptEngine& engine = *deps_.engine;
  char label[sizeof engine.state.pictureChoices[0].label];
  std::snprintf(label, sizeof label, "%s", engine.state.pictureChoices[n].label);
  engine.state.choiceState = 0;
  textActive = 0;
  redraw = 1;
  engine.GotoLabel(label);
}

void CGameMain::EndChoice() {
  ScriptState& state = deps_.engine->state;
  state.choiceState = 0;
  hoveredChoice = -1;
  textActive = 0;
  state.windows.parts[CMessageWindow::kChoiceBarPart].shown = 0;
  state.windows.CurrentPage().Clear();
  // The cleared page is drawn at once, so that the list is gone from the text layer before the
  // script goes on.
  deps_.window->DrawCurrentPage(state, 0);
  deps_.window->RefreshNamePlate(state);
  int w = state.windows.CurrentIndex();
  // The text layer goes back to its fixed offset in the frame: a frame at (0, 400) puts it at (46,
  // 432).
  state.windows.parts[CMessageWindow::kTextPart + w].x = state.windows.parts[CMessageWindow::kFramePart + w].x + 46;
  state.windows.parts[CMessageWindow::kTextPart + w].y = state.windows.parts[CMessageWindow::kFramePart + w].y + 32;
  redraw = 1;
}

void CGameMain::UpdateChoiceHover(uint32_t now) {
  ScriptState& state = deps_.engine->state;
  CSelect& select = *deps_.select;
  IHost* host = GetHost();
  if (glideTimer.running && host) {
    uint32_t elapsed = now - glideTimer.start;
    if (elapsed >= kGlideMs) {
      host->SetCursorPos(glideToX_, glideToY_);
      glideTimer.Stop();
    } else {
      // The way still to go shrinks with the time left: from 100 to 300 after 50 ms, left is 150
      // and x is 300 + 150 * (-200) / 200 = 150.
      int left = static_cast<int>(kGlideMs - elapsed);
      host->SetCursorPos(glideToX_ + left * (glideFromX_ - glideToX_) / static_cast<int>(kGlideMs),
                         glideToY_ + left * (glideFromY_ - glideToY_) / static_cast<int>(kGlideMs));
    }
  }
  if (state.choiceState == 1) {
    if (choiceKey != 0) {
      // The keys move the real pointer and not the hover; the hit test below then finds the
      // choice, so keys and mouse share one path.
      int n = select.StepChoice(hoveredChoice, choiceKey);
      choiceKey = 0;
      ChoiceRect r;
      if (n >= 0 && select.GetChoiceRect(n, r) == 0 && host) host->SetCursorPos(TextLayerX() + r.left + 20, TextLayerY() + r.top + 20);
    }
    int x = 0, y = 0;
    if (host) host->GetCursorPos(x, y);
    int hover = select.HitTextChoice(x - TextLayerX(), y - TextLayerY());
    if (hover != hoveredChoice) {
      hoveredChoice = hover;
      WindowPart& bar = state.windows.parts[CMessageWindow::kChoiceBarPart];
      ChoiceRect r;
      if (hover >= 0 && select.GetChoiceRect(hover, r) == 0) {
        bar.x = TextLayerX() + r.left;
        bar.y = TextLayerY() + r.top;
        bar.shown = 1;
      } else {
        bar.shown = 0;
      }
      redraw = 1;
    }
  } else if (state.choiceState == 2 && !select.Strips().empty()) {
    int x = 0, y = 0;
    if (host) host->GetCursorPos(x, y);
    int strip = select.StripAt(y);
    if (strip != lastHoverStrip_) {
      lastHoverStrip_ = strip;
      redraw = 1;
    }
  }
  choiceKey = 0;
}

// Works through the page by revealState: above 0 it is still appearing, 0 means draw it whole
// once, and -1 that it stands and waits for the reader or auto mode.
void CGameMain::StepText(uint32_t now) {
  ScriptEngine& engine = *deps_.engine;
  ScriptState& state = engine.state;
  SystemData& o = *deps_.options;
  bool choice = state.choiceState != 0;
  if (o.autoMode && revealState <= 0 && autoTimer.Expired(now)) {
    autoTimer.Stop();
    // GameFrame has already passed its check for this frame, so the page turns in the next one.
    advanceRequested = 1;
    clickX = clickY = -1;
  }
  if (skipMode) revealState = 0;
  if (revealState > 0) {
    if (deps_.window->StepReveal(state, now)) revealState = 0;
    textRedraw = 1;
  } else if (revealState == 0) {
    deps_.window->DrawCurrentPage(state, state.choiceState == 1 ? 0 : engine.alreadyRead);
    redraw = 1;
    if (skipMode) {
      advanceRequested = 1;
      clickX = clickY = -1;
    }
    // With an autoDelay of 3 the page stands for (3 + 1) * 500 = 2000 ms. While a voice sounds the
    // timer is not started; the branch below does that later.
    if (o.autoMode && !syncTimer.running && !choice && !VoicePlaying())
      autoTimer.Start(now, static_cast<uint32_t>(o.autoDelay + 1) * 500u);
    if (speakerPause) {
      speakerPause = 0;
      // A 1 ms wait ends the speaker line by itself, so that the script goes on to the text
      // without a click.
      syncTimer.Start(now, 1);
      inSpeakerPause_ = 1;
      timedTextWait_ = 0;
    }
    revealState = -1;
  } else if (o.autoMode && !autoTimer.running && !syncTimer.running && !choice && !VoicePlaying()) {
    // The delay after a voice counts from its last sample, played somewhere in the last frame.
    uint32_t since = voiceWasSounding_ ? std::min<uint32_t>(MsSinceVoiceEnded(), 100) : 0;
    // A voice that ended 20 ms ago backdates the start by 20, so an autoDelayVoice of 1 turns the
    // page 980 ms from now. Auto mode switched on over a waiting page also gets here.
    autoTimer.Start(now - since, static_cast<uint32_t>(o.autoDelayVoice + 1) * 500u);
  }
  voiceWasSounding_ = VoicePlaying();
}

// Starts the wait that fits the stop. A code that sets up none leaves GameFrame free to run the
// script again in the next frame.
void CGameMain::ReactToStop(int code) {
  ScriptEngine& engine = *deps_.engine;
  ScriptState& state = engine.state;
  SystemData& o = *deps_.options;
  uint32_t now = TimeGetTime();
  if (code == kStopKW || code == kStopTW || code == kStopChoice) {
    if (!engine.alreadyRead && !o.skipUnread && skipMode) {
      // Unread text ends skipping; the page's voices are heard after all.
      if (deps_.sound) {
        const MessagePage& page = state.windows.CurrentPage();
        for (int i = 0; i < 3; ++i)
          if (page.voices[i][0]) deps_.sound->Channel(kVoiceChannels[i]).LoadPlay(2, page.voices[i], 0);
      }
      if (!o.autoMode) SetSkipMode(0);
    }
  }
  switch (code) {
    case kStopKW:
    case kStopTW:
    case kStopSpeaker: {
      textActive = 1;
      // After a speaker line the text that follows decides the read colour.
      if (code == kStopSpeaker) engine.alreadyRead = engine.IsNextPageRead();
      deps_.window->StartReveal(state, now, engine.alreadyRead);
      revealState = o.textSpeed == 0 ? 0 : 1;
      if (code == kStopSpeaker) {
        revealState = 0;
        speakerPause = 1;
      }
      // A negative textWaitMs gives the page no time of its own, and it waits for a click like
      // other text.
      if (code == kStopTW && deps_.window->textWaitMs >= 0 && !skipMode) {
        syncTimer.Start(now, static_cast<uint32_t>(deps_.window->textWaitMs));
        timedTextWait_ = 1;
      }
      break;
    }
    case kStopWinImage:
    case kStopWindow: redraw = 1; break;
    case kStopLayer: deps_.scene->RefreshPreview(); break;
    case kStopChoice:
      // With nothing to choose, choiceState stays 0 and the script runs on instead of waiting for
      // a pick that cannot come.
      if (deps_.select && deps_.select->count > 0) {
        // The list is shown in the current window's text layer, which may not have shown text
        // yet (windows 1 and 2 start hidden).
        WindowPart& layer = state.windows.parts[CMessageWindow::kTextPart + state.windows.CurrentIndex()];
        layer.shown = layer.enabled = 1;
        state.choiceState = 1;
        textActive = 1;
        revealState = 0;
      }
      break;
    case kStopMaskChoice:
      if (deps_.select && deps_.select->colourCount > 0) state.choiceState = 2;
      break;
    case kStopEnd: storyEnded = 1; break;
    default: break;
  }
  // The speaker stop is not listed because its revealState of 0 makes StepText ask for the redraw.
  if (code == kStopKW || code == kStopTW || code == kStopChoice) redraw = 1;
}

// One pass per frame, and the order decides who wins: a wait on another task, then leaving the
// game, actions, the backlog, hidden windows, the reader's advance, hiding, choices and timers,
// and last the script. A step that returns leaves later requests standing for the next frame.
int CGameMain::GameFrame() {
  if (waitLink.Poll()) return 0;
  ScriptEngine& engine = *deps_.engine;
  ScriptState& state = engine.state;
  SystemData& o = *deps_.options;
  uint32_t now = TimeGetTime();
  ++frameCounter_;
  if (deps_.scene->redrawRequested) {
    deps_.scene->redrawRequested = 0;
    redraw = 1;
  }

  if (storyEnded || engine.storyEnded) {
    ReturnToTitle();
    return 0;
  }
  if (titleReturnForced || titleReturnRequested || engine.titleReturnRequested) {
    ReturnToTitle();
    return 0;
  }
  if (pendingAction) {
    int action = pendingAction;
    pendingAction = 0;
    CarryOutAction(action);
    return 0;
  }
  if (backlogRequested) {
    // Cleared even when the backlog cannot open, so that an old request does not open it later.
    backlogRequested = 0;
    if (!windowsHidden && deps_.backlog && deps_.backlog->Count() > 0) {
      deps_.backlog->OpenBacklog();
      return 0;
    }
  }
  if (o.lowerMusicDuringVoice && deps_.sound) {
    bool bgm = false;
    for (int c : kBgmChannels) bgm = bgm || deps_.sound->Channel(c).IsPlaying();
    if (bgm) deps_.sound->LowerMusicDuringVoice();
  }
  if (voiceReplay && !VoicePlaying()) {
    voiceReplay = 0;
    redraw = 1;
  }
  // With the windows hidden the story stands still. The input that brings them back is used up and
  // does not also turn the page.
  if (windowsHidden) {
    choiceKey = 0;  // the hidden choices do not move
    if (advanceRequested || hideRequested) {
      advanceRequested = hideRequested = 0;
      HideWindows(false);
    }
    return 0;
  }
  if (advanceRequested) {
    advanceRequested = 0;
    int button = -1;
    // Buttons take real clicks only: clickX is -1 for Enter, auto mode and skipping.
    if (!skipMode && !o.autoMode && state.systemIcon && o.windowShown && clickX >= 0)
      button = CSystemButtons::HitTest(clickX, clickY, sceneMode);
    if (button >= 0) {
      CarryOutAction(CSystemButtons::Button(button).action);
      return 0;
    }
    if (!state.lock) {
      // The first advance completes a page still appearing; the next one, with revealState at -1,
      // ends the wait and cuts the voices.
      if (textActive && revealState > 0) {
        deps_.window->FinishReveal(state);
        revealState = 0;
      } else if (textActive && revealState < 0 && state.choiceState == 0) {
        textActive = 0;
        StopVoices();
      }
      if (state.choiceState == 1) {
        // A click picks the choice under the point where the button was released: the cursor
        // glide may have moved the pointer since, and the hover with it. Enter picks the hover.
        int n = hoveredChoice;
        if (clickX >= 0) n = deps_.select->HitTextChoice(clickX - TextLayerX(), clickY - TextLayerY());
        if (n >= 0) {
          PickTextChoice(n);
          return 0;
        }
      }
      if (state.choiceState == 2) {
        int x = clickX, y = clickY;
        // Enter gives no position, so the pointer's is used.
        if (x < 0 && GetHost()) GetHost()->GetCursorPos(x, y);
        PickMaskChoice(x, y);
        return 0;
      }
    }
  }
  if (hideRequested) {
    hideRequested = 0;
    if (!skipMode) {
      CarryOutAction(12);
      return 0;
    }
  }
  if (state.choiceState != 0) UpdateChoiceHover(now);
  else choiceKey = 0;  // Up and Down move in a running choice only; none is kept for the next
  // The timed wait ends here, and with textActive cleared the script can run on in this same pass.
  if (syncTimer.Expired(now)) {
    syncTimer.Stop();
    inSpeakerPause_ = 0;
    timedTextWait_ = 0;
    textActive = 0;
  }
  // A running syncTimer holds the script even after a click has cleared textActive, so outside
  // skip mode a timed page keeps its full time.
  if (textActive || syncTimer.running || state.choiceState != 0) {
    StepText(now);
    return 0;
  }
  int code = engine.RunScript();
  ReactToStop(code);
  deps_.window->RefreshNamePlate(state);
  // The new stop gets a fresh delay, which StepText starts.
  autoTimer.Stop();
  return 0;
}

void CGameMain::ComposeScreen() {
  screen_.Blt(0, 0, 800, 600, &deps_.scene->ScenePicture(), 0, 0, 0);
  ComposeParts();
}

// Draws over what is already in screen_, so the caller must first put the scene picture back under
// the parts.
void CGameMain::ComposeParts() {
  ScriptState& state = deps_.engine->state;
  if (deps_.options->windowShown) deps_.window->ComposeWindowParts(&screen_, state);
  if (state.systemIcon && deps_.options->windowShown)
    CSystemButtons::Draw(&screen_, deps_.window->Deps().winParts, buttons.hovered, deps_.options->autoMode != 0,
                         sceneMode);
}

bool CGameMain::PartsBounds(int& left, int& top, int& right, int& bottom) {
  const ScriptState& state = deps_.engine->state;
  // Starts as an inverted, empty box; with nothing to add it stays empty, false is returned and
  // DrawScreen composes the whole screen instead. Parts of 800 x 200 at (0, 400) and 200 x 40 at
  // (50, 380) give (0, 380) to (800, 600).
  left = top = 1 << 30;
  right = bottom = -(1 << 30);
  auto add = [&](int x, int y, int w, int h) {
    left = std::min(left, x), top = std::min(top, y);
    right = std::max(right, x + w), bottom = std::max(bottom, y + h);
  };
  for (const WindowPart& p : state.windows.parts) {
    if (!p.shown || !p.enabled) continue;
    const CDirectDrawSurface* s = deps_.scene->Slots().Surface(p.slot);
    if (s && s->HasPixels()) add(p.x, p.y, s->Width(), s->Height());
  }
  if (state.systemIcon)
    add(0, CSystemButtons::kScreenY, 800, CSystemButtons::kHeight);
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, screen_.Width()), bottom = std::min(bottom, screen_.Height());
  return left < right && top < bottom;
}

int CGameMain::DrawScreen() {
  // A fade started by HideWindows has the back buffer until it ends.
  if (waitLink.waiting) return 0;
  CDirectDrawSurface* back = deps_.draw ? deps_.draw->BackBuffer() : nullptr;
  if (!back || !back->HasPixels()) return 0;
  ScriptState& state = deps_.engine->state;
  int left = 0, top = 0, right = 0, bottom = 0;
  if (textRedraw && !redraw && !windowsHidden && PartsBounds(left, top, right, bottom)) {
    // Only the text changed: the area under the parts is rebuilt from the scene picture.
    screen_.Blt(left, top, right - left, bottom - top, &deps_.scene->ScenePicture(), left, top, 0);
    ComposeParts();
    back->Blt(left, top, right - left, bottom - top, &screen_, left, top, 0);
    back->AddDirty(left, top, right, bottom);
    textRedraw = 0;
  } else if ((redraw || textRedraw) && !windowsHidden) {
    ComposeScreen();
    back->Blt(0, 0, 800, 600, &screen_, 0, 0, 0);
    back->AddDirty(0, 0, 800, 600);
    // A full redraw also covers the changed text, so both flags are cleared.
    redraw = textRedraw = 0;
  } else if (windowsHidden && redraw) {
    back->Blt(0, 0, 800, 600, &deps_.scene->ScenePicture(), 0, 0, 0);
    back->AddDirty(0, 0, 800, 600);
    redraw = 0;
  } else if (state.weather.rainOn || state.weather.snowOn || state.weather.leafOn) {
    back->Blt(0, 0, 800, 600, &screen_, 0, 0, 0);
    back->AddDirty(0, 0, 800, 600);
  }
  // The hover strip of a picture choice over the screen.
  if (state.choiceState == 2 && deps_.select && !deps_.select->Strips().empty()) {
    for (const HoverStrip& s : deps_.select->Strips()) {
      // Restoring every strip from screen_ wipes the highlight of the last frame. Strip bottoms
      // are inclusive: 100 to 139 is 139 - 100 + 1 = 40 rows, while AddDirty takes the exclusive
      // edge 140.
      back->Blt(0, s.top, 800, s.bottom - s.top + 1, &screen_, 0, s.top, 0);
      back->AddDirty(0, s.top, 800, s.bottom + 1);
    }
    int x = 0, y = 0;
    if (IHost* host = GetHost()) host->GetCursorPos(x, y);
    int strip = deps_.select->StripAt(y);
    if (strip >= 0 && deps_.select->HitPicture().HasPixels())
      back->InnerAlphaBlt(0, deps_.select->Strips()[strip].top, 800, 40, &deps_.select->HitPicture(), 0, 0);
  }
  // The wait mark while the reader is awaited.
  if (state.waitIcon && textActive && revealState < 0 && state.choiceState == 0 && !windowsHidden &&
      !inSpeakerPause_) {
    const int x = CMessageWindow::kWaitMarkX, y = CMessageWindow::kWaitMarkY, s = CMessageWindow::kWaitMarkSize;
    // The mark is drawn anew in each frame from frameCounter_, so its square is restored first;
    // otherwise the drawings would pile up.
    back->Blt(x, y, s, s, &screen_, x, y, 0);
    deps_.window->DrawWaitMark(back, frameCounter_);
    back->AddDirty(x, y, x + s, y + s);
  }
  return 0;
}
