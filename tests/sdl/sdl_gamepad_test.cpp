// The real host's gamepads through SDL's virtual joystick: a controller plugged in while the game
// runs is opened, its buttons and stick become the game's messages, and unplugging it stops them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/sdl/sdl_gamepad.h"

namespace {

std::vector<Message> Taken(HeadlessHost& host) {
  std::vector<Message> out;
  Message m;
  while (host.PeekMessage(m, true)) out.push_back(m);
  return out;
}

bool Has(const std::vector<Message>& messages, UINT message, WPARAM wParam) {
  for (const Message& m : messages)
    if (m.message == message && (message == WM_MOUSEMOVE || m.wParam == wParam)) return true;
  return false;
}

TEST(SdlGamepad, AVirtualControllerDrivesTheGame) {
  SDL_SetHint(SDL_HINT_JOYSTICK_THREAD, "0");
  HeadlessHost host;
  host.SetCursorPos(400, 300);
  PollSdlGamepads(host);  // opens the subsystem: no controller yet
  EXPECT_TRUE(Taken(host).empty());

  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  PollSdlGamepads(host);  // the hot-plug: the controller is opened
  SDL_Joystick* joystick = SDL_JoystickOpen(device);
  ASSERT_NE(joystick, nullptr);

  struct Case {
    int button;
    UINT message;
    WPARAM wParam;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, WM_KEYUP, VK_RETURN},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, WM_KEYUP, VK_DOWN},
      {SDL_CONTROLLER_BUTTON_Y, WM_KEYUP, VK_PRIOR},
      {SDL_CONTROLLER_BUTTON_B, WM_RBUTTONUP, 0},
      {SDL_CONTROLLER_BUTTON_START, WM_COMMAND, 40102},
  };
  for (const Case& c : cases) {
    SDL_JoystickSetVirtualButton(joystick, c.button, 1);
    SDL_JoystickUpdate();
    PollSdlGamepads(host);
    SDL_JoystickSetVirtualButton(joystick, c.button, 0);
    SDL_JoystickUpdate();
    PollSdlGamepads(host);
    EXPECT_TRUE(Has(Taken(host), c.message, c.wParam)) << "button " << c.button;
  }

  // The stick held right moves the pointer right.
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickUpdate();
  PollSdlGamepads(host);
  SDL_Delay(100);
  PollSdlGamepads(host);
  int x = 0, y = 0;
  host.GetCursorPos(x, y);
  EXPECT_GT(x, 400);
  EXPECT_EQ(y, 300);
  EXPECT_TRUE(Has(Taken(host), WM_MOUSEMOVE, 0));

  // Unplugged: nothing more comes.
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(device);
  PollSdlGamepads(host);
  Taken(host);
  SDL_Delay(50);
  PollSdlGamepads(host);
  EXPECT_TRUE(Taken(host).empty());
  StopSdlGamepads();
}

}  // namespace
