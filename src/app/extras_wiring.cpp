// The extras in the application: their hooks, the replay of a recollection scene on the game
// screen, and the way back to the recollection when the scene ends.
#include "app/game_app.h"
#include "base/log.h"
#include "platform/clock.h"
#include "platform/host.h"

// Gathers the application's objects and hooks into one ExtrasDeps and gives the same set to all
// four screens. The pointers and the captured this refer to the application itself, so the screens
// may use them only while it lives.
void CGameApp::ConnectExtras() {
  ExtrasDeps d;
  d.tasks = &tasks;
  d.receivers = &window.Receivers();
  d.screen = BackBuffer();
  d.pictures = &pictArc;
  // The transitions have to exist by now, or the screens are given null for both the cross and the
  // scroll.
  d.cross = transitions ? &transitions->ScreenCross() : nullptr;
  d.scroll = transitions ? &transitions->Scroll() : nullptr;
  d.playMusic = [this](const char* file) { gameSound.PlaySystemBgm(file, 1); };
  d.fadeOutMusic = [this](uint32_t ms) { gameSound.StopSystemBgm(1, int(ms)); };
  d.variables = &variableBinding;
  d.tables = &extraTables;
  d.before = &workA;
  d.after = &workB;
  d.enableCommand = [this](int command, bool on) { EnableCommand(command, on); };
  d.setMenuText = [](int command, const char* text) {
    if (IHost* host = GetHost()) host->SetMenuItemText(command, text);
  };
  // A picture is marked as seen by its index, so the name is first looked up in pictureSource.
  d.pictureSeen = [this](const char* name) { return systemData.Seen(pictureSource.PictureIndex(name)); };
  d.setSceneMode = [this](int mode, int number) { gameMain.SetSceneMode(mode, number); };
  d.playScene = [this](const char* file, int number) { return StartSceneReplay(file, number); };
  // The special story, when the game has one, starts from the title as a new game.
  if (scriptArc.Find("special.txt"))
    d.startSpecialStory = [this] { title.StartSpecialStory(); };
  for (CExtrasScreen* screen : {static_cast<CExtrasScreen*>(&extraMenu), static_cast<CExtrasScreen*>(&modeCg),
                                static_cast<CExtrasScreen*>(&modeBgm), static_cast<CExtrasScreen*>(&modeScene)})
    screen->SetDeps(d);
  extraMenu.SetModes(&modeCg, &modeScene, &modeBgm);
}

// Starts a recollection scene on the ordinary game screen. When the script cannot be started it
// returns false before sceneReplay is set, so OnGameScreenEnded does not take a later ending for a
// replay's.
bool CGameApp::StartSceneReplay(const char* file, int sceneNumber) {
  // These pictures are loaded only if they are not there yet, so a second replay does not load
  // them again.
  if (!winParts.HasPixels()) winParts.Load("WIN_PARTS.BMP", &pictArc);
  if (!nameChips.HasPixels()) nameChips.Load("NAMECHIP.BMP", &pictArc);
  if (weather) weather->StopAll();
  if (!gameMain.StartGame(file)) {
    g_log.Printf("%s cannot be started", file);
    return false;
  }
  gameMain.SetSceneMode(1, sceneNumber);
  // This flag is all that tells OnGameScreenEnded where to go back to.
  sceneReplay = true;
  gameSound.StopSystemBgm(0, 0);
  gameMain.Activate();
  // The test keeps the task from being added twice.
  if (!tasks.Contains(&mesWinDraw)) tasks.Add(&mesWinDraw, kPriorityNormal + 1);
  return true;
}

// Both the story and a replay end here. The flag is cleared before the return to the recollection,
// so the next ordinary ending goes to OnStoryFinished again.
void CGameApp::OnGameScreenEnded() {
  if (!sceneReplay) return OnStoryFinished();
  sceneReplay = false;
  // Changes made during the scene are written now instead of waiting for the Tick of a later
  // frame.
  if (!systemFiles.WriteIfChanged(TimeGetTime())) ReportUnwritableSystemFolder();
  if (weather) weather->StopAll();
  tasks.Remove(&mesWinDraw);
  modeScene.ReturnFromScene();
}
