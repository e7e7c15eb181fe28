// The game's application: owns every manager and screen for the whole run, does the start-up
// loading, runs the frame loop and shuts down in order. Exactly one exists; g_app reaches it
// from the moment the main window exists.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_saves.h"
#include "base/confirm_box.h"
#include "app/installation.h"
#include "app/krv_app.h"
#include "app/script_bindings.h"
#include "audio/game_sound.h"
#include "effects/transitions/transition_set.h"
#include "effects/weather/weather.h"
#include "persist/read_flags.h"
#include "platform/headless/wav_writer.h"
#include "persist/system_data.h"
#include "persist/system_files.h"
#include "resources/archive.h"
#include "screens/date_window.h"
#include "screens/flow_chart.h"
#include "screens/schedule_screen.h"
#include "script/game_main.h"
#include "script/message_window_hook.h"
#include "script/picture_source.h"
#include "script/scene.h"
#include "script/script_engine.h"
#include "resources/script_files.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"
#include "screens/extra_menu.h"
#include "screens/extra_tables.h"
#include "screens/mode_bgm.h"
#include "screens/mode_cg.h"
#include "screens/mode_scene.h"
#include "screens/movies.h"
#include "screens/timed_wait.h"
#include "screens/title.h"
#include "text/backlog_history.h"
#include "text/backlog_ring.h"
#include "text/choice_select.h"
#include "text/font_draw.h"
#include "text/icon_table.h"
#include "text/mes_win_draw.h"
#include "text/message_window.h"
#include "text/name_plates.h"
#include "text/page_draw.h"
#include "platform/paths.h"
#include "tools/debug_settings.h"
#include "tools/debug_window.h"
#include "tools/script_watch.h"

// Actions the game screen takes from the menu and keys (numbers of the game screen's pending
// actions).
enum GameScreenAction {
  kActionOptions = 7,
  kActionSave = 8,
  kActionLoad = 9,
  kActionToggleAuto = 10,
  kActionToggleSkip = 11,
  kActionFlowChart = 6,
};

// The menu command of the flow chart (システム menu).
constexpr int kCommandFlowChart = 40130;

class CGameApp : public CKRVApp {
 public:
  explicit CGameApp(const CommandLine& commandLine);
  ~CGameApp() override;

  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  int MessageLoop() override;

  // The entry point's checks before Run.
  bool CheckSingleInstance() { return installation.CheckSingleInstance(); }
  bool AnotherCopyRunning() const { return installation.AnotherCopyRunning(); }
  bool LookUpInstallation() { return installation.LookUpInstallation(false); }

  // Menu marks and state.
  void SetMenuCheck(int command, bool on);
  void EnableCommand(int command, bool on);
  void RefreshMenuChecks();
  void BringToFront();
  // 1 when the game screen, the title screen or a movie runs and is not waiting.
  int ScreenRunning();
  void SetFullScreenCommand(bool on);
  bool FullScreen() const;

  // The quit question of the menu, the close box and the key E.
  void RequestQuit();
  // Start-up loading: archives and tables. 1 on success; a failure has shown its message.
  int StartupLoading();
  // "sys/setting.ini": read movieSkip, or create the file with "OFF".
  void LoadSettingFile();
  // Every named variable as name=value lines, UTF-8 (the input script's "vars").
  std::string DumpVariables() const;

  // The save manager in save mode over the running game.
  void OpenSave();
  // The save manager in load mode (the menu's ロード, the L key, the ロード button and the
  // title's Load): true when a game was loaded, which then runs on the game screen.
  bool OpenLoad();
  // The game screen takes up the state a load has just put in place. False when it cannot.
  bool StartLoadedGame();
  // The system data and read flags to disk when they changed (a failure is reported once).
  void WriteSystemFiles();

  CConfirmBox confirmBox;
  CInstallation installation;
  CArchive scriptArc, pictArc, bgmArc, seArc, voiceArc;
  VariableTable variables;
  CVariableBinding variableBinding{variables};
  CArchiveScriptFiles scriptFiles{scriptArc};
  SystemData systemData;
  CReadFlags readFlags;
  // Writes the two above when they changed: on return to the title and once a minute.
  CSystemFiles systemFiles;
  ScriptEngine game;
  CFontDraw fontDraw;
  CIconTable icons;
  CIconPictures iconPictures{&icons, &pictArc};
  CNamePlateTable namePlates;
  CArchivePictureSource pictureSource{&pictArc};
  CScene scene;
  CMessageWindow messageWindow;
  CMessageWindowHook messageWindowHook{messageWindow};
  CMesWinDraw mesWinDraw;
  CSelect select;
  CGameSound gameSound;
  std::unique_ptr<CTransitionSet> transitions;
  std::unique_ptr<CWeather> weather;
  CGameMain gameMain;
  CScriptBindings bindings{*this};
  CGameSaves saves{*this};
  // The two movie players of MoviePlay.
  CMovies movies;
  // The screens the story opens: the date card, the schedule screen and the flow chart.
  CDateWindow dateWindow;
  CScheduleScreen schedule;
  CFlowChart flowChart;
  CTimedWait timedWait;
  CTitle title;
  // The extras: their tables, the menu and its three modes.
  ExtraTables extraTables;
  CExtraMenu extraMenu;
  CModeCg modeCg;
  CModeBgm modeBgm;
  CModeScene modeScene;
  // The game screen replays a scene of the recollection; its end returns there.
  bool sceneReplay = false;
  // The before and after pictures of the screens' transitions; the window parts' pictures.
  CDirectDrawSurface workA, workB, winParts, nameChips;
  // The backlog: the ring the message window fills and the screen that shows it.
  CBacklogRing backlogRing;
  CHistory history;
  // Tables read at start-up for the message window, scene composition and name plates.
  std::vector<uint8_t> iconTable, highlightTable, namePlateTable;
  // Loose data files instead of the archives (debug configuration only; empty when shipped).
  std::string looseDataFolder;
  // The debug configuration: its settings (all zero when shipped), the loose scripts and tables,
  // and what the watch of the current loose script last saw.
  DebugSettings debugSettings;
  // The folder debug.ini was read from, where the window's shown or hidden state is kept.
  std::string debugSettingsFolder;
  std::unique_ptr<CFolderScriptFiles> looseScripts, looseTables;
  // The debug window while it is open beside the game (its logic, and the host's window).
  std::unique_ptr<CDebugWindow> debugWindow;
  std::unique_ptr<IModelessDialog> debugWindowBeside;
  uint32_t debugWindowRefreshed = 0;
  CScriptWatch scriptWatch{FileChangeStamp};
  // Where scripts come from: the loose folder in the debug configuration, else Script.arc.
  IScriptFiles* ScriptSource();
  // Re-reads the current script from its loose file (the menu's reload, and a change on disk).
  bool ReloadScript();
  CommandLine commandLine;
  int quitAnswered = 0;
  int movieSkip = 0;
  std::string currentBgm;
  // Where sys/ and save/ live: the game folder, or the player's own folder when it is read-only.
  std::string dataDirectory;

 protected:
  void InitSound() override;
  void StopSound();
  // Runs one frame of the loop: the two task phases, the deferred deletes, the quit answer and at
  // most one window message. False once WM_QUIT has been taken.
  bool RunFrame();
  void ShutDown();
  // An action for the game screen; taken only while the game screen runs.
  void PostGameScreenAction(int action);
  // The options dialog at page 1–4, modal; applying it puts the settings into effect.
  void OpenOptionsDialog(int page);
  void ApplyOptions(int voiceReplayAtOpening);
  // The menu's option pages: through the game screen while it runs, else at once.
  void RequestOptionsPage(int page);
  void OpenCommandList();
  void ReturnToTitle(bool keepMusicRoom);
  void OnKeyUp(int key);
  void OnCommand(int command);
  // A menu toggle of the system data: flip it, follow with the marks and apply its effect.
  void ToggleSetting(int command);
  // The settings, system data and read flags at start-up.
  void LoadSystemSettings();
  void ApplySoundSettings();
  // Wires the interpreter, the scene, the message windows, the choices, the sound and the
  // transitions together once the display and the archives exist.
  void ConnectGameObjects();
  // The transition objects and their table "InstantChange.csv"; false when it cannot be read.
  bool CreateTransitions();
  // Starts the story at a script file.
  bool StartStory(const char* file);
  // A story has ended: back to the title menu.
  void OnStoryFinished();
  // The title's hooks into the application.
  void ConnectTitle();
  // Start-up: the logo and title sequence, or the story named on the command line.
  void StartTitleOrStory();
  // The game screen has stopped: back to the recollection after a replayed scene, else as
  // OnStoryFinished.
  void OnGameScreenEnded();
  // The extras screens' hooks into the application.
  void ConnectExtras();
  // A scene of the recollection on the game screen in scene mode.
  bool StartSceneReplay(const char* file, int sceneNumber);
  // The message-window task follows the game screen: windows shown, a transition running.
  void UpdateWindowTask();
  // The game screen's requests for the screens it does not draw itself; true when one opened.
  bool OpenGameScreen(int action);
  // The flow chart's menu item is enabled while it could open.
  void UpdateFlowChartCommand();
  void ConnectScreens();
  void ShowError(const char* text);
  // Debug configuration: reads debug.ini and switches the log, the diagnostics, the loose files
  // and the per-command stops on as it says.
  void ApplyDebugSettings();
  // Once a second: reloads the current loose script when its file changed on disk.
  void WatchLooseScript();
  // The debug window at a page (1 variables, 2 scripts), beside the game; takeKeyboard: it
  // comes to the front with the keyboard (from the menu), else the game keeps it (start-up).
  // Opening it, and the player closing it, is kept in debug.ini.
  void OpenDebugWindow(int page, bool takeKeyboard);
  // Once a frame while the debug window is open: its end when the player closed it, and now
  // and then the values it shows.
  void FollowDebugWindow();
  // Closes the debug window at the end of the run; debug.ini keeps it shown.
  void CloseDebugWindow();
  // Keeps the debug window's state in debug.ini when it changed.
  void RecordDebugWindowShown(int shown);
  void OpenTaskViewer();
  // The debug menu's commands; false for other ids.
  bool OnDebugCommand(int command);
  // A start-up failure: the message box, and on standard error its text and the detail (the
  // folder searched and the file missed).
  void StartupError(const char* text, const std::string& detail);
  std::string TableDetail(const char* name) const;
  // Tells the player once per run (standard error and the log) that sys/ cannot be written.
  void ReportUnwritableSystemFolder();
  bool unwritableReported_ = false;

  std::unique_ptr<CVirtualSoundPump> soundPump_;
  int flowChartCommandEnabled_ = -1;
};

extern CGameApp* g_app;
