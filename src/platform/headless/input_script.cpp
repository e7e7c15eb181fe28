#include "platform/headless/input_script.h"

#include <cstdlib>
#include <sstream>

#include "platform/messages.h"

namespace {

bool ReadNumber(std::istringstream& in, long& value) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  value = std::strtol(word.c_str(), &end, 10);
  return !word.empty() && *end == 0;
}

bool ValidFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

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
    if (n >= 1 && n <= 12 && name == "F" + std::to_string(n)) return VK_F1 + n - 1;
  }
  return -1;
}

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
    else ok = false;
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
