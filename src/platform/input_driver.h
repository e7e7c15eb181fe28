// Drives a host from an input script (see headless/input_script.h): queues the scripted input
// as window messages, one step per frame, answers message boxes and writes the requested dumps.
// Host-independent: the headless host and the Qt host both run it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/gamepad.h"
#include "platform/headless/input_script.h"

class IHost;

class InputScriptDriver {
 public:
  // frameLimit < 0: no limit. out: where message boxes are printed.
  // quitAtEnd: the end of the script closes the window as the close box does.
  InputScriptDriver(std::vector<InputCommand> script, std::string dumpDir, long frameLimit, bool quitAtEnd = true,
                    FILE* out = stdout);

  // Once per frame, before the frame loop takes a message. A dlg- command that comes when no
  // modal dialog is open acts on the host's modeless dialog, if one is open.
  void OnFrame(IHost& host);
  // The scripted answer to a message box (printed as MSGBOX / ANSWER lines); a host return code.
  int AnswerMessageBox(const char* text, const char* caption, unsigned type);
  void PrintAbout(const char* title, const char* versionLine);

  // Called by a host's modal dialog loop: runs the script's next step on the dialog (one dlg-
  // action, with the answer, shot, vars and dlg-colour commands before it; wait commands pass no
  // time inside a dialog). Returns false when the script has nothing more for the dialog (game
  // input follows, or the script ended): the host then closes it as its close box does.
  bool StepDialog(IHost& host, IDialogInput& dialog);
  // The scripted answer to a colour chooser (printed as a COLOUR line): the colour of the last
  // dlg-colour, or the initial colour when none was given; false when it is cancelled.
  bool AnswerColour(COLORREF initial, COLORREF& chosen);

  // What "vars NAME.txt" writes: name=value lines (UTF-8), supplied by the application.
  void SetVariableDump(std::function<std::string()> dump) { variableDump_ = std::move(dump); }
  bool Failed() const { return failed_; }
  long Frames() const { return frames_; }

 private:
  void RunScript(IHost& host);
  void QueueMouse(IHost& host, unsigned down, unsigned up, int x, int y);
  void WriteShot(IHost& host, const std::string& name);
  void WriteVars(const std::string& name);
  void WriteDialogDump(const IDialogInput& dialog, const std::string& name);
  bool RunDialogCommand(IDialogInput& dialog, const InputCommand& c);
  // Runs it; one the dialog refuses is reported and fails the run.
  void ActOnDialog(IDialogInput& dialog, const InputCommand& c);

  std::vector<InputCommand> script_;
  size_t next_ = 0;
  std::string dumpDir_;
  long frameLimit_;
  FILE* out_;
  long frames_ = 0;
  long waitFrames_ = 0;
  bool waitingMs_ = false;
  uint32_t waitUntil_ = 0;
  int pendingAnswer_ = -1;  // -1 none, 1 ok, 0 cancel
  long pendingColour_ = -2;
  long dialogWaitFrames_ = 0;  // -2 none, -1 cancel, else 0x00BBGGRR
  bool implicitQuitPosted_ = false;
  long framesSinceImplicitQuit_ = 0;
  bool limitReached_ = false;
  bool quitAtEnd_ = true;
  bool failed_ = false;
  int cursorX_ = 0, cursorY_ = 0;
  // The pad commands' gamepad; its stick moves the pointer as time passes.
  CGamepadInput pad_;
  uint32_t lastFrameTime_ = 0;
  std::function<std::string()> variableDump_;
};
