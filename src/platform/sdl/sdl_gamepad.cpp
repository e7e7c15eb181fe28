/*
 * Drains SDL's controller events on each poll and feeds them to one CGamepadInput, which receives
 * the host along with every button change and time step. All controllers share that single input,
 * so their buttons and sticks are not told apart. The state lives in a function-local static: the
 * first poll opens the subsystem, and StopSdlGamepads closes it and lets a later poll open it
 * again.
 */
#include "platform/sdl/sdl_gamepad.h"

#include <SDL.h>

#include <map>

#include "platform/clock.h"
#include "platform/gamepad.h"
#include "platform/paths.h"

namespace {

struct Gamepads {
  bool tried = false, open = false;
  // Keyed by instance id, which the button, axis and removal events carry; each pointer is an open
  // handle that must be closed once.
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
  CGamepadInput input;
  uint32_t lastPoll = 0;
};
Gamepads& State() {
  static Gamepads state;
  return state;
}

int ButtonFromSdl(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return kPadA;
    case SDL_CONTROLLER_BUTTON_B: return kPadB;
    case SDL_CONTROLLER_BUTTON_X: return kPadX;
    case SDL_CONTROLLER_BUTTON_Y: return kPadY;
    case SDL_CONTROLLER_BUTTON_BACK: return kPadBack;
    case SDL_CONTROLLER_BUTTON_START: return kPadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return kPadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return kPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return kPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kPadRight;
    default: return -1;
  }
}

bool Open(Gamepads& s) {
  // A failed start is remembered too, so polling does not retry it each time; only StopSdlGamepads
  // clears the flag.
  if (s.tried) return s.open;
  s.tried = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  const std::string extra = JoinPath(JoinPath(ConfigDirectory(), "mirasol"), "gamecontrollerdb.txt");
  if (FileExists(extra)) SDL_GameControllerAddMappingsFromFile(extra.c_str());
  s.open = true;
  // Starts the clock here so that the first Update does not receive the whole time since zero.
  s.lastPoll = TimeGetTime();
  return true;
}

void Stick(Gamepads& s, SDL_GameController* controller) {
  // Full right, 32767, becomes 1.0. An axis event names one axis, but SetStick wants the pair, so
  // both are read from the controller.
  auto axis = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(controller, a) / 32767.0f; };
  s.input.SetStick(axis(SDL_CONTROLLER_AXIS_LEFTX), axis(SDL_CONTROLLER_AXIS_LEFTY));
}

}  // namespace

void PollSdlGamepads(IHost& host) {
  Gamepads& s = State();
  if (!Open(s)) return;
  // SDL_PeepEvents does not gather device input itself, so the queue must be pumped first.
  SDL_PumpEvents();
  SDL_Event events[32];
  int n;
  // The type range takes only controller events and leaves the others queued; batches of 32 repeat
  // until none remain.
  while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERDEVICEREMAPPED)) > 0)
    for (int i = 0; i < n; ++i) {
      const SDL_Event& e = events[i];
      switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
          // Here "which" is a device index, while in the removal event it is an instance id, hence
          // the lookup of the id before storing.
          if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
            s.controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
          break;
        case SDL_CONTROLLERDEVICEREMOVED: {
          auto it = s.controllers.find(e.cdevice.which);
          if (it != s.controllers.end()) {
            SDL_GameControllerClose(it->second);
            s.controllers.erase(it);
            // An unplugged controller sends no more axis events, so a tilted stick would otherwise
            // stay tilted.
            s.input.SetStick(0, 0);
          }
          break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
          if (int button = ButtonFromSdl(e.cbutton.button); button >= 0)
            s.input.Button(host, button, e.type == SDL_CONTROLLERBUTTONDOWN);
          break;
        case SDL_CONTROLLERAXISMOTION: {
          auto it = s.controllers.find(e.caxis.which);
          if (it != s.controllers.end()) Stick(s, it->second);
          break;
        }
        default: break;
      }
    }
  const uint32_t now = TimeGetTime();
  // Unsigned subtraction keeps the elapsed time right when the 32-bit millisecond clock wraps.
  s.input.Update(host, now - s.lastPoll);
  s.lastPoll = now;
}

void StopSdlGamepads() {
  Gamepads& s = State();
  for (auto& entry : s.controllers) SDL_GameControllerClose(entry.second);
  s.controllers.clear();
  if (s.open) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  s.open = s.tried = false;
}
