// The training schedule screen of PlayStart and PlayEnd: the story date, seven parameters of
// one of three sets and the list of commands over a copy of the game screen. PlayStart lets
// the player pick a command (or the end button) and writes the choice to "SEL_PID"; PlayEnd
// shows the parameters again, the changed ones blinking between their new value and the
// change. The game screen waits while it shows.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/surface.h"
#include "screens/overlay_screen.h"

class CScheduleScreen : public COverlayScreen {
 public:
  static constexpr int kValues = 7;
  static constexpr int kCommands = 10;
  static constexpr int kEndButton = kCommands;  // the button index of the end button
  static constexpr int kNone = -1;
  static constexpr uint32_t kFadeMs = 500;
  static constexpr uint32_t kBlinkMs = 300;
  static constexpr int kBlinkToggles = 4;

  enum Mode { kPick = 0, kResult = 1 };

  CScheduleScreen();

  // PlayStart: the screen for a choice; PlayEnd: the changed values. Both link the waiter.
  void PlayStart(CWaitLink& waiter);
  void PlayEnd(CWaitLink& waiter);

  int Frame();
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The button under a point of the screen, offered or not: 0–9 the commands, kEndButton, or
  // kNone.
  static int HitTest(int x, int y);
  // The "SEL_PID" value of a button: 0, 1, 3 … 10 for the commands in order, 11 for the end.
  static int PidOf(int button);
  // "A_", "B_" or "C_" for a "SEL_CID" value.
  static const char* PrefixOf(int setId);
  // The variable that offers a command button, e.g. "A_03_CMD".
  static std::string CommandVariable(const char* prefix, int button);
  // The variable names of the seven values of a set (the seventh is the extra value).
  static std::string ValueVariable(const char* prefix, int index);

  int State() const { return state_; }
  int Hovered() const { return hovered_; }
  int Chosen() const { return chosen_; }
  bool Offered(int button) const;
  bool ShowingDifferences() const { return showDifferences_; }
  bool ValueChanged(int i) const { return changed_[i] != 0; }

 private:
  void Begin(Mode mode, CWaitLink& waiter);
  void ReadState();
  void LoadPictures();
  void Compose();
  void Show();
  void DrawButtons();
  void DrawValue(int index, int x, int y);
  bool Skipping() const;
  void End();

  Mode mode_ = kPick;
  int state_ = 0;
  int hovered_ = kNone;
  int chosen_ = kNone;
  int clicked_ = 0;  // a click during the blink
  int redraw_ = 0;   // the hovered button changed
  int showDifferences_ = 0;
  int toggles_ = 0;
  uint32_t blinkStart_ = 0;
  std::string prefix_ = "A_";
  int date_ = 0;
  int values_[kValues] = {};
  int previous_[kValues] = {};
  int havePrevious_ = 0;
  int changed_[kValues] = {};
  int offered_[kCommands] = {};
  CDirectDrawSurface background_, work_;
  CDirectDrawSurface parameters_, dateFrame_, extraLabel_, commandsNormal_, commandsLit_, commandsOff_, endNormal_,
      endLit_;
};
