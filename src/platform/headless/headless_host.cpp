/*
 * Plays the host without a window: presented frames go into picture_, messages wait in queue_, and
 * questions and dialogs are answered by the input script or by defaults. PumpEvents gives the
 * script its turn on each call. Dialogs run against a ScriptedDialogView, whose message boxes and
 * colour choices come back to this host's own answers. InputDriver is asked anew at each use, so
 * null has to be handled every time.
 */
#include "platform/headless/headless_host.h"

#include "platform/headless/scripted_dialog_view.h"
#include "platform/input_driver.h"

HeadlessHost::HeadlessHost() : picture_(kWidth, kHeight) {}

bool HeadlessHost::CreateMainWindow(const char*, int, int) {
  windowExists_ = true;
  return true;
}

bool HeadlessHost::IsMenuItemEnabled(int commandId) const {
  auto it = enabled_.find(commandId);
  // An item whose state was never set counts as enabled, while MenuChecked treats one as
  // unchecked.
  return it == enabled_.end() || it->second;
}

std::string HeadlessHost::MenuItemText(int commandId) const {
  auto it = texts_.find(commandId);
  return it == texts_.end() ? std::string() : it->second;
}

bool HeadlessHost::MenuChecked(int commandId) const {
  auto it = checks_.find(commandId);
  return it != checks_.end() && it->second;
}

void HeadlessHost::Present(const PresentFrame& frame) { picture_.Store(frame); }

void HeadlessHost::CaptureScreen(std::vector<uint32_t>& pixels, int& width, int& height) const {
  picture_.CopyRgb32(pixels);
  width = kWidth;
  height = kHeight;
}

void HeadlessHost::PumpEvents() {
  if (InputScriptDriver* driver = InputDriver()) driver->OnFrame(*this);
}

bool HeadlessHost::PeekMessage(Message& out, bool remove) {
  if (queue_.empty()) return false;
  out = queue_.front();
  if (remove) queue_.pop_front();
  return true;
}

// Without a script every question is answered OK.
int HeadlessHost::MessageBox(const char* text, const char* caption, unsigned type) {
  if (InputScriptDriver* driver = InputDriver()) return driver->AnswerMessageBox(text, caption, type);
  (void)text, (void)caption;
  // The low four bits hold the button set, so an icon flag in type does not hide MB_YESNO.
  return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

void HeadlessHost::AboutBox(const char* title, const char* versionLine) {
  if (InputScriptDriver* driver = InputDriver()) driver->PrintAbout(title, versionLine);
}

bool HeadlessHost::AnswerColour(COLORREF initial, COLORREF& chosen) {
  InputScriptDriver* driver = InputDriver();
  if (!driver) {
    // Without a script the chooser acts as if the initial colour had been confirmed.
    chosen = initial;
    return true;
  }
  return driver->AnswerColour(initial, chosen);
}

class HeadlessHost::ModelessDialog : public IModelessDialog {
 public:
  ModelessDialog(HeadlessHost& host, const DialogTemplate& dialog, IDialogLogic& logic)
      : host_(host),
        view_(
            dialog, logic,
            [&host](const char* text, const char* caption, unsigned type) { return host.MessageBox(text, caption, type); },
            [&host](COLORREF initial, COLORREF& chosen) { return host.AnswerColour(initial, chosen); }) {
    view_.Open();
    host_.ModelessOpened(&view_);
  }
  // The host gets the address of view_ at opening and is told here, before view_ is destroyed; the
  // dialog must not outlive the host it refers to.
  ~ModelessDialog() override { host_.ModelessClosed(&view_); }
  bool Ended() const override { return view_.Ended(); }
  void BringToFront() override {}

 private:
  HeadlessHost& host_;
  ScriptedDialogView view_;
};

std::unique_ptr<IModelessDialog> HeadlessHost::OpenModelessDialog(const DialogTemplate& dialog, IDialogLogic& logic) {
  ++dialogsOpened_;
  return std::make_unique<ModelessDialog>(*this, dialog, logic);
}

int HeadlessHost::RunModalDialog(const DialogTemplate& dialog, IDialogLogic& logic) {
  ++dialogsOpened_;
  ScriptedDialogView view(
      dialog, logic, [this](const char* text, const char* caption, unsigned type) { return MessageBox(text, caption, type); },
      [this](COLORREF initial, COLORREF& chosen) { return AnswerColour(initial, chosen); });
  view.Open();
  // A close box the logic ignores is pressed at most a few times before the dialog is given up.
  int unansweredCloses = 0;
  while (!view.Ended()) {
    InputScriptDriver* driver = InputDriver();
    // A step that returns true repeats the loop; false, or no script, presses the close box.
    if (driver && driver->StepDialog(*this, view)) continue;
    logic.OnClose();
    // The count is not reset by script steps in between, so the third ignored close in total ends
    // the dialog with IDCANCEL.
    if (!view.Ended() && ++unansweredCloses >= 3) view.EndDialog(IDCANCEL);
  }
  return view.Result();
}
