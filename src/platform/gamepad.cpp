#include "platform/gamepad.h"

#include <algorithm>
#include <cmath>

#include "platform/host.h"
#include "platform/messages.h"

namespace {

constexpr const char* kNames[kPadButtonCount] = {"a",    "b",     "x",            "y",  "back", "start",
                                                 "leftshoulder", "up", "down",  "left", "right"};

constexpr int kCommandSave = 40102;     // the menu's セーブ
constexpr int kCommandOptions = 40087;  // the options at their first page, as the key C

void PostKey(IHost& host, int key, bool pressed) {
  if (pressed) host.PostMessage(Message{WM_KEYDOWN, static_cast<WPARAM>(key), 1});
  else host.PostMessage(Message{WM_KEYUP, static_cast<WPARAM>(key), static_cast<LPARAM>(0xC0000001u)});
}

// Moves along one axis: a dead zone, then a response that is gentle near the centre.
float Speed(float deflection) {
  const float magnitude = std::min(1.0f, std::fabs(deflection));
  if (magnitude < CGamepadInput::kDeadZone) return 0;
  const float t = (magnitude - CGamepadInput::kDeadZone) / (1 - CGamepadInput::kDeadZone);
  return std::copysign(t * t * CGamepadInput::kPixelsPerSecond, deflection);
}

}  // namespace

int GamepadButtonFromName(const std::string& name) {
  for (int i = 0; i < kPadButtonCount; ++i)
    if (name == kNames[i]) return i;
  return -1;
}

void CGamepadInput::Button(IHost& host, int button, bool pressed) {
  switch (button) {
    case kPadA: PostKey(host, VK_RETURN, pressed); break;
    case kPadB: {
      int x = 0, y = 0;
      host.GetCursorPos(x, y);
      host.PostMessage(Message{pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, MakeLParam(x, y)});
      break;
    }
    case kPadX: PostKey(host, 'A', pressed); break;
    case kPadY: PostKey(host, VK_PRIOR, pressed); break;
    case kPadUp: PostKey(host, VK_UP, pressed); break;
    case kPadDown: PostKey(host, VK_DOWN, pressed); break;
    case kPadLeft: PostKey(host, VK_LEFT, pressed); break;
    case kPadRight: PostKey(host, VK_RIGHT, pressed); break;
    // Skip mode is switched by the release of Ctrl: one whole Ctrl stroke on each press, so a
    // press switches it once, as Ctrl does, and the release switches nothing back.
    case kPadLeftShoulder:
      if (pressed) {
        PostKey(host, VK_CONTROL, true);
        PostKey(host, VK_CONTROL, false);
      }
      break;
    case kPadStart:
      if (pressed) host.PostMessage(Message{WM_COMMAND, kCommandSave, 0});
      break;
    case kPadBack:
      if (pressed) host.PostMessage(Message{WM_COMMAND, kCommandOptions, 0});
      break;
    default: break;
  }
}

void CGamepadInput::Update(IHost& host, uint32_t elapsedMs) {
  const float seconds = std::min(elapsedMs, 250u) / 1000.0f;
  restX_ += Speed(stickX_) * seconds;
  restY_ += Speed(stickY_) * seconds;
  const int dx = static_cast<int>(restX_), dy = static_cast<int>(restY_);
  if (dx == 0 && dy == 0) return;
  restX_ -= dx;
  restY_ -= dy;
  int x = 0, y = 0;
  host.GetCursorPos(x, y);
  const int nx = std::clamp(x + dx, 0, 799), ny = std::clamp(y + dy, 0, 599);
  if (nx == x && ny == y) return;
  host.SetCursorPos(nx, ny);
  host.PostMessage(Message{WM_MOUSEMOVE, 0, MakeLParam(nx, ny)});
}
