// The scene recollection: pages of scenes, each unlocked while its variable is 1. Clicking an
// unlocked scene fades to black and replays its script on the game screen in scene mode; when
// the replay ends the application starts this screen again (ReturnFromScene). Back or a right
// click switches scene mode off and returns to the extras menu.
#pragma once
#include "screens/thumbnail_screen.h"

class CModeScene : public CThumbnailScreen {
 public:
  static constexpr int kStateLeaving = 5;
  static constexpr const char* kExtrasMusic = "bgm008.ogg";

  CModeScene();
  // Starts the recollection on page 1; the waiter waits until it ends (not while a scene
  // replays).
  bool StartScene(CWaitLink* waiter);
  // A replayed scene has ended: the screen again on the page it was left from, still holding
  // its waiter.
  bool ReturnFromScene();
  bool Unlocked(int entry) const override;

  // The scene chosen for replay, or −1.
  int chosen = -1;

 protected:
  void Step() override;

 private:
  void Open(CWaitLink* waiter, int page);
  void Replay();
  void End();
  void OnLeftRelease();
};
