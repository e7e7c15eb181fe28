// The application's game objects wired together: the interpreter with its hooks, the scene,
// the message windows, the choices, the sound and the transitions, and the start of a story.
#include "app/game_app.h"
#include "base/log.h"
#include "effects/effect_tables.h"
#include "platform/clock.h"
#include "platform/headless/wav_writer.h"
#include "platform/host.h"
#include "platform/null_sound_output.h"
#include "platform/sound_output.h"

// The sound mix gets one of three consumers: the virtual clock's pump on a headless host, the real
// audio output, or the null output when the real one cannot start. Without a sound device the
// method returns before choosing, so none is started, though the receiver stays registered.
void CGameApp::InitSound() {
  sound.Init(window.Handle());
  window.Receivers().AddReceiver(&sound, 0);
  CSoundDeviceStandIn* device = sound.Device();
  if (!device) return;
  IHost* host = GetHost();
  if (host && host->IsHeadless()) {
    soundPump_ = std::make_unique<CVirtualSoundPump>(*device, TimeGetTime());
    // The pump then advances with the virtual clock rather than real time. StopSound removes this
    // listener again.
    soundPump_->InstallClockListener();
    if (!commandLine.audioOut.empty() && !soundPump_->WriteWav(commandLine.audioOut))
      g_log.Printf("%s cannot be written", commandLine.audioOut.c_str());
  } else if (!StartSoundOutput(*device)) {
    // Without an audio device the mix is still pulled at the real rate, so that sounds end
    // on time and auto mode waits for voices as long as with sound.
    g_log.Write("no audio device: the game runs silently");
    StartNullSoundOutput(*device);
  }
}

// Both outputs are stopped without asking which one InitSound started. The pump exists only after
// a headless start.
void CGameApp::StopSound() {
  StopSoundOutput();
  StopNullSoundOutput();
  if (soundPump_) {
    soundPump_->CloseWav();
    // The clock must let go of its listener before the pump is destroyed, or a later clock step
    // would reach a deleted object.
    SetVirtualClockListener(nullptr, nullptr);
    soundPump_.reset();
  }
}

// Must run before ConnectGameObjects, which uses the transitions object without testing it. The
// object stays in place even when the table cannot be read and the result is false.
bool CGameApp::CreateTransitions() {
  TransitionEnv env;
  env.tasks = &tasks;
  env.receivers = &window.Receivers();
  env.pictures = &pictArc;
  env.scene = &bindings;
  // The scene is settled again when a transition or effect ends and the weather draws again;
  // the last frame stays on the screen until the game screen repaints for its next reason.
  env.onEnd = [this] { scene.sceneUpdating = 0; };
  transitions = std::make_unique<CTransitionSet>(env, &GetEffectTables(), width, height);
  // With no loose folder the table comes from the script archive. Otherwise the archive is passed
  // as null and the folder is used.
  return transitions->LoadInstantChange(looseDataFolder.empty() ? &scriptArc : nullptr, looseDataFolder) == 1;
}

// Needs the back buffer, the created transitions, the opened archives and the three start-up
// tables. What is handed out is mostly addresses of the application's own members, so those
// members must not be moved or replaced while the game objects are in use.
void CGameApp::ConnectGameObjects() {
  weather = std::make_unique<CWeather>(tasks, BackBuffer(), &pictArc);
  weather->SetNumberReader([this](const char* text) { return variableBinding.Evaluate(text); });
  // This is the same flag that the end callback in CreateTransitions clears, so weather and
  // transitions share one view of whether the scene is being updated.
  weather->SetSceneUpdateFlag(&scene.sceneUpdating);

  scene.Bind(&game.state, &pictureSource, &systemData);
  scene.SetMaskTable(ParsePictureMaskTable(std::string(highlightTable.begin(), highlightTable.end())));
  icons.Parse(iconTable.data(), iconTable.size());
  namePlates.Parse(namePlateTable.data(), namePlateTable.size());
  game.SetScene(&scene);
  ScriptHooks& hooks = game.Hooks();
  hooks.messageWindow = &messageWindowHook;
  hooks.choices = &gameMain;
  hooks.transitions = &bindings;
  hooks.sound = &bindings;
  hooks.weather = &bindings;
  hooks.gameScreen = &gameMain;
  hooks.movies = &movies;
  hooks.date = &bindings;
  hooks.schedule = &bindings;

  MessageWindowDeps deps;
  deps.font = &fontDraw;
  deps.options = &systemData;
  deps.icons = &icons;
  deps.iconPictures = &iconPictures;
  deps.slots = &bindings;
  deps.namePlates = &namePlates;
  deps.nameChips = &nameChips;
  deps.winParts = &winParts;
  deps.backlog = &backlogRing;
  messageWindow.SetDeps(deps);
  mesWinDraw.Bind(&messageWindow, &game.state, BackBuffer());

  gameSound.Bind(&sound, &tasks, &window.Receivers());
  // The voice archive may be absent; null then tells the sound object that there is none. The
  // backlog gets the same treatment below.
  gameSound.BindArchives(&bgmArc, &seArc, voiceArc.IsOpen() ? &voiceArc : nullptr);
  ApplySoundSettings();

  GameMainDeps g;
  g.engine = &game;
  g.scene = &scene;
  g.window = &messageWindow;
  g.select = &select;
  g.transitions = transitions.get();
  g.sound = &gameSound;
  g.options = &systemData;
  g.draw = &draw;
  g.tasks = &tasks;
  g.receivers = &window.Receivers();
  g.pictures = &pictArc;
  g.confirm = &confirmBox;
  g.icons = &icons;
  // The game screen's end is not necessarily a return to the title: OnGameScreenEnded goes back to
  // the recollection after a replayed scene.
  g.onReturnToTitle = [this] { OnGameScreenEnded(); };
  g.backlog = &history;
  g.openScreen = [this](int action) { return OpenGameScreen(action); };
  gameMain.SetDeps(g);
  ConnectScreens();

  MovieEnv m;
  m.tasks = &tasks;
  m.receivers = &window.Receivers();
  m.draw = &draw;
  m.sound = sound.Device();
  // The mute setting is read at each call, so a change in the options counts without binding the
  // movies again.
  m.soundMuted = [this] { return systemData.allMute != 0; };
  movies.Bind(m, installation.Data().installPath, &gameMain.waitLink, &movieSkip);

  HistoryDeps h;
  h.ring = &backlogRing;
  h.backBuffer = BackBuffer();
  h.scenePicture = &scene.ScenePicture();
  h.winParts = &winParts;
  h.nameChips = &nameChips;
  h.namePlates = &namePlates;
  h.font = &fontDraw;
  h.options = &systemData;
  h.icons = &iconPictures;
  h.tasks = &tasks;
  h.receivers = &window.Receivers();
  h.voices = voiceArc.IsOpen() ? &voiceArc : nullptr;
  h.sound = &sound;
  h.gameTask = &gameMain;
  h.gameReceiver = &gameMain;
  // While the backlog is open, drawing of the message window is suspended by a flag and the
  // weather through its task priority. The range passed begins and ends at the weather's priority,
  // so tasks at other priorities keep running.
  h.pauseGame = [this](bool paused) { mesWinDraw.suspended = paused ? 1 : 0; };
  h.pauseWeather = [this](bool paused) { tasks.SetSuspended(kPriorityWeather, kPriorityWeather, paused ? 1 : 0); };
  h.pendingActions = [this] { gameMain.RunPendingAction(); };
  history.SetDeps(h);
  ConnectExtras();
}

// Copies the current settings to the game sound. It runs at wiring time and again after the
// options are applied; the overall mute travels beside the separate mutes and is not merged into
// them here.
void CGameApp::ApplySoundSettings() {
  SoundSettings s;
  s.seLevel = systemData.seVolume;
  s.bgmLevel = systemData.bgmVolume;
  s.voiceLevel = systemData.voiceVolume;
  s.seMute = systemData.seMute;
  s.bgmMute = systemData.bgmMute;
  s.voiceMute = systemData.voiceMute;
  s.allMute = systemData.allMute;
  s.lowerMusicDuringVoice = systemData.lowerMusicDuringVoice;
  gameSound.ApplySoundSettings(s);
}

// The date card, schedule and flow chart receive the same dependencies. The callbacks read skip
// and scene mode when called, so the screens see the present state and not that of start-up.
void CGameApp::ConnectScreens() {
  ScreenDeps s;
  s.tasks = &tasks;
  s.receivers = &window.Receivers();
  s.backBuffer = BackBuffer();
  s.pictures = &pictArc;
  s.font = &fontDraw;
  s.options = &systemData;
  s.variables = &variableBinding;
  s.cross = &transitions->ScreenCross();
  s.gameReceiver = &gameMain;
  s.skipping = [this] { return gameMain.skipMode != 0; };
  s.enableCommand = [this](int command, bool on) { EnableCommand(command, on); };
  s.inRecollection = [this] { return gameMain.sceneMode != 0; };
  dateWindow.SetDeps(s);
  schedule.SetDeps(s);
  flowChart.SetDeps(s);
}

// True means the request was dealt with here, even if nothing opened. Action 3 opens options page
// 3 and kActionOptions (7) opens page 1, while kActionToggleAuto (10) matches no case and returns
// false.
bool CGameApp::OpenGameScreen(int action) {
  if (action == kActionSave) {
    OpenSave();
    return true;
  }
  if (action == kActionLoad) {
    OpenLoad();
    return true;
  }
  if (action >= 1 && action <= 4) {
    OpenOptionsDialog(action);
    return true;
  }
  if (action == kActionOptions) {
    OpenOptionsDialog(1);
    return true;
  }
  if (action == kActionFlowChart) {
    // Not available: the request is dropped (the menu item is greyed then).
    if (flowChart.OpenFromGame(gameMain.waitLink)) UpdateFlowChartCommand();
    return true;
  }
  return false;
}

// The menu is touched only when the state changes. The remembered value starts at -1, which equals
// neither 0 nor 1, so the first call sets the item whatever the state is.
void CGameApp::UpdateFlowChartCommand() {
  // As the command acts only while the game screen runs and waits for nothing, the item is
  // greyed during transitions and the other screens too.
  const int enabled = ScreenRunning() && !flowChart.IsOpen() && flowChart.IsAvailable() ? 1 : 0;
  if (enabled == flowChartCommandEnabled_) return;
  flowChartCommandEnabled_ = enabled;
  EnableCommand(kCommandFlowChart, enabled != 0);
}

void CGameApp::UpdateWindowTask() {
  UpdateFlowChartCommand();
  // The screens draw the whole back buffer themselves; the windows stay under them.
  const bool screenShown = dateWindow.Running() || schedule.Running() || flowChart.IsOpen();
  mesWinDraw.windowVisible =
      gameMain.Running() && !gameMain.windowsHidden && systemData.windowShown && !screenShown ? 1 : 0;
  // The transitions are tested for null because they are created separately from the window task.
  mesWinDraw.effectRunning = transitions && transitions->AnyRunning() ? 1 : 0;
  // The game screen draws the wait mark itself, over the area it restores from its screen.
  mesWinDraw.waitingForClick = 0;
}

// Weather stops before the new script starts, so a failed start returns false with the weather
// already gone. The two window pictures are loaded only while they have no pixels, so later
// stories reuse them.
bool CGameApp::StartStory(const char* file) {
  if (!winParts.HasPixels()) winParts.Load("WIN_PARTS.BMP", &pictArc);
  if (!nameChips.HasPixels()) nameChips.Load("NAMECHIP.BMP", &pictArc);
  if (weather) weather->StopAll();
  if (!gameMain.StartGame(file)) return false;
  // Scene mode 0 marks ordinary play; the screens take any other value as the recollection.
  gameMain.SetSceneMode(0, 0);
  gameMain.Activate();
  // The window task may remain from an earlier story, so it is added only when missing, to avoid
  // running it twice.
  if (!tasks.Contains(&mesWinDraw)) tasks.Add(&mesWinDraw, kPriorityNormal + 1);
  return true;
}

void CGameApp::WriteSystemFiles() {
  if (!systemFiles.WriteIfChanged(TimeGetTime())) ReportUnwritableSystemFolder();
}

// The last argument, 0, selects save mode; OpenLoad passes 1. The dialog is modal, so the redraw
// is requested after it has closed.
void CGameApp::OpenSave() {
  IHost* host = GetHost();
  if (!host) return;
  CSaveManager manager(saves, systemData, 0);
  host->RunModalDialog(SaveManagerDialog(), manager);
  gameMain.redraw = 1;
}

// The saves object handed to the manager resumes the game within its own LoadFrom, so a successful
// load needs no further start here.
bool CGameApp::OpenLoad() {
  IHost* host = GetHost();
  if (!host) return false;
  CSaveManager manager(saves, systemData, 1);
  host->RunModalDialog(SaveManagerDialog(), manager);
  gameMain.redraw = 1;
  return manager.loaded != 0;
}

// Called by CGameSaves::LoadFrom once the script state has been filled. It follows StartStory, but
// resumes from that state instead of starting a script file; false makes the load count as
// damaged.
bool CGameApp::StartLoadedGame() {
  if (!winParts.HasPixels()) winParts.Load("WIN_PARTS.BMP", &pictArc);
  if (!nameChips.HasPixels()) nameChips.Load("NAMECHIP.BMP", &pictArc);
  if (weather) weather->StopAll();
  if (!gameMain.ResumeLoadedGame()) return false;
  // The old weather was stopped above; the saved weather is put back only after the resume has
  // succeeded.
  if (weather) weather->Restore(game.state.weather);
  gameMain.SetSceneMode(0, 0);
  gameMain.Activate();
  if (!tasks.Contains(&mesWinDraw)) tasks.Add(&mesWinDraw, kPriorityNormal + 1);
  // StartStory does not enable these four commands; a load does it itself.
  for (int command : {40088, 40102, 40103, 40087}) EnableCommand(command, true);
  return true;
}
