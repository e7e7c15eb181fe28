// The headless host's input file: one command a line, '#' starts a comment.
//   wait N | wait-ms N | move X Y | click X Y | rclick X Y | wheel up|down | key NAME | menu ID
//   answer ok|cancel | shot NAME.png | vars NAME.txt | quit
#pragma once
#include <string>
#include <vector>

struct InputCommand {
  enum Kind { kWait, kWaitMs, kMove, kClick, kRightClick, kWheel, kKey, kMenu, kAnswer, kShot, kVars, kQuit };
  Kind kind = kWait;
  long a = 0, b = 0;  // numbers: frames, ms, x/y, wheel delta, key code, menu id, answer (1 ok, 0 cancel)
  std::string name;   // shot/vars file name
  int line = 0;
};

// Parses the text; on a bad line returns false with "line N: reason" in error.
bool ParseInputScript(const std::string& text, std::vector<InputCommand>& out, std::string& error);
// The virtual-key code of a key name (Return Escape Space Control Up Down Delete PageUp PageDown A..Z
// 0..9 Left Right Shift Home End Tab Backspace F1..F12); -1 when unknown.
int VirtualKeyFromName(const std::string& name);
