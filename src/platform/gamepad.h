// Gamepad input as the window messages the game already takes: every button stands for a key,
// a mouse button or a menu command, and the left stick moves the pointer (for picture choices).
// The real host feeds it from SDL's game controllers; input scripts feed it with "pad" commands.
#pragma once
#include <cstdint>
#include <string>

class IHost;

enum GamepadButton {
  kPadA,             // Enter: advance, choose
  kPadB,             // right click: hide the window, close the backlog
  kPadX,             // automatic page turning
  kPadY,             // the backlog
  kPadBack,          // the options
  kPadStart,         // the save screen
  kPadLeftShoulder,  // skip mode on or off (each press)
  kPadUp,
  kPadDown,
  kPadLeft,
  kPadRight,
  kPadButtonCount
};

// "a", "b", "x", "y", "back", "start", "leftshoulder", "up", "down", "left", "right"; -1 for
// any other name.
int GamepadButtonFromName(const std::string& name);

// One gamepad's buttons and its left stick, which moves the pointer over the 800 x 600 picture
// (Enter picks the picture choice under the pointer).
class CGamepadInput {
 public:
  // Posts what a press or a release of the button stands for.
  void Button(IHost& host, int button, bool pressed);

  static constexpr float kDeadZone = 0.2f;
  static constexpr float kPixelsPerSecond = 700.0f;  // at full deflection

  // Deflection from -1 to 1 on each axis (right and down positive).
  void SetStick(float x, float y) {
    stickX_ = x;
    stickY_ = y;
  }
  // Moves the pointer for the time that passed; posts WM_MOUSEMOVE when it moved.
  void Update(IHost& host, uint32_t elapsedMs);

 private:
  float stickX_ = 0, stickY_ = 0;
  float restX_ = 0, restY_ = 0;  // the part of a pixel not moved yet
};
