// What the extras screens share: the application's objects they draw with and play through,
// and the common life of a screen (a task at the screens' priority that takes the mouse,
// fades in from the previous picture, redraws itself every frame and, when it ends, releases
// whoever waits for it).
#pragma once
#include <cstdint>
#include <functional>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "graphics/surface.h"

class CArchive;
class CCrossTransition;
class CScrollTransition;
class IScriptVariables;
struct ExtraTables;

struct ExtrasDeps {
  CTaskManager* tasks = nullptr;
  CMsgReceiverList* receivers = nullptr;
  CDirectDrawSurface* screen = nullptr;  // the back buffer
  CArchive* pictures = nullptr;
  CCrossTransition* cross = nullptr;     // the screens' cross-fade
  CScrollTransition* scroll = nullptr;   // the gallery's pans
  // The system BGM channel: a track (name with ".ogg") looped; a track already playing goes on.
  std::function<void(const char* file)> playMusic;
  std::function<void(uint32_t fadeMs)> fadeOutMusic;
  // The extras menu's special story: the title starts it once the menu has ended. Unset: the
  // menu has no special story.
  std::function<void()> startSpecialStory;
  IScriptVariables* variables = nullptr;
  const ExtraTables* tables = nullptr;
  // Screen-sized pictures before and after a fade.
  CDirectDrawSurface* before = nullptr;
  CDirectDrawSurface* after = nullptr;
  // The menu: enables or greys a command; changes a command's text.
  std::function<void(int command, bool on)> enableCommand;
  std::function<void(int command, const char* text)> setMenuText;
  // Whether the picture (name with ".bmp") has been shown in a game.
  std::function<bool(const char* name)> pictureSeen;
  // The game screen's scene mode (0 off; 1 a recollection) with the scene number.
  std::function<void(int mode, int scene)> setSceneMode;
  // Replays a scene script (name with ".txt") as scene number `scene`; false when it cannot
  // start.
  std::function<bool(const char* script, int scene)> playScene;
};

class CExtrasScreen : public CTask, public CMsgReceiver {
 public:
  static constexpr uint32_t kFadeMs = 500;

  // className names the receiver and the task ("<class>::EventProc").
  explicit CExtrasScreen(const char* className);
  ~CExtrasScreen() override;
  void SetDeps(const ExtrasDeps& deps) { deps_ = deps; }

  bool Running() const;
  bool WaitingForTask() const { return waitLink.waiting != 0; }
  // Ends the screen at once, releasing its waiter.
  void Stop() {
    if (state != 0) Leave(true);
  }

  int Frame();

  CWaitLink waitLink;        // this screen waiting for a fade or for a mode it started
  CWaitLink completionLink;  // released when the screen ends
  int state = 0;
  int cursorX = -1, cursorY = -1;

 protected:
  // Lists the task and the receiver and greys the commands that belong to a game. A waiter
  // given here is released when the screen ends.
  void Begin(CWaitLink* waiter);
  // Leaves the task list; release = false keeps the waiter waiting (a scene replay).
  void Leave(bool release);
  // The screen's own picture, drawn into a screen-sized surface.
  virtual void Compose(CDirectDrawSurface& into) = 0;
  // One frame while nothing is awaited.
  virtual void Step() = 0;
  // Frees the screen's own pictures when it ends for good; its start reads them again.
  virtual void ReleasePictures() {}
  // Draws the screen into the back buffer.
  void Redraw();
  // Cross-fades from the picture on the screen to the screen's own picture.
  void FadeIn(uint32_t ms = kFadeMs);
  // Cross-fades from the picture on the screen to `picture`.
  void CrossTo(CDirectDrawSurface* picture, uint32_t ms);
  // Loads a picture, logging a failure; true when it has pixels.
  bool LoadPicture(CDirectDrawSurface& into, const char* name);
  // Takes the cursor position from a mouse message.
  void TrackCursor(LPARAM lParam);

  enum MouseEvent { kOtherMessage, kMouseMoved, kLeftReleased, kRightReleased };
  // The mouse over a screen of buttons: a move or the left button takes the cursor, the button
  // under it (hit(x, y)) and the pressed look (1 while the left button is down); says which
  // button was let go.
  template <class Id, class Hit>
  MouseEvent FollowButtons(UINT message, LPARAM lParam, Id& hovered, int& pressed, Hit hit) {
    switch (message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
        TrackCursor(lParam);
        hovered = hit(cursorX, cursorY);
        if (message == WM_LBUTTONDOWN) pressed = 1;
        if (message != WM_LBUTTONUP) return kMouseMoved;
        pressed = 0;
        return kLeftReleased;
      case WM_RBUTTONUP: return kRightReleased;
      default: return kOtherMessage;
    }
  }

  ExtrasDeps deps_;
};
