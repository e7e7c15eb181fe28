/*
 * Checks how gamepad buttons and the stick turn into the window messages and pointer moves that
 * the game reads. A headless host stands in for the window: the pad posts into its queue, and the
 * tests take the messages out with PeekMessage.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gamepad.h"
#include "platform/headless/headless_host.h"

namespace {

std::vector<Message> Press(int button) {
  HeadlessHost host;
  // A known place for the B button's coordinates. Moving the pointer here posts no message, or the
  // counts checked below would be off.
  host.SetCursorPos(120, 340);
  CGamepadInput pad;
  pad.Button(host, button, true);
  pad.Button(host, button, false);
  std::vector<Message> out;
  Message m;
  while (host.PeekMessage(m, true)) out.push_back(m);
  return out;
}

TEST(Gamepad, EveryButtonIsAMessageTheGameTakes) {
  struct Case {
    const char* name;
    std::vector<UINT> messages;
    WPARAM wParam;
  };
  const Case cases[] = {
      {"a", {WM_KEYDOWN, WM_KEYUP}, VK_RETURN},
      {"x", {WM_KEYDOWN, WM_KEYUP}, 'A'},
      {"y", {WM_KEYDOWN, WM_KEYUP}, VK_PRIOR},
      {"up", {WM_KEYDOWN, WM_KEYUP}, VK_UP},
      {"down", {WM_KEYDOWN, WM_KEYUP}, VK_DOWN},
      {"left", {WM_KEYDOWN, WM_KEYUP}, VK_LEFT},
      {"right", {WM_KEYDOWN, WM_KEYUP}, VK_RIGHT},
      // One Ctrl stroke (skip mode on or off) for the press, nothing for the release.
      {"leftshoulder", {WM_KEYDOWN, WM_KEYUP}, VK_CONTROL},
      {"start", {WM_COMMAND}, 40102},
      {"back", {WM_COMMAND}, 40087},
  };
  for (const Case& c : cases) {
    const int button = GamepadButtonFromName(c.name);
    ASSERT_GE(button, 0) << c.name;
    const std::vector<Message> messages = Press(button);
    // Has to stop the test on a mismatch, because the loop below indexes c.messages by the
    // position in messages.
    ASSERT_EQ(messages.size(), c.messages.size()) << c.name;
    for (size_t i = 0; i < messages.size(); ++i) {
      EXPECT_EQ(messages[i].message, c.messages[i]) << c.name;
      EXPECT_EQ(messages[i].wParam, c.wParam) << c.name;
    }
  }
  // B is the right button where the pointer is.
  const std::vector<Message> b = Press(kPadB);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].message, WM_RBUTTONDOWN);
  EXPECT_EQ(b[1].message, WM_RBUTTONUP);
  EXPECT_EQ(GetXParam(b[1].lParam), 120);
  EXPECT_EQ(GetYParam(b[1].lParam), 340);
  EXPECT_EQ(GamepadButtonFromName("guide"), -1);
}

TEST(Gamepad, TheStickMovesThePointerWithinThePicture) {
  HeadlessHost host;
  host.SetCursorPos(790, 300);
  CGamepadInput pad;
  pad.SetStick(1.0f, -0.1f);  // right, and a little up inside the dead zone
  // A full second to the right from 790 would leave the picture, so x stops at 799, the last
  // column of 800.
  pad.Update(host, 1000);
  int x = 0, y = 0;
  host.GetCursorPos(x, y);
  EXPECT_EQ(x, 799);
  EXPECT_EQ(y, 300);
  Message m;
  ASSERT_TRUE(host.PeekMessage(m, true));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_MOUSEMOVE));
  // At rest nothing is posted; a slow push adds up over frames.
  pad.SetStick(0, 0);
  pad.Update(host, 1000);
  // The move message was removed above, so anything found here would come from the stick at rest.
  EXPECT_FALSE(host.PeekMessage(m, false));
  host.SetCursorPos(400, 300);
  pad.SetStick(-0.3f, 0);
  // 30 frames of 33 ms move the pointer less than 20 pixels, under one pixel a frame. If the
  // fraction were dropped each time, x would stay at 400.
  for (int frame = 0; frame < 30; ++frame) pad.Update(host, 33);
  host.GetCursorPos(x, y);
  EXPECT_LT(x, 400);
  EXPECT_GT(x, 380);
}

}  // namespace
