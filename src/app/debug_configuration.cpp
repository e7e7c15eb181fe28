// The debug configuration of the game application: debug.ini, loose scripts and tables, the
// log and the diagnostics switched on, the reload of an edited script, and the debug menu.
#include <algorithm>
#include <cstdio>

#include "app/game_app.h"
#include "base/diagnostics.h"
#include "base/log.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "tools/debug_window.h"
#include "tools/surface_view.h"
#include "tools/task_viewer.h"

namespace {

// Only the all-lower and all-upper spellings count, so "a.Txt" is refused. The size test also
// refuses a bare ".txt".
bool EndsWithTxt(const std::string& name) {
  return name.size() > 4 && (name.compare(name.size() - 4, 4, ".txt") == 0 || name.compare(name.size() - 4, 4, ".TXT") == 0);
}

// basePath and its script/ folder, made when missing.
bool MakeFolderFor(const std::string& basePath, const std::string& folder) {
  if (DirectoryExists(folder)) return true;
  if (!DirectoryExists(basePath)) MakeDirectory(basePath);
  return MakeDirectory(folder);
}

}  // namespace

// MessageLoop calls this while dataDirectory is still the install path. It keeps that path in
// debugSettingsFolder because dataDirectory may later move to the player's own folder, and
// RecordDebugWindowShown must write back to where the settings were read.
void CGameApp::ApplyDebugSettings() {
  debugSettingsFolder = dataDirectory;
  ReadDebugSettings(debugSettings, debugSettingsFolder);
  g_log.SetPath(JoinPath(dataDirectory, "errorlog.txt"));
  g_log.SetMode(1);
  SetDiagnosticsToStderr(true);
  game.stopPerCommand = debugSettings.stopPerCommand;
  // looseScripts and looseTables stay null from here on, and their being set is what switches the
  // other methods to loose files: ScriptSource, LoadSystemSettings and the watch in RunFrame.
  if (!debugSettings.scriptsFromFiles) return;
  looseDataFolder = debugSettings.basePath;
  looseScripts = std::make_unique<CFolderScriptFiles>(JoinPath(looseDataFolder, "script"));
  looseTables = std::make_unique<CFolderScriptFiles>(JoinPath(looseDataFolder, "csv"));
}

// The caller gets a borrowed pointer to an object this application owns. Loose scripts win over
// the archive whenever they are set.
IScriptFiles* CGameApp::ScriptSource() {
  if (looseScripts) return looseScripts.get();
  return &scriptFiles;
}

// Serves both the debug window's button and WatchLooseScript. It returns false when no game is
// running, no script is named or the interpreter refuses.
bool CGameApp::ReloadScript() {
  if (!gameMain.Running() || !game.state.fileName[0]) return false;
  if (!game.ReloadScript()) return false;
  // The watch is told of this reload, so that one asked for by hand is not taken for a fresh edit
  // at the next frame.
  if (looseScripts) scriptWatch.Seen(JoinPath(JoinPath(looseDataFolder, "script"), game.state.fileName));
  g_log.Printf("%s reloaded at statement %d", game.state.fileName, game.state.counter);
  return true;
}

void CGameApp::WatchLooseScript() {
  if (!gameMain.Running() || !game.state.fileName[0]) return;
  if (scriptWatch.Changed(JoinPath(JoinPath(looseDataFolder, "script"), game.state.fileName), TimeGetTime()))
    ReloadScript();
}

void CGameApp::OpenDebugWindow(int page, bool takeKeyboard) {
  IHost* host = GetHost();
  if (!host) return;
  // A window that is still open is reused: only its page changes, and the list of scripts gathered
  // when it was opened stays.
  if (debugWindowBeside && !debugWindowBeside->Ended()) {
    debugWindow->ShowPage(page);
    if (takeKeyboard) debugWindowBeside->BringToFront();
    return;
  }
  // Clears away a window that has ended but was not yet collected by FollowDebugWindow, in the
  // order its host window needs.
  CloseDebugWindow();
  CDebugWindow::Services services;
  const std::string looseFolder = JoinPath(debugSettings.basePath, "script");
  if (looseScripts) {
    for (const std::string& name : ListFolder(looseFolder))
      if (EndsWithTxt(name)) services.scripts.push_back(name);
  } else {
    // An entry is listed only when a lookup of its name leads back to that same entry, so a name
    // held twice in the index shows up once, as the one that would really be read.
    for (const ArchiveEntry& e : scriptArc.Entries())
      if (EndsWithTxt(e.name) && scriptArc.Find(e.name) == &e) services.scripts.push_back(e.name);
  }
  services.reload = [this] { return ReloadScript(); };
  // Copying needs an open archive to read from and a base path to write under. Without both the
  // hook stays unset.
  if (scriptArc.IsOpen() && debugSettings.basePath[0]) {
    // The folder is captured by value because the hook is called long after this function has
    // returned.
    services.copy = [this, looseFolder](const std::string& name) -> std::string {
      // Names come from the archive's index: nothing may lead outside the folder.
      if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return "このスクリプトはコピーできません";
      const std::string target = JoinPath(looseFolder, name);
      // An existing file is never overwritten, which protects a script that has already been
      // edited.
      if (FileExists(target)) return target + " は既にあります";
      uint32_t size = 0;
      std::string text;
      if (scriptArc.GetSize(name.c_str(), size)) {
        text.resize(size);
        // A failed read empties the text, so the test below refuses it and no file of zero bytes
        // is written over the name.
        if (size && !scriptArc.Read(name.c_str(), text.data(), text.size())) text.clear();
      }
      if (text.empty() || !MakeFolderFor(debugSettings.basePath, looseFolder) ||
          !WriteFileAtomically(target, text.data(), text.size()))
        return target + " に書き込めませんでした";
      return target + " にコピーしました";
    };
  }
  services.beside = host->MainWindowFrame();
  host->GetDesktopSize(services.desktopWidth, services.desktopHeight);
  // The services are moved away here, so everything in them must be filled in above this line.
  debugWindow = std::make_unique<CDebugWindow>(variables, game, std::move(services), page);
  // The host's window works on *debugWindow, so the logic is made first and has to outlive it.
  debugWindowBeside = host->OpenModelessDialog(CDebugWindow::Template(), *debugWindow);
  if (!debugWindowBeside) {
    // A host without windows beside the game shows it as a dialog.
    host->RunModalDialog(CDebugWindow::Template(), *debugWindow);
    debugWindow.reset();
    return;
  }
  debugWindowRefreshed = TimeGetTime();
  // Recorded only for a window beside the game. The dialog path has returned by now, so it never
  // causes a window to be opened at the next start.
  RecordDebugWindowShown(1);
  if (takeKeyboard) debugWindowBeside->BringToFront();
}

void CGameApp::FollowDebugWindow() {
  if (!debugWindowBeside) return;
  // Here the player closed the window, and that is remembered. ShutDown calls CloseDebugWindow
  // alone, so a window still open at the end of the game comes back at the next start.
  if (debugWindowBeside->Ended()) {
    CloseDebugWindow();
    RecordDebugWindowShown(0);
    return;
  }
  // A few times a second is enough to follow the story by eye.
  constexpr uint32_t kRefreshMs = 250;
  const uint32_t now = TimeGetTime();
  // Unsigned subtraction stays right when the clock wraps: from 4294967200 to 100 it gives 196,
  // which is still below 250.
  if (now - debugWindowRefreshed < kRefreshMs) return;
  debugWindowRefreshed = now;
  debugWindow->Refresh();
}

void CGameApp::CloseDebugWindow() {
  debugWindowBeside.reset();  // the host's window first: it calls the logic
  debugWindow.reset();
}

void CGameApp::RecordDebugWindowShown(int shown) {
  // An unchanged state costs no write to disk.
  if (debugSettings.debugWindowShown == shown) return;
  debugSettings.debugWindowShown = shown;
  if (!WriteDebugSettings(debugSettings, debugSettingsFolder))
    g_log.Printf("%s cannot be written: the debug window's state is not kept",
                 JoinPath(JoinPath(debugSettingsFolder, "debugdata"), "debug.ini").c_str());
}

void CGameApp::OpenTaskViewer() {
  IHost* host = GetHost();
  if (!host) return;
  CTaskViewer::Sources sources;
  sources.tasks = &Tasks();
  sources.state = &game.state;
  sources.scene = &scene;
  sources.backBuffer = BackBuffer();
  // The host pointer is captured by value. The view can live on the stack because the dialog is
  // modal and has ended before the hook returns.
  sources.showSurface = [host](const CDirectDrawSurface* surface, const std::string& title) {
    CSurfaceView view(surface, title);
    host->RunModalDialog(CSurfaceView::Template(), view);
  };
  // At the cursor, as a context window over the scene.
  int cursorX = 0, cursorY = 0;
  host->GetCursorPos(cursorX, cursorY);
  const HostRect frame = host->MainWindowFrame();
  // The cursor is added to the frame's corner, and a negative position counts as 0: with the frame
  // at 200 and the cursor at -15 the viewer opens at 200.
  sources.x = frame.left + std::max(0, cursorX);
  sources.y = frame.top + std::max(0, cursorY);
  host->GetDesktopSize(sources.desktopWidth, sources.desktopHeight);
  CTaskViewer viewer(std::move(sources));
  host->RunModalDialog(CTaskViewer::Template(), viewer);
}

// True means the command is used up and OnCommand looks no further. Outside the debug
// configuration every command is passed on.
bool CGameApp::OnDebugCommand(int command) {
  if (!IsDebugConfiguration()) return false;
  switch (command) {
    case 40019:
      OpenDebugWindow(CDebugWindow::kScriptPage, true);
      return true;
    case 40021:
      OpenTaskViewer();
      return true;
    case 40049: {
      char text[32];
      // Without a back buffer the code shown is 0.
      std::snprintf(text, sizeof text, "%d", BackBuffer() ? BackBuffer()->FormatCode() : 0);
      if (IHost* host = GetHost()) host->MessageBox(text, "サーフェイスのフォーマット", MB_OK);
      return true;
    }
    default:
      return false;
  }
}
