// The debug configuration of the game application: debug.ini, loose scripts and tables, the
// log and the diagnostics switched on, the reload of an edited script, and the debug menu.
#include <cstdio>

#include "app/game_app.h"
#include "base/diagnostics.h"
#include "base/log.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/paths.h"

void CGameApp::ApplyDebugSettings() {
  ReadDebugSettings(debugSettings, dataDirectory);
  g_log.SetPath(JoinPath(dataDirectory, "errorlog.txt"));
  g_log.SetMode(1);
  SetDiagnosticsToStderr(true);
  game.stopPerCommand = debugSettings.stopPerCommand;
  if (!debugSettings.scriptsFromFiles) return;
  looseDataFolder = debugSettings.basePath;
  looseScripts = std::make_unique<CFolderScriptFiles>(JoinPath(looseDataFolder, "script"));
  looseTables = std::make_unique<CFolderScriptFiles>(JoinPath(looseDataFolder, "csv"));
}

IScriptFiles* CGameApp::ScriptSource() {
  if (looseScripts) return looseScripts.get();
  return &scriptFiles;
}

bool CGameApp::ReloadScript() {
  if (!gameMain.Running() || !game.state.fileName[0]) return false;
  if (!game.ReloadScript()) return false;
  if (looseScripts) scriptWatch.Seen(JoinPath(JoinPath(looseDataFolder, "script"), game.state.fileName));
  g_log.Printf("%s reloaded at statement %d", game.state.fileName, game.state.counter);
  return true;
}

void CGameApp::WatchLooseScript() {
  if (!gameMain.Running() || !game.state.fileName[0]) return;
  if (scriptWatch.Changed(JoinPath(JoinPath(looseDataFolder, "script"), game.state.fileName), TimeGetTime()))
    ReloadScript();
}

bool CGameApp::OnDebugCommand(int command) {
  if (!IsDebugConfiguration()) return false;
  switch (command) {
    case 40049: {
      char text[32];
      std::snprintf(text, sizeof text, "%d", BackBuffer() ? BackBuffer()->FormatCode() : 0);
      if (IHost* host = GetHost()) host->MessageBox(text, "サーフェイスのフォーマット", MB_OK);
      return true;
    }
    default:
      return false;
  }
}
