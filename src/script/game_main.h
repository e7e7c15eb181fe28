// The story screen: each frame it draws the game screen, feeds the reader's input to the
// message window, the choices and the system buttons, advances the reveal of text, runs the
// interpreter when nothing is pending and reacts to the reason it stopped; it drives auto
// mode, skip mode, hiding the windows and the return to the title.
#pragma once
#include <cstdint>
#include <functional>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "graphics/surface.h"
#include "script/script_hooks.h"
#include "script/system_buttons.h"
#include "text/backlog.h"

class CArchive;
class CConfirmBox;
class CDraw;
class CGameSound;
class CIconTable;
class CMessageWindow;
class CScene;
class CSelect;
class CTransitionSet;
class ScriptEngine;
struct SystemData;

// A timer that expires once more than its duration has passed.
struct GameTimer {
  int running = 0;
  uint32_t start = 0;
  uint32_t duration = 0;
  void Start(uint32_t now, uint32_t ms) { running = 1, start = now, duration = ms; }
  void Stop() { running = 0; }
  bool Expired(uint32_t now) const { return running && now - start > duration; }
};

struct GameMainDeps {
  ScriptEngine* engine = nullptr;
  CScene* scene = nullptr;
  CMessageWindow* window = nullptr;
  CSelect* select = nullptr;
  CTransitionSet* transitions = nullptr;
  CGameSound* sound = nullptr;
  SystemData* options = nullptr;
  CDraw* draw = nullptr;
  CTaskManager* tasks = nullptr;
  CMsgReceiverList* receivers = nullptr;
  CArchive* pictures = nullptr;
  CConfirmBox* confirm = nullptr;
  const CIconTable* icons = nullptr;
  IBacklog* backlog = nullptr;
  // The screens the game screen only requests (options pages 1–4, backlog 5, flow chart 6,
  // save 8, load 9); true when one was opened.
  std::function<bool(int action)> openScreen;
  // The story has ended (end marker, title return): what comes next.
  std::function<void()> onReturnToTitle;
};

class CGameMain : public CTask, public CMsgReceiver, public IGameScreenHook, public IChoiceHook {
 public:
  CGameMain();
  void SetDeps(const GameMainDeps& deps) { deps_ = deps; }

  // A new game from the script file: the state reset, the script loaded, the window parts and
  // the scene at their start. 1, or 0 when the script cannot be loaded.
  int StartGame(const char* file);
  // After a saved game was loaded into the state: the script reloaded at the saved statement,
  // the scene, the windows with their pages (revealed, waiting for a click), the name plate and
  // the sound channels rebuilt from the state; a choice that waited at the save waits again.
  // The backlog and the screen's own flags start afresh. 1, or 0 when the script cannot be
  // loaded.
  int ResumeLoadedGame();
  // Takes input and runs from the next frame on, at 30 frames per second.
  void Activate();
  void SetSceneMode(int mode, int scene);
  // Stops the sound, frees the scene's pictures and suspends the screen.
  void EndGame();
  bool Running() const { return active_ && !suspended; }
  bool WaitingForTask() const { return waitLink.waiting != 0; }

  int DrawScreen();
  int GameFrame();
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // From the menu and the application: an action for the next frame (1–12).
  void PostAction(int action);
  // Carries out a posted action now (the backlog does so every frame while it is open).
  void RunPendingAction();
  // The menu's and the T key's return to the title: asks first.
  void RequestTitleReturn();
  // Skip kind of the menu's message skip (0) or the hidden command (1).
  void SetSkipKind(int kind) { skipKind = kind; }

  // IGameScreenHook
  void OnSystemIcon(ScriptEngine& engine, bool on) override;
  void OnTitleReturn(ScriptEngine& engine) override;
  void OnStoryEnd(ScriptEngine& engine) override;
  // IChoiceHook
  void OnChoiceCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand& command) override;

  // State (public so that the screens, saving and the tests can read it).
  CWaitLink waitLink;
  int textActive = 0;
  int revealState = -1;  // > 0 revealing, 0 reveal just finished, −1 waiting
  int advanceRequested = 0;
  int hideRequested = 0;
  int backlogRequested = 0;
  int redraw = 0;
  int textRedraw = 0;
  int pendingAction = 0;
  int skipMode = 0;
  int skipKind = 0;
  int speakerPause = 0;
  int storyEnded = 0;
  int titleReturnRequested = 0;
  int titleReturnForced = 0;
  int hoveredChoice = -1;
  int choiceKey = 0;
  int leftHeld = 0;
  int sceneMode = 0;
  int windowsHidden = 0;
  int voiceReplay = 0;
  // A voice was sounding at the previous text step.
  bool voiceWasSounding_ = false;
  int clickX = 0, clickY = 0;
  GameTimer syncTimer, autoTimer, glideTimer;
  CSystemButtons buttons;

  CDirectDrawSurface& Screen() { return screen_; }

 private:
  bool Free();
  // The screen's own flags and timers at their start values.
  void ResetFlags();
  // After a load: the choice that waited when the game was saved (choice state 1 or 2) waits
  // again, its hit rectangles or mask colours rebuilt from the records.
  void ResumeWaitingChoice(int savedChoice);
  void SetSkipMode(int on);
  void SetAutoMode(int on);
  void CarryOutAction(int action);
  void HideWindows(bool hide);
  void ReactToStop(int code);
  void StepText(uint32_t now);
  void UpdateChoiceHover(uint32_t now);
  void PickTextChoice(int n);
  void PickMaskChoice(int x, int y);
  void EndChoice();
  void GlideCursorTo(int x, int y);
  // A voice channel is still sounding (not yet past its sound's last sample).
  bool VoicePlaying();
  // Milliseconds since the most recent end of a voice's sound, 0 when none has ended.
  uint32_t MsSinceVoiceEnded();
  void StopVoices();
  void StopAllChannels();
  void ComposeScreen();
  // The window parts and the system buttons over the screen picture.
  void ComposeParts();
  // The rectangle the shown parts and the button bar cover, clipped to the screen; false when
  // it is empty.
  bool PartsBounds(int& left, int& top, int& right, int& bottom);
  void ReturnToTitle();
  int TextLayerX() const;
  int TextLayerY() const;

  GameMainDeps deps_;
  CDirectDrawSurface screen_;
  bool active_ = false;
  uint32_t frameCounter_ = 0;
  int glideFromX_ = 0, glideFromY_ = 0, glideToX_ = 0, glideToY_ = 0;
  int lastHoverStrip_ = -1;
  // The sync timer holds the short pause after a speaker statement (no wait mark then).
  int inSpeakerPause_ = 0;
  // The sync timer holds a text wait with a time, which skip mode passes as any text wait.
  int timedTextWait_ = 0;
};
