/*
 * Turns the text of an input script into InputCommand records, one for each line that holds a
 * command. ParseInputScript cuts the comment, reads the first word and fills in the kind and
 * operands; words starting with dlg- go on to ParseDialogCommand, which reads from the same
 * stream. That lets one check for leftover words at the end of the loop serve both. Key and button
 * names become codes here, so an unknown name fails while parsing and not while the script runs.
 * The first bad line ends the parse.
 */
#include "platform/headless/input_script.h"

#include "platform/gamepad.h"

#include <cstdlib>
#include <sstream>

#include "platform/messages.h"

namespace {

// Takes one word and accepts it only if strtol used it up: "12x" stops at the x and fails, "-5"
// passes. Callers check the range themselves.
bool ReadNumber(std::istringstream& in, long& value) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  value = std::strtol(word.c_str(), &end, 10);
  return !word.empty() && *end == 0;
}

// A '/' anywhere refuses the name, as do "." and "..", so a script line gives a bare file name and
// not a path.
bool ValidFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// Returns false for an unknown word or a bad operand. c may be half filled by then, which does no
// harm because the caller drops it.
bool ParseDialogCommand(const std::string& word, std::istringstream& in, InputCommand& c) {
  long value = 0;
  if (word == "dlg-click") {
    c.kind = InputCommand::kDlgClick;
    return ReadNumber(in, c.a);
  }
  if (word == "dlg-rows") {
    c.kind = InputCommand::kDlgRows;
    if (!ReadNumber(in, c.a)) return false;
    std::string rest;
    // Each word gets its own stream so that the end of the line and a bad word can be told apart.
    // No rows at all is valid: "dlg-rows 5" leaves the list empty, which asks for no selection.
    while (in >> rest) {
      std::istringstream one(rest);
      if (!ReadNumber(one, value) || value < 0) return false;
      c.rows.push_back(static_cast<int>(value));
    }
    return true;
  }
  if (word == "dlg-tick") {
    c.kind = InputCommand::kDlgTick;
    std::string state;
    if (!ReadNumber(in, c.a) || !ReadNumber(in, value) || value < 0 || !(in >> state)) return false;
    // a already holds the control id and b the on/off state, so the row travels as the one entry
    // of rows.
    c.rows.push_back(static_cast<int>(value));
    c.b = state == "on";
    return state == "on" || state == "off";
  }
  if (word == "dlg-text") {
    c.kind = InputCommand::kDlgText;
    if (!ReadNumber(in, c.a)) return false;
    // The text is the rest of the line, so it may contain spaces: "dlg-text 7  Good day " gives
    // "Good day". Empty text is valid too.
    std::getline(in, c.name);
    size_t start = c.name.find_first_not_of(" \t");
    size_t end = c.name.find_last_not_of(" \t\r");
    c.name = start == std::string::npos ? std::string() : c.name.substr(start, end - start + 1);
    return true;
  }
  if (word == "dlg-slider") {
    c.kind = InputCommand::kDlgSlider;
    return ReadNumber(in, c.a) && ReadNumber(in, c.b);
  }
  if (word == "dlg-tab") {
    c.kind = InputCommand::kDlgTab;
    return ReadNumber(in, c.a) && c.a >= 1;
  }
  if (word == "dlg-key") {
    c.kind = InputCommand::kDlgKey;
    std::string name;
    if (!(in >> name)) return false;
    c.a = VirtualKeyFromName(name);
    return c.a >= 0;
  }
  if (word == "dlg-activate") {
    c.kind = InputCommand::kDlgActivate;
    if (!ReadNumber(in, c.a) || !ReadNumber(in, value) || value < 0) return false;
    c.rows.push_back(static_cast<int>(value));
    return true;
  }
  if (word == "dlg-colour") {
    c.kind = InputCommand::kDlgColour;
    std::string first;
    if (!(in >> first)) return false;
    // -1 can stand for cancel because a packed colour lies between 0 and 0xFFFFFF.
    if (first == "cancel") {
      c.a = -1;
      return true;
    }
    long rgb[3];
    // The first word was already taken from the line to look for "cancel", so red is read from a
    // stream of its own.
    std::istringstream one(first);
    if (!ReadNumber(one, rgb[0]) || !ReadNumber(in, rgb[1]) || !ReadNumber(in, rgb[2])) return false;
    for (long v : rgb)
      if (v < 0 || v > 255) return false;
    // COLORREF keeps red in the low byte: 255 128 0 gives 0x0080FF.
    c.a = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    return true;
  }
  if (word == "dlg-dump") {
    c.kind = InputCommand::kDlgDump;
    return static_cast<bool>(in >> c.name) && ValidFileName(c.name);
  }
  return false;
}

}  // namespace

// The match is case-sensitive. Letters and digits need no table, since their virtual-key codes
// equal their ASCII codes; a lower-case "a" is unknown.
int VirtualKeyFromName(const std::string& name) {
  struct Named { const char* name; int vk; };
  static const Named keys[] = {
      {"Return", VK_RETURN}, {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Space", VK_SPACE},
      {"Control", VK_CONTROL}, {"Shift", VK_SHIFT}, {"Up", VK_UP}, {"Down", VK_DOWN}, {"Left", VK_LEFT},
      {"Right", VK_RIGHT}, {"Delete", VK_DELETE}, {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT},
      {"Home", VK_HOME}, {"End", VK_END}, {"Tab", VK_TAB}, {"Backspace", VK_BACK}};
  for (const Named& k : keys)
    if (name == k.name) return k.vk;
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) return name[0];
  if (name.size() >= 2 && name[0] == 'F') {
    int n = std::atoi(name.c_str() + 1);
    // Building the name again from n refuses "F01" and "F5x", which atoi reads as 1 and 5. "F5"
    // gives VK_F1 + 4.
    if (n >= 1 && n <= 12 && name == "F" + std::to_string(n)) return VK_F1 + n - 1;
  }
  return -1;
}

// Commands are appended to out, which is not cleared first; after a failure it still holds those
// read before the bad line.
bool ParseInputScript(const std::string& text, std::vector<InputCommand>& out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string word;
    // Blank and comment-only lines give no command, but they were counted above, so the reported
    // number matches the file.
    if (!(in >> word)) continue;
    InputCommand c;
    c.line = number;
    bool ok = true;
    if (word == "wait") { c.kind = InputCommand::kWait; ok = ReadNumber(in, c.a) && c.a >= 0; }
    else if (word == "wait-ms") { c.kind = InputCommand::kWaitMs; ok = ReadNumber(in, c.a) && c.a >= 0; }
    else if (word == "move" || word == "click" || word == "rclick") {
      c.kind = word == "move" ? InputCommand::kMove : word == "click" ? InputCommand::kClick : InputCommand::kRightClick;
      ok = ReadNumber(in, c.a) && ReadNumber(in, c.b);
    } else if (word == "wheel") {
      c.kind = InputCommand::kWheel;
      std::string dir;
      ok = static_cast<bool>(in >> dir) && (dir == "up" || dir == "down");
      // Another word also lands on the minus side here, but ok is false then and the command is
      // dropped.
      c.a = dir == "up" ? WHEEL_DELTA : -WHEEL_DELTA;
    } else if (word == "key") {
      c.kind = InputCommand::kKey;
      std::string name;
      ok = static_cast<bool>(in >> name);
      c.a = ok ? VirtualKeyFromName(name) : -1;
      ok = c.a >= 0;
    } else if (word == "menu") { c.kind = InputCommand::kMenu; ok = ReadNumber(in, c.a); }
    else if (word == "answer") {
      c.kind = InputCommand::kAnswer;
      std::string a;
      ok = static_cast<bool>(in >> a) && (a == "ok" || a == "cancel");
      c.a = a == "ok";
    } else if (word == "shot" || word == "vars") {
      c.kind = word == "shot" ? InputCommand::kShot : InputCommand::kVars;
      ok = static_cast<bool>(in >> c.name) && ValidFileName(c.name);
    } else if (word == "quit") c.kind = InputCommand::kQuit;
    else if (word == "pad" || word == "pad-hold" || word == "pad-release") {
      c.kind = word == "pad" ? InputCommand::kPad : word == "pad-hold" ? InputCommand::kPadHold : InputCommand::kPadRelease;
      std::string name;
      ok = static_cast<bool>(in >> name);
      c.a = ok ? GamepadButtonFromName(name) : -1;
      ok = c.a >= 0;
    } else if (word == "pad-stick") {
      c.kind = InputCommand::kPadStick;
      ok = ReadNumber(in, c.a) && ReadNumber(in, c.b) && c.a >= -100 && c.a <= 100 && c.b >= -100 && c.b <= 100;
    }
    else if (word.rfind("dlg-", 0) == 0) ok = ParseDialogCommand(word, in, c);
    else ok = false;
    // An operand too many is an error, so "quit now" fails. After dlg-rows and dlg-text nothing is
    // left to find, as they read to the end of the line.
    std::string extra;
    if (ok && (in >> extra)) ok = false;
    if (!ok) {
      error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return false;
    }
    out.push_back(c);
  }
  return true;
}
