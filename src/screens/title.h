// The title screen: the logo sequence joined by cross-fades with the title music under it, then
// the title picture with its buttons (new game, load, extras once unlocked, quit). Left alone
// for 109 seconds it fades the music and plays the sequence again; a click during the sequence
// jumps to the title picture. Every game that ends comes back here.
#pragma once
#include <cstdint>
#include <functional>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "graphics/surface.h"

class CArchive;
class CCrossTransition;
class CGameSound;
class CTimedWait;
class IScriptVariables;
struct SystemData;

struct TitleDeps {
  CTaskManager* tasks = nullptr;
  CMsgReceiverList* receivers = nullptr;
  CDirectDrawSurface* screen = nullptr;  // the back buffer
  CArchive* pictures = nullptr;
  CCrossTransition* cross = nullptr;     // the screens' cross-fade
  CTimedWait* timedWait = nullptr;
  CGameSound* sound = nullptr;
  IScriptVariables* variables = nullptr;
  SystemData* systemData = nullptr;
  // The before and after pictures of the title's fades, screen-sized.
  CDirectDrawSurface* before = nullptr;
  CDirectDrawSurface* after = nullptr;
  // Enables or greys a menu command.
  std::function<void(int command, bool on)> enableCommand;
  // A new game from a script file ("main.txt", "special.txt"): the game screen starts.
  std::function<bool(const char* file)> startGame;
  // The save manager in load mode: true when a saved game has been loaded.
  std::function<bool()> openLoad;
  // The game screen as the loaded game shows it, drawn into the surface.
  std::function<void(CDirectDrawSurface* into)> drawLoadedGame;
  // The game screen takes over at the loaded position.
  std::function<void()> resumeLoadedGame;
  // The application's quit question.
  std::function<void()> requestQuit;
  // The extras menu; the title waits on the record until it ends. Unset, or false: there is
  // no extras menu, and the Extras button is not offered.
  std::function<bool(CWaitLink& waiter)> startExtras;
  // Reads and clears the end flag of the movie player.
  std::function<bool()> takeMovieEnd;
};

class CTitle : public CTask, public CMsgReceiver {
 public:
  // Button numbers (the values of hovered).
  static constexpr int kStart = 0, kLoad = 1, kExtras = 4, kQuit = 5;
  static constexpr int kSteps = 21;
  static constexpr uint32_t kIdleMs = 109000;

  struct Step {
    uint32_t transitionMs;
    uint32_t holdMs;
    const char* picture;
  };
  static const Step kSequence[kSteps];

  struct Button {
    int id;
    int left, top, right, bottom;  // click rectangle, right and bottom exclusive
    int litX, litY;                // where the highlighted cell is drawn
    int pressedX, pressedY;        // where the pressed cell is drawn
    int row;                       // the cells' row in "title_button.bmp"
  };
  static const Button kButtons[4];

  CTitle();
  ~CTitle() override;
  void SetDeps(const TitleDeps& deps) { deps_ = deps; }

  // At start-up: the logo sequence from the beginning.
  void StartTitle();
  // After a game has ended: the title menu at once, the music from its start.
  void ReturnToTitle();
  // The menu's load and the L key: as if Load had been clicked on the title menu.
  void OpenLoad();
  // The extras menu's special story: "special.txt" as a new game.
  void StartSpecialStory();

  // Whether the game has a title at all: its title picture is in the picture archive. A game
  // without one (an author's first small game, say) starts its story at once instead.
  static bool GameHasTitle(const CArchive& pictures);

  bool Running() const;
  bool WaitingForTask() const { return waitLink.waiting != 0; }
  bool ExtrasShown();
  // The button whose click rectangle holds the point, or −1.
  int HitTest(int x, int y);
  // Whether a button shows lit at the point (its rectangle without the first column and row).
  static bool InHighlight(const Button& b, int x, int y);

  int Frame();
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The title picture and the button cells: held while the title runs, released when it is left.
  CDirectDrawSurface background;
  CDirectDrawSurface buttons;
  CWaitLink waitLink;
  int state = 14;
  int step = 0;
  int holdPhase = 0;
  int hovered = -1;
  int pressed = 0;
  uint32_t idleSince = 0;
  int cursorX = -1, cursorY = -1;

 private:
  enum class WaitingOn { kNothing, kCross, kTimedWait };

  void Begin(int startState);
  void Leave();
  void Prepare();
  void SequenceStep(uint32_t now);
  void TitleMenu(uint32_t now);
  void ActOnButton();
  void StartNewGame(const char* file);
  void DrawMenu();
  void CrossTo(CDirectDrawSurface* picture, uint32_t ms);
  void HoldUntil(uint32_t end, uint32_t now);
  bool SkipReported();
  void PlayTitleMusic();
  void EnableMenu(bool on);
  // The step's picture in the after surface (black when it cannot be read).
  void LoadStepPicture(const char* name);
  const Button* ButtonById(int id) const;

  TitleDeps deps_;
  WaitingOn waitingOn_ = WaitingOn::kNothing;
  // The sequence is timed from its start: the end of each step lies at a fixed distance from it.
  uint32_t sequenceStart_ = 0;
  // The player asked to skip the sequence.
  bool skipPending_ = false;
  CDirectDrawSurface stepPicture_;
};
