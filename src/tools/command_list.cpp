/*
 * Shows a fixed list of controls as a dialog that takes no input beyond being closed.
 * CommandListDialog builds the template from kLines on its first call and hands out that same
 * object afterwards. OnInit must come first, because it stores the view that the other handlers
 * use to end the dialog.
 */
#include "tools/command_list.h"

#include "platform/messages.h"
#include "tools/dialog_placement.h"

namespace {

// The labels share this id because no code here addresses them.
constexpr int kStatic = -1;

// What each input does, one line each: the input, then what it does.
const char* const kLines[][2] = {
    {"左クリック", "次のページへ進む"},
    {"右クリック", "テキストウィンドウを消す"},
    {"ホイール上", "既読テキストを読み返す"},
    {"バックログ中のホイール上下", "スクロール"},
    {"最後までホイール下", "ゲームに戻る"},
    {"Enter", "次のページへ進む"},
    {"Delete", "テキストウィンドウの表示／非表示"},
    {"Space", "自動改頁のON／OFF"},
    {"S", "セーブ画面"},
    {"L", "ロード画面"},
    {"Ctrl", "スキップのON／OFF"},
};

}  // namespace

const DialogTemplate& CommandListDialog() {
  static const DialogTemplate dialog = [] {
    DialogTemplate t;
    t.id = kCommandListDialog;
    t.caption = "ｺﾏﾝﾄﾞ一覧";
    t.width = 420;
    t.height = 372;
    int y = 14;
    for (const auto& line : kLines) {
      t.controls.push_back(MakeDialogControl(kStatic, DialogControlKind::kLabel, line[0], 16, y, 170, 22));
      t.controls.push_back(MakeDialogControl(kStatic, DialogControlKind::kLabel, line[1], 196, y, 216, 22));
      // Eleven rows from 14 in steps of 28 leave y at 322, so the button spans 332 to 360 inside
      // the height of 372. A further row needs a taller template.
      y += 28;
    }
    t.controls.push_back(
        MakeDialogControl(kCommandListClose, DialogControlKind::kButton, "閉じる", 160, y + 10, 100, 28));
    return t;
  }();
  return dialog;
}

void CCommandList::OnInit(IDialogView& view) {
  // The later callbacks get no view of their own, so it is kept here.
  view_ = &view;
  int width = 0, height = 0, x = 0, y = 0;
  view.GetFrameSize(width, height);
  CentreOver(owner_, width, height, x, y);
  view.SetPosition(x, y);
  view.SetFocus(kCommandListClose);
}

void CCommandList::OnCommand(int id) {
  if (id == kCommandListClose || id == IDCANCEL) view_->EndDialog(id);
}

void CCommandList::OnKey(int virtualKey) {
  if (virtualKey == VK_ESCAPE) view_->EndDialog(IDCANCEL);
}

void CCommandList::OnClose() { view_->EndDialog(IDCANCEL); }
