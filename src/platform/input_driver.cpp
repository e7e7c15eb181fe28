/*
 * Plays a list of input commands into a host and answers the questions the game asks on the way.
 * OnFrame is the clock: it may end the run, else RunScript goes on until a command needs a frame
 * to pass, and then the gamepad moves the pointer. A modal dialog's loop calls StepDialog instead,
 * on the same list and position, so each takes over where the other stopped. A command that fails
 * sets failed_ and the script goes on.
 */
#include "platform/input_driver.h"

#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/headless/png_writer.h"
#include "platform/host.h"
#include "platform/paths.h"

namespace {
// After the implicit quit at the end of the input, a run that is still going (the question was
// answered Cancel) is ended after this many frames.
constexpr long kImplicitQuitGraceFrames = 300;
// A dlg- command waits this many frames for its dialog.
constexpr long kDialogWaitFrames = 300;
}  // namespace

InputScriptDriver::InputScriptDriver(std::vector<InputCommand> script, std::string dumpDir, long frameLimit,
                                     bool quitAtEnd, FILE* out)
    : script_(std::move(script)), dumpDir_(std::move(dumpDir)), frameLimit_(frameLimit), out_(out),
      quitAtEnd_(quitAtEnd) {}

void InputScriptDriver::OnFrame(IHost& host) {
  ++frames_;
  // A limit of 0 or 1 ends the run on the first call. limitReached_ keeps later frames from
  // posting WM_QUIT for it again.
  if (frameLimit_ >= 0 && frames_ >= frameLimit_ && !limitReached_) {
    limitReached_ = true;
    host.PostMessage(Message{WM_QUIT, 0, 0});
    return;
  }
  if (implicitQuitPosted_ && ++framesSinceImplicitQuit_ > kImplicitQuitGraceFrames) {
    host.PostMessage(Message{WM_QUIT, 0, 0});
    implicitQuitPosted_ = false;
    return;
  }
  RunScript(host);
  // After the script's step, so that the pointer's movement never holds up the next command.
  const uint32_t now = TimeGetTime();
  // The first frame has no earlier time to measure from; the stick would move for the whole clock
  // value.
  if (frames_ > 1) {
    pad_.Update(host, now - lastFrameTime_);
    host.GetCursorPos(cursorX_, cursorY_);
  }
  lastFrameTime_ = now;
}

// Sets the pointer before queuing, so that code polling the cursor agrees with the messages. The
// release carries no button flag, as the button is up by then.
void InputScriptDriver::QueueMouse(IHost& host, unsigned down, unsigned up, int x, int y) {
  cursorX_ = x;
  cursorY_ = y;
  host.SetCursorPos(x, y);
  LPARAM pos = MakeLParam(x, y);
  host.PostMessage(Message{WM_MOUSEMOVE, 0, pos});
  WPARAM held = down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON;
  host.PostMessage(Message{down, held, pos});
  host.PostMessage(Message{up, 0, pos});
}

// Runs script commands until one needs frames to pass. Input waits until the messages queued
// before it have been taken, so that a wait counts from the moment the input arrived.
void InputScriptDriver::RunScript(IHost& host) {
  Message pending;
  // Only looks, leaving the message to the frame loop. Such frames do not count towards a wait.
  if (host.PeekMessage(pending, false)) return;
  if (waitFrames_ > 0) {
    --waitFrames_;
    return;
  }
  if (waitingMs_) {
    // The signed difference stays right when the 32-bit clock wraps: with waitUntil_ at 0x10 and
    // the time at 0xFFFFFFF0 it is -32, so the wait goes on.
    if (static_cast<int32_t>(TimeGetTime() - waitUntil_) < 0) return;
    waitingMs_ = false;
  }
  while (next_ < script_.size()) {
    const InputCommand& c = script_[next_++];
    if (c.ActsOnDialog()) {
      // A dialog open beside the game takes them one a frame, as the player would act on it.
      if (IDialogInput* beside = host.ModelessInput(); beside && !beside->Ended()) {
        dialogWaitFrames_ = 0;
        ActOnDialog(*beside, c);
        return;
      }
      // Waits for the dialog that the input before it opens; one that never opens fails the run
      // instead of holding it for ever.
      if (++dialogWaitFrames_ <= kDialogWaitFrames) {
        // Puts the command back for the next frame; the 301st try gives up.
        --next_;
        return;
      }
      std::fprintf(stderr, "mirasol: input line %d: no dialog opened\n", c.line);
      failed_ = true;
      dialogWaitFrames_ = 0;
      continue;
    }
    dialogWaitFrames_ = 0;
    switch (c.kind) {
      case InputCommand::kWait:
        // This frame counts: wait 3 stores 2, two frames count that down, and the next command
        // runs three frames after this one.
        if (c.a > 0) {
          waitFrames_ = c.a - 1;
          return;
        }
        break;
      case InputCommand::kWaitMs:
        waitingMs_ = true;
        waitUntil_ = TimeGetTime() + static_cast<uint32_t>(c.a);
        return;
      case InputCommand::kMove:
        cursorX_ = static_cast<int>(c.a);
        cursorY_ = static_cast<int>(c.b);
        host.SetCursorPos(cursorX_, cursorY_);
        host.PostMessage(Message{WM_MOUSEMOVE, 0, MakeLParam(cursorX_, cursorY_)});
        return;
      case InputCommand::kClick:
        QueueMouse(host, WM_LBUTTONDOWN, WM_LBUTTONUP, static_cast<int>(c.a), static_cast<int>(c.b));
        return;
      case InputCommand::kRightClick:
        QueueMouse(host, WM_RBUTTONDOWN, WM_RBUTTONUP, static_cast<int>(c.a), static_cast<int>(c.b));
        return;
      case InputCommand::kWheel:
        // The turn goes into the high word as 16 bits: -120 becomes 0xFF88, so wParam is
        // 0xFF880000 and GetWheelDelta reads -120 back.
        host.PostMessage(Message{WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint32_t>(c.a & 0xFFFF) << 16),
                                 MakeLParam(cursorX_, cursorY_)});
        return;
      case InputCommand::kKey:
        host.PostMessage(Message{WM_KEYDOWN, static_cast<WPARAM>(c.a), 1});
        host.PostMessage(Message{WM_KEYUP, static_cast<WPARAM>(c.a), static_cast<LPARAM>(0xC0000001u)});
        return;
      case InputCommand::kPad:
        pad_.Button(host, static_cast<int>(c.a), true);
        pad_.Button(host, static_cast<int>(c.a), false);
        return;
      case InputCommand::kPadHold:
      case InputCommand::kPadRelease:
        pad_.Button(host, static_cast<int>(c.a), c.kind == InputCommand::kPadHold);
        return;
      // Percent becomes a fraction: 50 gives 0.5. The script goes on at once, as the stick acts
      // only when OnFrame calls Update.
      case InputCommand::kPadStick: pad_.SetStick(c.a / 100.0f, c.b / 100.0f); break;
      case InputCommand::kMenu:
        host.PostMessage(Message{WM_COMMAND, static_cast<WPARAM>(c.a & 0xFFFF), 0});
        return;
      case InputCommand::kAnswer: pendingAnswer_ = static_cast<int>(c.a); break;
      case InputCommand::kShot: WriteShot(host, c.name); break;
      case InputCommand::kVars: WriteVars(c.name); break;
      case InputCommand::kQuit:
        host.PostMessage(Message{WM_SYSCOMMAND, SC_CLOSE, 0});
        return;
      case InputCommand::kDlgColour: pendingColour_ = c.a; break;
      default: break;
    }
  }
  // Reached when the script has run out with no wait left. It asks to close instead of posting
  // WM_QUIT, so that the game's own question can still come up.
  if (quitAtEnd_ && !implicitQuitPosted_) {
    implicitQuitPosted_ = true;
    host.PostMessage(Message{WM_SYSCOMMAND, SC_CLOSE, 0});
  }
}

bool InputScriptDriver::StepDialog(IHost& host, IDialogInput& dialog) {
  dialogWaitFrames_ = 0;
  while (next_ < script_.size() && !dialog.Ended()) {
    const InputCommand& c = script_[next_];
    switch (c.kind) {
      case InputCommand::kWait:
      case InputCommand::kWaitMs: break;
      case InputCommand::kAnswer: pendingAnswer_ = static_cast<int>(c.a); break;
      case InputCommand::kShot: WriteShot(host, c.name); break;
      case InputCommand::kVars: WriteVars(c.name); break;
      case InputCommand::kDlgColour: pendingColour_ = c.a; break;
      default:
        // Game input stays at next_, for RunScript to run once the dialog has closed.
        if (!c.ActsOnDialog()) return false;
        // Moved on before the action, since a click may raise a message box and AnswerMessageBox
        // looks for its answer at next_.
        ++next_;
        ActOnDialog(dialog, c);
        return true;
    }
    ++next_;
  }
  return !dialog.Ended() && next_ < script_.size();
}

void InputScriptDriver::ActOnDialog(IDialogInput& dialog, const InputCommand& c) {
  if (RunDialogCommand(dialog, c)) return;
  std::fprintf(stderr, "mirasol: input line %d: the dialog cannot do this now\n", c.line);
  failed_ = true;
}

// A dump counts as done even if its file cannot be written, since WriteDialogDump records that
// failure itself.
bool InputScriptDriver::RunDialogCommand(IDialogInput& dialog, const InputCommand& c) {
  int id = static_cast<int>(c.a);
  switch (c.kind) {
    case InputCommand::kDlgClick: return dialog.Click(id);
    case InputCommand::kDlgRows: return dialog.SelectRows(id, c.rows);
    // at(0) throws if the command carries no row.
    case InputCommand::kDlgTick: return dialog.TickRow(id, c.rows.at(0), c.b != 0);
    case InputCommand::kDlgText: return dialog.TypeText(id, c.name);
    case InputCommand::kDlgSlider: return dialog.MoveSlider(id, static_cast<int>(c.b));
    case InputCommand::kDlgTab: return dialog.ShowTabPage(id);
    case InputCommand::kDlgKey: return dialog.ReleaseKey(id);
    case InputCommand::kDlgActivate: return dialog.ActivateRow(id, c.rows.at(0));
    case InputCommand::kDlgDump: WriteDialogDump(dialog, c.name); return true;
    default: return false;
  }
}

// Uses up the stored colour, so one dlg-colour serves one chooser. On cancel, chosen is left as it
// was.
bool InputScriptDriver::AnswerColour(COLORREF initial, COLORREF& chosen) {
  long answer = pendingColour_;
  pendingColour_ = -2;
  if (answer == -1) {
    std::fprintf(out_, "COLOUR cancel\n");
    std::fflush(out_);
    return false;
  }
  chosen = answer >= 0 ? static_cast<COLORREF>(answer) : initial;
  // COLORREF holds red in the low byte: 0x00804020 prints 32 64 128.
  std::fprintf(out_, "COLOUR %u %u %u\n", chosen & 0xFF, (chosen >> 8) & 0xFF, (chosen >> 16) & 0xFF);
  std::fflush(out_);
  return true;
}

void InputScriptDriver::WriteDialogDump(const IDialogInput& dialog, const std::string& name) {
  std::string path = JoinPath(dumpDir_.empty() ? "." : dumpDir_, name);
  std::string text = FormatDialogSnapshot(dialog.Snapshot());
  if (!WriteFileAtomically(path, text.data(), text.size())) {
    std::fprintf(stderr, "mirasol: cannot write %s\n", path.c_str());
    failed_ = true;
  }
}

int InputScriptDriver::AnswerMessageBox(const char* text, const char* caption, unsigned type) {
  // The answer is the one given just before, or the answer command that follows the input which
  // raised the box; OK by default.
  int answer = pendingAnswer_;
  pendingAnswer_ = -1;
  // The script has already stepped past the input that raised the box, so next_ is the command
  // right after it; if that is anything but an answer, the box gets OK.
  if (answer < 0 && next_ < script_.size() && script_[next_].kind == InputCommand::kAnswer)
    answer = static_cast<int>(script_[next_++].a);
  if (answer < 0) answer = 1;
  std::fprintf(out_, "MSGBOX %s\t%s\n", Cp932ToUtf8(caption ? caption : "").c_str(),
               Cp932ToUtf8(text ? text : "").c_str());
  std::fprintf(out_, "ANSWER %s\n", answer ? "ok" : "cancel");
  std::fflush(out_);
  // The low four bits hold the button set: MB_YESNO with MB_ICONQUESTION is 0x24, which leaves 4.
  // A box with only OK returns IDOK whatever the script answered, as it has no other button.
  unsigned buttons = type & 0x0F;
  if (buttons == MB_YESNO) return answer ? IDYES : IDNO;
  if (buttons == MB_OK) return IDOK;
  return answer ? IDOK : IDCANCEL;
}

void InputScriptDriver::PrintAbout(const char* title, const char* versionLine) {
  std::fprintf(out_, "ABOUT %s\t%s\n", Cp932ToUtf8(title).c_str(), Cp932ToUtf8(versionLine).c_str());
  std::fflush(out_);
}

void InputScriptDriver::WriteShot(IHost& host, const std::string& name) {
  std::string path = JoinPath(dumpDir_.empty() ? "." : dumpDir_, name);
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  host.CaptureScreen(pixels, width, height);
  if (!WritePngRgb32(path, pixels.data(), width, height)) {
    std::fprintf(stderr, "mirasol: cannot write %s\n", path.c_str());
    failed_ = true;
  }
}

void InputScriptDriver::WriteVars(const std::string& name) {
  std::string path = JoinPath(dumpDir_.empty() ? "." : dumpDir_, name);
  // With no supplier set the file is still written, but empty.
  std::string text = variableDump_ ? variableDump_() : std::string();
  if (!WriteFileAtomically(path, text.data(), text.size())) {
    std::fprintf(stderr, "mirasol: cannot write %s\n", path.c_str());
    failed_ = true;
  }
}
