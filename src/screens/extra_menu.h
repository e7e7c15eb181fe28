// The extras menu: the CG gallery, the scene recollection and the music room as three big
// buttons on "app.bmp", and a back button. It waits while a mode runs and fades back in when
// the mode returns; back or a right click ends it.
#pragma once
#include "screens/extras_screen.h"

class CModeBgm;
class CModeCg;
class CModeScene;

class CExtraMenu : public CExtrasScreen {
 public:
  enum ButtonId { kNone = -1, kCg = 0, kScene = 1, kBgm = 2, kBack = 3, kSpecial = 4 };
  struct Button {
    ButtonId id;
    int left, top, right, bottom;  // hit rectangle, right and bottom exclusive
    int litX, litY;                // highlight cell in "app_parts.bmp"
    int pressedX, pressedY;        // the cell while the button is held
    int w, h;
  };
  static const Button kButtons[5];
  static constexpr int kStateFadeIn = 1, kStateMenu = 2, kStateAct = 3, kStateModeReturned = 4;
  static constexpr int kStateSpecial = 5;
  static constexpr uint32_t kSpecialFadeMs = 1500;

  CExtraMenu();
  void SetModes(CModeCg* cg, CModeScene* scene, CModeBgm* bgm) { cg_ = cg, scene_ = scene, bgm_ = bgm; }

  // Starts the menu; the waiter (the title) waits until it ends. False when it cannot run.
  bool StartExtraMenu(CWaitLink* waiter);

  ButtonId HitTest(int x, int y) const;
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  CDirectDrawSurface background, parts;
  ButtonId hovered = kNone;
  int pressed = 0;

 protected:
  void Compose(CDirectDrawSurface& into) override;
  void Step() override;
  void ReleasePictures() override {
    background.Release();
    parts.Release();
  }

 private:
  void Act();
  void BackToTitle();

  CModeCg* cg_ = nullptr;
  CModeScene* scene_ = nullptr;
  CModeBgm* bgm_ = nullptr;
};
