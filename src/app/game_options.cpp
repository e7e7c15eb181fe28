// The options dialog and the command list opened from the game: the menu, the C key and the
// game screen's pending actions lead here; applying the options puts them into effect at once.
#include "app/game_app.h"
#include "platform/host.h"
#include "tools/command_list.h"
#include "tools/options_dialog.h"

void CGameApp::OpenOptionsDialog(int page) {
  IHost* host = GetHost();
  if (!host) return;
  OptionsDialogDeps deps;
  deps.files = &scriptFiles;
  deps.font = &fontDraw;
  deps.owner = host->MainWindowFrame();
  COptionsDialog dialog(systemData, page, deps);
  host->RunModalDialog(OptionsDialog(), dialog);
  if (dialog.Applied()) ApplyOptions(dialog.VoiceReplayAtOpening());
  if (gameMain.Running()) gameMain.redraw = 1;
}

void CGameApp::ApplyOptions(int voiceReplayAtOpening) {
  RefreshMenuChecks();
  if (gameMain.Running()) {
    messageWindow.RebuildWindows(game.state, game.alreadyRead);
    gameMain.redraw = 1;
  }
  ApplySoundSettings();
  // A changed replay rule ends a replay that is going on.
  if (systemData.voiceReplayLoops != voiceReplayAtOpening && gameMain.voiceReplay) {
    for (int channel = 5; channel <= 7; ++channel) gameSound.Channel(channel).StopNow();
    gameMain.voiceReplay = 0;
  }
}

void CGameApp::RequestOptionsPage(int page) {
  // The game screen opens the page at its next frame, between two of its steps.
  if (gameMain.Running()) PostGameScreenAction(page);
  else OpenOptionsDialog(page);
}

void CGameApp::OpenCommandList() {
  IHost* host = GetHost();
  if (!host) return;
  CCommandList dialog(host->MainWindowFrame());
  host->RunModalDialog(CommandListDialog(), dialog);
  if (gameMain.Running()) gameMain.redraw = 1;
}
