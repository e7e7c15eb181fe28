// The command list: centred over the main window, focus on 閉じる, closed four ways.
#include <gtest/gtest.h>

#include "platform/headless/scripted_dialog_view.h"
#include "platform/messages.h"
#include "tools/command_list.h"

namespace {

// Opening puts the middle of the dialog on the middle of the owner. In the first case that is
// (400, 300), and taking off half the dialog, 210 by 186, gives (190, 114).
TEST(CommandList, OpensCentredOverTheMainWindowWithTheFocusOnClose) {
  const struct {
    HostRect owner;
    // The position may be negative: the third owner has its middle at x = 100, so x becomes 100 −
    // 210 = −110 and is not pulled back to 0.
    int x, y;
  } cases[] = {
      {{0, 0, 800, 600}, 190, 114},
      {{100, 50, 901, 701}, 290, 189},  // odd sizes: integer halves
      {{-300, -20, 500, 580}, -110, 94},
  };
  for (const auto& c : cases) {
    CCommandList logic(c.owner);
    ScriptedDialogView view(CommandListDialog(), logic, nullptr, nullptr);
    view.Open();
    EXPECT_EQ(view.X(), c.x);
    EXPECT_EQ(view.Y(), c.y);
    EXPECT_EQ(view.Focus(), kCommandListClose);
  }
}

TEST(CommandList, ClosesByItsButtonCancelTheCloseBoxEscapeAndReturn) {
  for (int way = 0; way < 5; ++way) {
    SCOPED_TRACE(way);
    CCommandList logic(HostRect{0, 0, 800, 600});
    ScriptedDialogView view(CommandListDialog(), logic, nullptr, nullptr);
    view.Open();
    // The view takes this key but the dialog stays open, so the end seen below comes from the
    // chosen way alone.
    EXPECT_TRUE(view.ReleaseKey(VK_DELETE));
    EXPECT_FALSE(view.Ended());
    switch (way) {
      case 0: EXPECT_TRUE(view.Click(kCommandListClose)); break;
      case 1: logic.OnCommand(IDCANCEL); break;
      case 2: logic.OnClose(); break;
      case 3: EXPECT_TRUE(view.ReleaseKey(VK_ESCAPE)); break;
      case 4: EXPECT_TRUE(view.ReleaseKey(VK_RETURN)); break;  // the focused button
    }
    EXPECT_TRUE(view.Ended());
  }
}

TEST(CommandList, ListsEveryControlOfTheGame) {
  CCommandList logic(HostRect{0, 0, 800, 600});
  ScriptedDialogView view(CommandListDialog(), logic, nullptr, nullptr);
  view.Open();
  const DialogSnapshot s = view.Snapshot();
  EXPECT_EQ(s.caption, "ｺﾏﾝﾄﾞ一覧");
  std::string texts;
  // The line end after each value lets "S\n" match a value that ends in that letter; a bare "S"
  // would already be found in "Space".
  for (const DialogSnapshotControl& c : s.controls) texts += c.value + "\n";
  for (const char* text : {"左クリック", "右クリック", "ホイール上", "Enter", "Delete", "Space", "Ctrl", "S\n", "L\n", "閉じる"})
    EXPECT_NE(texts.find(text), std::string::npos) << text;
}

}  // namespace
