/*
 * Brings the game up, runs its frames, answers keys and menu commands, and saves on the way out.
 * MessageLoop does the start-up in a fixed order, repeats RunFrame until it returns false, and
 * then calls ShutDown. Window messages are sorted by WndProc into OnKeyUp and OnCommand, which
 * mostly post an action to gameMain instead of acting in the middle of a frame. The choices live
 * in systemData, and the menu ticks are drawn from it.
 */
#include "app/game_app.h"

#include <cstdio>

#include "app/data_folder.h"
#include "base/log.h"
#include "graphics/blend_tables.h"
#include "graphics/cpu_features.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/host.h"
#include "platform/input_driver.h"
#include "platform/paths.h"
#include "platform/quit_signals.h"
#include "res/resources.h"

CGameApp* g_app = nullptr;

CGameApp::CGameApp(const CommandLine& cl) : commandLine(cl) {
  DetectCpuFeatures();
  BuildBlendTables();
}

// Another application's pointer is left alone.
CGameApp::~CGameApp() {
  if (g_app == this) g_app = nullptr;
}

void CGameApp::ShowError(const char* text) {
  if (IHost* host = GetHost()) host->MessageBox(text, "ERROR", MB_OK);
}

int CGameApp::MessageLoop() {
  width = ClientWidth();
  height = ClientHeight();
  // For now this is the install path, which ApplyDebugSettings reads from. The final choice is
  // made once loading has succeeded.
  dataDirectory = installation.Data().installPath;
  if (IsDebugConfiguration()) ApplyDebugSettings();
  // The pattern transitions' table is part of the start-up loading: without it the game ends.
  if (!StartupLoading() || !CreateTransitions()) {
    // MirasolMain turns this flag into exit code 1. ShutDown is not called on this path, so
    // settings that were never loaded are not saved over the player's.
    startupFailed = 1;
    StopSound();
    return 0;
  }
  dataDirectory = ChooseDataDirectory(installation.Data().installPath);
  // Only one copy runs, so any temporary found now was left by a write that a crash cut short.
  for (const char* folder : {"sys", "save"}) RemoveStaleTemporaries(JoinPath(dataDirectory, folder));
  if (InputScriptDriver* driver = GetHost() ? GetHost()->InputDriver() : nullptr)
    driver->SetVariableDump([this] { return DumpVariables(); });
  // The menu has to be there before LoadSystemSettings, which ends up setting its ticks.
  window.SetMenu(LoadMenuResource(IsDebugConfiguration() ? kMenuDebug : kMenuShipped));
  LoadSystemSettings();
  tasks.Sweep();
  tasks.Add(&draw, kPriorityFlip);
  fontDraw.Init();
  // Needs the font face that LoadSystemSettings has just read.
  const std::string fontWarning = fontDraw.FaceWarning(systemData.fontFace);
  if (!fontWarning.empty()) {
    std::fprintf(stderr, "mirasol: %s\n", fontWarning.c_str());
    g_log.Printf("%s", fontWarning.c_str());
  }
  LoadSettingFile();
  if (!DirectoryWritable(JoinPath(dataDirectory, "sys"))) ReportUnwritableSystemFolder();
  // Attached after LoadSystemSettings has filled these objects and before the first frame, whose
  // Tick works on them.
  systemFiles.Attach(&systemData, &readFlags, &variableBinding, dataDirectory);
  systemFiles.Remember(TimeGetTime());
  workA.Create(width, height);
  workB.Create(width, height);
  ConnectGameObjects();
  ConnectTitle();
  StartTitleOrStory();
  BringToFront();
  // The debug window does not take the keyboard here, so the game brought to the front above keeps
  // it.
  if (IsDebugConfiguration() && debugSettings.debugWindowShown) OpenDebugWindow(CDebugWindow::kVariablePage, false);

  IHost* host = GetHost();
  Message first;
  // One message is taken before the first frame, so a quit that is already waiting ends the game
  // without running any task.
  if (host && host->PeekMessage(first, true)) {
    if (first.message == WM_QUIT) {
      ShutDown();
      return 0;
    }
    window.WindowProc(first.message, first.wParam, first.lParam);
  }
  while (RunFrame()) {
  }
  ShutDown();
  return 0;
}

// One frame: the tasks first, then the debug tools and the system files, then at most one window
// message. False ends the loop in MessageLoop, which then calls ShutDown.
bool CGameApp::RunFrame() {
  IHost* host = GetHost();
  UpdateWindowTask();
  tasks.Run(0);
  tasks.Run(1);
  tasks.EndFrame();
  // Looked at after the tasks, so a script is not exchanged while the interpreter is in the middle
  // of its frame.
  if (looseScripts) WatchLooseScript();
  FollowDebugWindow();
  if (!systemFiles.Tick(TimeGetTime())) ReportUnwritableSystemFolder();
  Sleep(1);
  // RequestQuit left a question open. OK destroys the window and posts WM_QUIT, which ends the
  // loop once it is taken from the queue; Cancel forgets the question, and with no answer yet it
  // is asked for again next frame.
  if (quitAnswered == 1) {
    if (confirmBox.Answer() == CConfirmBox::kOk) {
      window.Destroy();
      PostQuitMessage();
      quitAnswered = 0;
    } else if (confirmBox.Answer() == CConfirmBox::kCancel) {
      quitAnswered = 0;
    }
  }
  if (!host) return false;
  // A signal ends the game without a question, but still by way of ShutDown, so settings and read
  // marks are saved.
  if (QuitSignalReceived()) {
    g_log.Write("ending on a signal");
    window.Destroy();
    return false;
  }
  host->PumpEvents();
  Message m;
  // An empty queue is the normal case and just goes on to the next frame.
  if (!host->PeekMessage(m, true)) return true;
  if (m.message == WM_QUIT) return false;
  window.WindowProc(m.message, m.wParam, m.lParam);
  return true;
}

void CGameApp::LoadSystemSettings() {
  game.SetScriptFiles(ScriptSource());
  game.SetVariables(&variableBinding);
  game.SetSystemData(&systemData);
  game.SetReadFlags(&readFlags);
  // The tables come from the loose folder when there is one, while ScriptSource made the same
  // choice for the scripts above.
  LoadSystemData(systemData, dataDirectory, &variableBinding,
                 looseTables ? static_cast<IScriptFiles*>(looseTables.get()) : &scriptFiles);
  RefreshMenuChecks();
  if (systemData.displayMode == 1) SetFullScreenCommand(true);
  // Without read flags the story runs as if nothing had been read; the interpreter is not
  // given flags it cannot use.
  // Loose scripts keep no read flags.
  if (looseScripts) {
    game.SetReadFlags(nullptr);
  } else if (!readFlags.LoadReadFlags(dataDirectory, scriptFiles)) {
    // The player is told and the game goes on. The call below takes back the flags handed to the
    // interpreter at the top.
    ShowError("既読が初期化されていません");
    game.SetReadFlags(nullptr);
  }
}

// Runs once the frame loop is over, while the host still exists. Saving comes before the parts are
// stopped and the tasks cleared.
void CGameApp::ShutDown() {
  CloseDebugWindow();
  if (FullScreen()) {
    // displayMode is left as it is, so a player who chose full screen gets it again at the next
    // start.
    draw.SetFullScreen(0);
    RefreshMenuChecks();
  }
  bool saved = SaveSystemData(systemData, dataDirectory, &variableBinding) != 0;
  // The save stands on the left of &&, so the read flags are written even when the system data
  // failed. Their failure counts only if they had been loaded: with loose scripts there are none
  // to lose.
  saved = (readFlags.SaveReadFlags(dataDirectory) != 0 || !readFlags.Loaded()) && saved;
  if (!saved) ReportUnwritableSystemFolder();
  // Released after the saves: a copy started from here on may remove temporaries, and one of them
  // could otherwise belong to a write still going on.
  installation.ReleaseInstance();
  movies.Stop();
  if (gameMain.Running()) gameMain.EndGame();
  StopSound();
  tasks.Clear();
}

void CGameApp::ReportUnwritableSystemFolder() {
  // Tick can fail frame after frame, so the message is given once per run.
  if (unwritableReported_) return;
  unwritableReported_ = true;
  const std::string sys = JoinPath(dataDirectory, "sys");
  std::fprintf(stderr, "mirasol: %s cannot be written: settings and read marks are not being kept\n", sys.c_str());
  g_log.Printf("%s cannot be written: settings and read marks are not being kept", sys.c_str());
}

// Gives one name=value line for each named slot, in slot order. Names are held in code page 932
// and turned into UTF-8 here.
std::string CGameApp::DumpVariables() const {
  std::string text;
  for (int slot = 0; slot < VariableTable::kSlots; ++slot) {
    const VariableSlot& v = variables.At(slot);
    if (v.name[0] == 0) continue;
    text += Cp932ToUtf8(v.name);
    text += '=';
    text += std::to_string(v.value);
    text += '\n';
  }
  return text;
}

void CGameApp::RequestQuit() {
  // A movie holds still while the question is asked and goes on when it is refused.
  movies.Pause();
  confirmBox.Ask("ゲームを終了します、宜しいですか？");
  // Only marks the question as asked; leaving the game is up to RunFrame. The lines below settle
  // just the movie, by the answer known at this moment.
  quitAnswered = 1;
  if (confirmBox.Answer() == CConfirmBox::kOk) movies.Stop();
  else movies.Resume();
}

void CGameApp::SetMenuCheck(int command, bool on) {
  if (IHost* host = GetHost()) host->SetMenuCheck(command, on);
}

void CGameApp::EnableCommand(int command, bool on) {
  IHost* host = GetHost();
  if (!host) return;
  // This entry opens the options, and the four others open single pages of the same dialog, so
  // they are switched together.
  if (command == 40087)
    for (int dependent : {40109, 40110, 40111, 40035}) host->EnableMenuItem(dependent, on);
  host->EnableMenuItem(command, on);
}

void CGameApp::RefreshMenuChecks() {
  bool full = FullScreen();
  SetMenuCheck(40015, !full);
  SetMenuCheck(40016, full);
  // Any value other than 1 shows as no tick.
  for (int command : {40107, 40108, 40038, 40043, 40040, 40113, 40112, 40042, 40082, 40083, 40084, 40085, 40104})
    SetMenuCheck(command, MenuFlag(systemData, command) == 1);
}


// Switches one setting in systemData, then brings the menu and the running parts into line with
// it.
void CGameApp::ToggleSetting(int command) {
  int value = ToggleMenuFlag(systemData, command);
  // A negative result means that the command has no switch, so nothing is changed or ticked.
  if (value < 0) return;
  SetMenuCheck(command, value == 1);
  switch (command) {
    case 40107:
      // 40107 and these three depend on each other. Switching one side may change the other, so
      // its ticks are read back from systemData instead of being worked out here.
      for (int mute : {40108, 40038, 40043}) SetMenuCheck(mute, MenuFlag(systemData, mute) == 1);
      ApplySoundSettings();
      break;
    case 40108:
    case 40038:
    case 40043:
      SetMenuCheck(40107, MenuFlag(systemData, 40107) == 1);
      ApplySoundSettings();
      break;
    case 40083:
    case 1053:
      // Switching the replay loop ends a replay that is going on.
      if (gameMain.voiceReplay) {
        for (int channel = 5; channel <= 7; ++channel) gameSound.Channel(channel).StopNow();
        gameMain.voiceReplay = 0;
      }
      break;
    case 40084:
      if (gameMain.Running()) {
        messageWindow.RefreshNamePlate(game.state);
        // The game screen is asked to draw itself again, or the change would not show on a picture
        // that stands still.
        gameMain.redraw = 1;
      }
      break;
    case 40085:
    case 40104: gameMain.redraw = 1; break;
    default: break;
  }
}

void CGameApp::BringToFront() {
  if (IHost* host = GetHost()) host->BringToFront();
}

// Returns 1 while the game screen or the title runs without waiting for another task, or while a
// movie plays. Keys and menu commands use it so that no dialog is opened on top of another.
int CGameApp::ScreenRunning() {
  if ((gameMain.Running() && !gameMain.WaitingForTask()) || movies.Playing()) return 1;
  return title.Running() && !title.WaitingForTask() ? 1 : 0;
}

bool CGameApp::FullScreen() const { return draw.FullScreen() != 0; }

void CGameApp::SetFullScreenCommand(bool on) {
  if (FullScreen() != on) draw.SetFullScreen(on ? 1 : 0);
  // The ticks follow the state the display really has, so a switch that did not succeed is not
  // shown as done. displayMode is not touched: callers set it only when the player made the
  // choice.
  bool full = FullScreen();
  SetMenuCheck(40015, !full);
  SetMenuCheck(40016, full);
}

void CGameApp::PostGameScreenAction(int action) {
  // With no game running the action is dropped, not kept for later.
  if (gameMain.Running()) gameMain.PostAction(action);
}

void CGameApp::ReturnToTitle(bool) { gameMain.RequestTitleReturn(); }

void CGameApp::OnKeyUp(int key) {
  switch (key) {
    case 'C':
      // The game screen opens the dialog itself at its next frame; another screen gets it
      // at once. Either way it opens once.
      if (ScreenRunning()) {
        if (gameMain.Running()) PostGameScreenAction(kActionOptions);
        else OpenOptionsDialog(1);
      }
      break;
    case 'E': RequestQuit(); break;
    case 'L': {
      IHost* host = GetHost();
      // A key does not pass through the menu, so the item's enabled state has to be asked for
      // here.
      if (host && host->IsMenuItemEnabled(40103) && ScreenRunning()) {
        title.OpenLoad();
        PostGameScreenAction(kActionLoad);
      }
      break;
    }
    case 'T': ReturnToTitle(true); break;
    default: break;
  }
}

void CGameApp::OnCommand(int command) {
  // The debug commands get the first look, and the ones they use never reach the switch below.
  if (OnDebugCommand(command)) return;
  switch (command) {
    case 40088: ReturnToTitle(false); break;
    case 40102:
      if (ScreenRunning()) PostGameScreenAction(kActionSave);
      break;
    case 40103:
      if (ScreenRunning()) {
        title.OpenLoad();
        PostGameScreenAction(kActionLoad);
      }
      break;
    case kCommandFlowChart:
      if (ScreenRunning()) PostGameScreenAction(kActionFlowChart);
      break;
    case 40047: RequestQuit(); break;
    case 40015:
      SetFullScreenCommand(false);
      systemData.displayMode = 0;
      break;
    case 40016:
      SetFullScreenCommand(true);
      systemData.displayMode = 1;
      break;
    case 40107:
    case 40108:
    case 40038:
    case 40043:
    case 40040:
    case 40112:
    case 40113:
    case 40042:
    case 40082:
    case 40083:
    case 1053:
    case 40084:
    case 40085:
    case 40104: ToggleSetting(command); break;
    case 40109: RequestOptionsPage(1); break;
    case 40110: RequestOptionsPage(2); break;
    case 40111: RequestOptionsPage(3); break;
    case 40035: RequestOptionsPage(4); break;
    case 40087: OnKeyUp('C'); break;
    case 40010:
      // Both skip commands post the same action, so the kind has to be set before it.
      gameMain.SetSkipKind(0);
      PostGameScreenAction(kActionToggleSkip);
      break;
    case 40069:
      gameMain.SetSkipKind(1);
      PostGameScreenAction(kActionToggleSkip);
      break;
    case 40076: PostGameScreenAction(kActionToggleAuto); break;
    case 40129: OpenCommandList(); break;
    case 40046:
      if (IHost* host = GetHost()) host->AboutBox(LoadResourceString(kStringWindowTitle), VersionLine());
      break;
    default: break;
  }
}

int CGameApp::WndProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: PostQuitMessage(); return 0;
    case WM_ACTIVATEAPP:
      // Losing the focus leaves full screen, but displayMode keeps the player's choice for the
      // next start.
      if (wParam == 0 && FullScreen()) SetFullScreenCommand(false);
      return 0;
    case WM_KEYUP: OnKeyUp(static_cast<int>(wParam)); return 0;
    case WM_SYSKEYUP:
      if (wParam == VK_RETURN) {
        bool toWindow = systemData.displayMode == 1;
        SetFullScreenCommand(!toWindow);
        systemData.displayMode = toWindow ? 0 : 1;
      }
      return 0;
    case WM_COMMAND: OnCommand(LoWord(wParam)); return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of this value itself, so they are masked off: 0xF063
      // becomes 0xF060, which is SC_CLOSE. The window is not closed here, because the player is
      // asked first.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        RequestQuit();
        return 1;
      }
      if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 1;
      return 0;
    case WM_ERASEBKGND: return 1;
    default: (void)lParam; return 0;
  }
}
