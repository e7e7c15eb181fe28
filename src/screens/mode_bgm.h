// The music room: up to eleven track buttons on "bgm.bmp", each playing its entry of
// "extra_bgm.csv" looped on the system BGM channel; the track playing stays lit. Back or a right
// click ends the room and the extras' own music comes back.
#pragma once
#include "screens/extras_screen.h"

class CModeBgm : public CExtrasScreen {
 public:
  static constexpr int kStateRoom = 2;
  static constexpr int kBackButton = 1, kFirstTrackButton = 2, kTracks = 11;
  static constexpr int kPlayingCellX = 0, kLitCellX = 436;
  static constexpr const char* kExtrasMusic = "bgm008.ogg";

  struct Button {
    int id;
    // Hit area: left < x < right (or ≤ when rightInclusive), top ≤ / < y < / ≤ bottom.
    int left, right;
    bool rightInclusive;
    int top, bottom;
    bool topInclusive, bottomInclusive;
    int cellX, cellY, w, h, x, y;  // the cell in "bgm_parts.bmp" and where it is drawn
  };
  static const Button kButtons[kTracks + 1];

  CModeBgm();
  bool StartBgm(CWaitLink* waiter);
  // The button under the point (1 back, 2–12 tracks), or 0.
  static int HitTest(int x, int y);
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  CDirectDrawSurface background, parts;
  int hovered = 0;
  int pressed = 0;
  // The entry playing, or −1.
  int playing = -1;

 protected:
  void Compose(CDirectDrawSurface& into) override;
  void Step() override;
  void ReleasePictures() override {
    background.Release();
    parts.Release();
  }

 private:
  void Release(int button);
  void End();
};
