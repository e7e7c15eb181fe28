// The headless host's input file: one command a line, '#' starts a comment.
//   wait N | wait-ms N | move X Y | click X Y | rclick X Y | wheel up|down | key NAME | menu ID
//   answer ok|cancel | shot NAME.png | vars NAME.txt | quit
//   pad BUTTON | pad-hold BUTTON | pad-release BUTTON | pad-stick X Y (percent, -100 to 100)
// and for the open dialog:
//   dlg-click ID | dlg-rows ID ROW... | dlg-tick ID ROW on|off | dlg-text ID TEXT | dlg-slider ID N
//   dlg-tab N | dlg-key NAME | dlg-activate ID ROW | dlg-colour R G B | dlg-colour cancel
//   dlg-dump NAME.txt
#pragma once
#include <string>
#include <vector>

struct InputCommand {
  enum Kind {
    kWait, kWaitMs, kMove, kClick, kRightClick, kWheel, kKey, kMenu, kAnswer, kShot, kVars, kQuit,
    kPad, kPadHold, kPadRelease, kPadStick,
    kDlgClick, kDlgRows, kDlgTick, kDlgText, kDlgSlider, kDlgTab, kDlgKey, kDlgActivate, kDlgColour, kDlgDump
  };
  Kind kind = kWait;
  // numbers: frames, ms, x/y, wheel delta, key code, menu id, answer (1 ok, 0 cancel), control
  // id and row / position / on (1) or off (0), the colour (-1: cancel), the gamepad button, the
  // stick's deflection in percent
  long a = 0, b = 0;
  std::string name;       // shot/vars/dlg-dump file name, dlg-text text (UTF-8)
  std::vector<int> rows;  // dlg-rows
  int line = 0;
  // The dlg- commands act on an open dialog; dlg-colour only answers the next colour chooser.
  bool ActsOnDialog() const { return kind >= kDlgClick && kind != kDlgColour; }
};

// Parses the text; on a bad line returns false with "line N: reason" in error.
bool ParseInputScript(const std::string& text, std::vector<InputCommand>& out, std::string& error);
// The virtual-key code of a key name (Return Escape Space Control Up Down Delete PageUp PageDown A..Z
// 0..9 Left Right Shift Home End Tab Backspace F1..F12); -1 when unknown.
int VirtualKeyFromName(const std::string& name);
