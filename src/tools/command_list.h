// The command list (dialog 119): the mouse and keyboard controls of the game as static text,
// centred over the main window, closed by its 閉じる button, Cancel, the close box or Escape.
#pragma once
#include "platform/dialog.h"
#include "platform/host.h"

constexpr int kCommandListDialog = 119;
constexpr int kCommandListClose = 1080;

// The template of dialog 119.
const DialogTemplate& CommandListDialog();

class CCommandList : public IDialogLogic {
 public:
  explicit CCommandList(const HostRect& owner) : owner_(owner) {}

  void OnInit(IDialogView& view) override;
  void OnCommand(int id) override;
  void OnKey(int virtualKey) override;
  void OnClose() override;

 private:
  HostRect owner_;
  IDialogView* view_ = nullptr;
};
