/*
 * Shows the schedule either to pick a command (PlayStart) or to show how the values changed
 * (PlayEnd). Frame steps through state_: 1 fades in, 2 chooses the branch, 3 blinks the changes, 4
 * waits for a pick, 5 draws it, 6 stores the results and fades out, 7 ends. WndProc only records
 * hover, click and choice; drawing and variable writes happen in Frame. background_ keeps the
 * screen behind unchanged, and previous_ outlives a showing so that the next one can compare with
 * it.
 */
#include "screens/schedule_screen.h"

#include <algorithm>
#include <cstdio>

#include "persist/system_data.h"
#include "platform/clock.h"
#include "screens/screen_drawing.h"
#include "screens/story_date.h"
#include "state/script_variables.h"

namespace {

// Hit bands of the command buttons (exclusive bounds) and of the end button.
constexpr int kCommandLeft = 475, kCommandRight = 563;
// With both bounds excluded the first band takes y from 162 to 174, and 175 and 176 hit nothing.
// DrawButtons takes its places and heights from the same numbers, so a change here moves picture
// and hit area together.
constexpr int kCommandBands[CScheduleScreen::kCommands][2] = {
    {161, 175}, {176, 192}, {210, 224}, {224, 240}, {240, 256},
    {258, 272}, {272, 288}, {288, 304}, {306, 320}, {320, 336}};
constexpr int kCommandTop = 161;  // the command pictures are drawn from here
constexpr int kEndLeft = 438, kEndTop = 372, kEndRight = 568, kEndBottom = 408;
// Indexed by the button's place from the top. There is no 2, so the third button (index 2) has
// number 3, both in its variable's name and in SEL_PID.
constexpr int kCommandNumbers[CScheduleScreen::kCommands] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int kEndPid = 11;

// The order counts: the last value is drawn in a panel of its own, the others in one column.
const char* const kValueNames[CScheduleScreen::kValues] = {"体力", "精神", "愛情", "肉欲", "忠誠", "技術", "FM_体力"};

// Panels in the window colour, the text places and the pictures' places.
struct Rect {
  int x, y, w, h;
};
constexpr Rect kPanels[] = {{70, 84, 120, 48}, {138, 152, 56, 198}, {506, 114, 56, 29}};
constexpr int kDateX = 80, kDateY = 84, kWeekdayX = 94, kWeekdayY = 108;
constexpr int kValueX = 150, kValueY = 154, kValueRowStep = 32;
constexpr int kExtraX = 518, kExtraY = 116;
constexpr int kColumn = 13;
constexpr int kDateFrameX = 60, kDateFrameY = 74;
constexpr int kExtraLabelX = 370, kExtraLabelY = 110;

TextLook ScreenLook() {
  TextLook look;
  look.size = 24;
  look.style = 2;
  look.wideAdvance = 26;
  look.narrowAdvance = kColumn;
  return look;
}

void Load(CDirectDrawSurface& into, const char* name, CArchive* archive) {
  into.Release();
  into.Load(name, archive);
}

}  // namespace

CScheduleScreen::CScheduleScreen() : COverlayScreen("CScheduleScreen") { SetProc<&CScheduleScreen::Frame>(0); }

int CScheduleScreen::HitTest(int x, int y) {
  if (x > kCommandLeft && x < kCommandRight)
    for (int i = 0; i < kCommands; ++i)
      if (y > kCommandBands[i][0] && y < kCommandBands[i][1]) return i;
  if (x > kEndLeft && x < kEndRight && y > kEndTop && y < kEndBottom) return kEndButton;
  return kNone;
}

int CScheduleScreen::PidOf(int button) {
  if (button >= 0 && button < kCommands) return kCommandNumbers[button];
  return button == kEndButton ? kEndPid : -1;
}

// Every other id, including the 0 read when there are no variables, uses the first set.
const char* CScheduleScreen::PrefixOf(int setId) {
  switch (setId) {
    case 1: return "B_";
    case 2: return "C_";
    default: return "A_";
  }
}

// Prefix "B_" and button 9 give "B_10_CMD"; a button out of range falls back to number 0.
std::string CScheduleScreen::CommandVariable(const char* prefix, int button) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d_CMD", prefix, button >= 0 && button < kCommands ? kCommandNumbers[button] : 0);
  return name;
}

std::string CScheduleScreen::ValueVariable(const char* prefix, int index) {
  if (index < 0 || index >= kValues) return {};
  return std::string(prefix) + kValueNames[index];
}

// The end button needs no variable. The range is checked before the array is read, so a hit on
// nothing can be passed in.
bool CScheduleScreen::Offered(int button) const {
  if (button == kEndButton) return true;
  return button >= 0 && button < kCommands && offered_[button] != 0;
}

bool CScheduleScreen::Skipping() const { return deps_.skipping && deps_.skipping(); }

void CScheduleScreen::PlayStart(CWaitLink& waiter) { Begin(kPick, waiter); }

void CScheduleScreen::PlayEnd(CWaitLink& waiter) { Begin(kResult, waiter); }

void CScheduleScreen::ReadState() {
  IScriptVariables* v = deps_.variables;
  auto value = [v](const std::string& name) { return v ? v->Evaluate(name.c_str()) : 0; };
  // Read first, because the names of the values and commands below start with this prefix.
  prefix_ = PrefixOf(value("SEL_CID"));
  date_ = value("日付");
  for (int i = 0; i < kValues; ++i) values_[i] = value(ValueVariable(prefix_.c_str(), i));
  // Only exactly 1 offers a command; other values leave it switched off.
  for (int i = 0; i < kCommands; ++i) offered_[i] = value(CommandVariable(prefix_.c_str(), i)) == 1 ? 1 : 0;
  // Nothing counts as changed while picking, or before a first showing has filled previous_.
  for (int i = 0; i < kValues; ++i) changed_[i] = mode_ == kResult && havePrevious_ && values_[i] != previous_[i];
}

void CScheduleScreen::LoadPictures() {
  CArchive* a = deps_.pictures;
  Load(parameters_, "パラメータ.BMP", a);
  Load(dateFrame_, "日付.BMP", a);
  Load(extraLabel_, "凛馬体力.BMP", a);
  Load(commandsNormal_, "コマンドA.BMP", a);
  Load(commandsLit_, "コマンドB.BMP", a);
  Load(commandsOff_, "コマンドC.BMP", a);
  Load(endNormal_, "調教終了A.BMP", a);
  Load(endLit_, "調教終了B.BMP", a);
}

void CScheduleScreen::Begin(Mode mode, CWaitLink& waiter) {
  // Set before ReadState, which needs the mode to decide what has changed.
  mode_ = mode;
  hovered_ = chosen_ = kNone;
  clicked_ = 0;
  redraw_ = 0;
  showDifferences_ = 0;
  toggles_ = 0;
  // A wait left from an earlier showing would hold Frame back.
  fadeWait_.Reset();
  ReadState();
  LoadPictures();
  // The screen behind is only copied and cross-faded from; the work picture is drawn onto.
  CopyScreenPixels(background_, deps_.backBuffer);
  CopyScreen(work_, deps_.backBuffer);
  state_ = 1;
  TakeOver(waiter);
}

void CScheduleScreen::DrawValue(int index, int x, int y) {
  char text[16];
  // A value that went from 40 to 45 shows as +5 while the differences are on; unchanged values
  // keep their plain number.
  if (showDifferences_ && changed_[index]) std::snprintf(text, sizeof text, "%+3d", values_[index] - previous_[index]);
  else std::snprintf(text, sizeof text, "%3d", values_[index]);
  DrawTextCharacters(*deps_.font, &work_, text, x, y, ScreenLook());
}

void CScheduleScreen::DrawButtons() {
  for (int i = 0; i < kCommands; ++i) {
    const int top = kCommandBands[i][0], height = kCommandBands[i][1] - top;
    // The switched-off picture wins over hover and choice.
    CDirectDrawSurface* picture = !offered_[i] ? &commandsOff_
                                  : (i == hovered_ || i == chosen_) ? &commandsLit_
                                                                     : &commandsNormal_;
    // Each picture holds the whole column of buttons, so the source row is the distance from its
    // top: the button at 210 is copied from row 49.
    DrawPictureRect(&work_, kCommandLeft, top, kCommandRight - kCommandLeft, height, picture, 0, top - kCommandTop);
  }
  const bool endLit = hovered_ == kEndButton || chosen_ == kEndButton;
  DrawPictureRect(&work_, kEndLeft, kEndTop, kEndRight - kEndLeft, kEndBottom - kEndTop, endLit ? &endLit_ : &endNormal_,
                  0, 0);
}

void CScheduleScreen::Compose() {
  if (!work_.HasPixels() || !background_.HasPixels()) return;
  // Starting from the clean background each time keeps tints and text from piling up over repeated
  // drawing.
  work_.Blt(0, 0, work_.Width(), work_.Height(), &background_, 0, 0, 0);
  if (const SystemData* o = deps_.options) {
    // Stored settings may lie outside the byte range, so opacity and colours are limited to 0 to
    // 255.
    const int opacity = std::clamp(o->windowOpacity, 0, 255);
    for (const Rect& r : kPanels)
      work_.TintRect(r.x, r.y, r.w, r.h, opacity, std::clamp(o->windowColour[0], 0, 255),
                     std::clamp(o->windowColour[1], 0, 255), std::clamp(o->windowColour[2], 0, 255));
  }
  DrawPictureRect(&work_, 0, 0, parameters_.Width(), parameters_.Height(), &parameters_, 0, 0);
  DrawPictureRect(&work_, kDateFrameX, kDateFrameY, dateFrame_.Width(), dateFrame_.Height(), &dateFrame_, 0, 0);
  DrawPictureRect(&work_, kExtraLabelX, kExtraLabelY, extraLabel_.Width(), extraLabel_.Height(), &extraLabel_, 0, 0);
  DrawButtons();
  // Without a font the panels and buttons are still drawn, only the text is left out.
  if (!deps_.font) return;
  const StoryDate date = StoryDate::FromValue(date_);
  DrawTextCharacters(*deps_.font, &work_, date.Text().c_str(), kDateX, kDateY, ScreenLook());
  DrawTextCharacters(*deps_.font, &work_, date.WeekdayName(), kWeekdayX, kWeekdayY, ScreenLook());
  // The rows are 32 pixels apart: index 0 stands at y 154, index 1 at 186.
  for (int i = 0; i < kValues - 1; ++i) DrawValue(i, kValueX, kValueY + i * kValueRowStep);
  DrawValue(kValues - 1, kExtraX, kExtraY);
}

void CScheduleScreen::Show() {
  Compose();
  if (CDirectDrawSurface* back = deps_.backBuffer) {
    back->Blt(0, 0, work_.Width(), work_.Height(), &work_, 0, 0, 0);
    back->AddDirty(0, 0, back->Width(), back->Height());
  }
}

int CScheduleScreen::Frame() {
  // No state advances until the fade has finished, so each step after a fade starts with its
  // picture complete.
  if (!running_ || fadeWait_.Poll()) return 0;
  const uint32_t now = TimeGetTime();
  switch (state_) {
    case 1:
      Compose();
      // While skipping, the fade gets a time of 0.
      CrossFadeScreen(deps_.cross, deps_.backBuffer, &background_, &work_, Skipping() ? 0 : kFadeMs, fadeWait_);
      state_ = 2;
      break;
    case 2:
      clicked_ = 0;
      if (mode_ == kResult) {
        // The changed values blink; with nothing changed the values are shown as long.
        blinkStart_ = now;
        toggles_ = 0;
        state_ = 3;
      } else {
        state_ = 4;
      }
      break;
    case 3:
      if (clicked_ || Skipping()) {
        // The plain values are put back first, so the fade out does not start from the
        // differences.
        if (showDifferences_) {
          showDifferences_ = 0;
          Show();
        }
        state_ = 6;
      } else if (now - blinkStart_ >= kBlinkMs * static_cast<uint32_t>(toggles_ + 1)) {
        // Odd toggles show the differences, even ones the values. Toggle n is due n times kBlinkMs
        // after blinkStart_, so a late frame does not delay the ones after it.
        ++toggles_;
        showDifferences_ = toggles_ % 2;
        Show();
        if (toggles_ >= kBlinkToggles) state_ = 6;
      }
      break;
    case 4:
      // Several mouse moves between two frames cost a single redraw.
      if (redraw_) {
        redraw_ = 0;
        Show();
      }
      break;
    case 5:
      // The chosen button is drawn lit before the fade out, which starts from work_.
      Show();
      state_ = 6;
      break;
    case 6:
      // A result showing has no choice and leaves SEL_PID as it was.
      if (chosen_ != kNone && deps_.variables) deps_.variables->SetValue("SEL_PID", PidOf(chosen_));
      // Stored in both modes, so a result is compared with the showing before it, whichever kind
      // that was.
      for (int i = 0; i < kValues; ++i) previous_[i] = values_[i];
      havePrevious_ = 1;
      CrossFadeScreen(deps_.cross, deps_.backBuffer, &work_, &background_, Skipping() ? 0 : kFadeMs, fadeWait_);
      state_ = 7;
      break;
    default: End(); break;
  }
  return 0;
}

int CScheduleScreen::WndProc(HWND, UINT message, WPARAM, LPARAM lParam) {
  // Input during a fade is ignored, so a click cannot act on a screen that is still appearing or
  // already leaving.
  if (!running_ || fadeWait_.waiting) return 0;
  switch (message) {
    case WM_MOUSEMOVE: {
      if (state_ != 4 || chosen_ != kNone) return 0;
      int hit = HitTest(GetXParam(lParam), GetYParam(lParam));
      // A command that is not offered does not count as hovered.
      if (!Offered(hit)) hit = kNone;
      if (hit != hovered_) {
        hovered_ = hit;
        redraw_ = 1;
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (state_ == 3) {
        clicked_ = 1;
      } else if (state_ == 4 && chosen_ == kNone) {
        const int hit = HitTest(GetXParam(lParam), GetYParam(lParam));
        if (Offered(hit)) {
          // The first choice stands: later moves and clicks are ignored once chosen_ is set.
          chosen_ = hit;
          state_ = 5;
        }
      }
      return 1;
    }
    default: return 0;
  }
}

void CScheduleScreen::End() {
  state_ = 0;
  GiveBack();
  // Begin copies and loads all of these again, so nothing is held between showings.
  for (CDirectDrawSurface* s : {&background_, &work_, &parameters_, &dateFrame_, &extraLabel_, &commandsNormal_,
                                &commandsLit_, &commandsOff_, &endNormal_, &endLit_})
    s->Release();
}
