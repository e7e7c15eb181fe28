// The title screen in the application: its hooks, the start of the game from it, the load
// screen it shares with the game, and the return to it when a story ends.
#include "app/game_app.h"

#include <string>

#include "base/log.h"
#include "platform/clock.h"

void CGameApp::ConnectTitle() {
  timedWait.Bind(&tasks, &window.Receivers());
  TitleDeps d;
  d.tasks = &tasks;
  d.receivers = &window.Receivers();
  d.screen = BackBuffer();
  d.pictures = &pictArc;
  d.cross = transitions ? &transitions->ScreenCross() : nullptr;
  d.timedWait = &timedWait;
  d.sound = &gameSound;
  d.variables = &variableBinding;
  d.systemData = &systemData;
  d.before = &workA;
  d.after = &workB;
  d.enableCommand = [this](int command, bool on) { EnableCommand(command, on); };
  d.startGame = [this](const char* file) { return StartStory(file); };
  // A game loaded from the title is already in place on the game screen; it waits, suspended,
  // while the title fades into it, and takes over after the fade.
  d.openLoad = [this] {
    if (!OpenLoad()) return false;
    gameMain.suspended = 1;
    return true;
  };
  // The restored scene; the game screen adds its windows in its first frame.
  d.drawLoadedGame = [this](CDirectDrawSurface* into) {
    CDirectDrawSurface& shown = scene.ScenePicture();
    if (shown.HasPixels()) into->Blt(0, 0, into->Width(), into->Height(), &shown, 0, 0, 0);
  };
  d.resumeLoadedGame = [this] {
    gameMain.suspended = 0;
    gameMain.redraw = 1;
  };
  d.requestQuit = [this] { RequestQuit(); };
  // A skipped movie leaves its flags for the title, which reads them as it starts its logos.
  d.takeMovieEnd = [this] { return movies.ConsumeSkipped(); };
  d.startExtras = [this](CWaitLink& waiter) { return extraMenu.StartExtraMenu(&waiter); };
  title.SetDeps(d);
}

void CGameApp::StartTitleOrStory() {
  // Authors and tests start a story directly, and so does a game that has no title picture;
  // the end of a story comes back to the title where there is one.
  std::string script = commandLine.startScript;
  if (script.empty() && !CTitle::GameHasTitle(pictArc)) script = "main.txt";
  if (script.empty()) {
    title.StartTitle();
    return;
  }
  if (!StartStory(script.c_str())) {
    g_log.Printf("%s cannot be started", script.c_str());
    if (CTitle::GameHasTitle(pictArc)) title.StartTitle();
  }
}

void CGameApp::OnStoryFinished() {
  if (!systemFiles.WriteIfChanged(TimeGetTime())) ReportUnwritableSystemFolder();
  if (weather) weather->StopAll();
  tasks.Remove(&mesWinDraw);
  if (CTitle::GameHasTitle(pictArc)) {
    title.ReturnToTitle();
    return;
  }
  // Without a title the ended story leaves a black picture until the player quits.
  if (CDirectDrawSurface* back = BackBuffer(); back && back->HasPixels()) {
    back->FillRect(0, 0, width, height, 0, 0, 0);
    back->AddDirty(0, 0, width, height);
  }
}
