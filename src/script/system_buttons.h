// The bar of five system buttons drawn at the bottom of the game screen from WIN_PARTS.BMP:
// backlog, save, load, auto and skip.
#pragma once

class CDirectDrawSurface;

struct SystemButton {
  int screenX;   // where it is drawn (y 576)
  int hitLeft;   // hit range x (inclusive), y 577–591
  int hitRight;
  int sourceX;   // in WIN_PARTS.BMP: normal row y 200, lit row y 216
  int action;    // the game screen's pending action
};

class CSystemButtons {
 public:
  static constexpr int kCount = 5;
  static constexpr int kWidth = 80, kHeight = 16;
  static constexpr int kScreenY = 576, kHitTop = 577, kHitBottom = 591;
  static constexpr int kNormalRow = 200, kLitRow = 216;

  static const SystemButton& Button(int i);
  // The button under (x, y), or −1. With sceneMode the save and load buttons do not count.
  static int HitTest(int x, int y, int sceneMode);
  // Whether the button takes part in this scene mode: in a recollection there is no saving or
  // loading, so the save and load buttons are neither drawn nor hit.
  static bool Offered(const SystemButton& b, int sceneMode);
  // Draws the bar: the hovered button lit, the auto button lit also while auto mode is on; in a
  // recollection (sceneMode != 0) without the save and load buttons, the scene showing through.
  static void Draw(CDirectDrawSurface* target, CDirectDrawSurface* winParts, int hovered, bool autoOn,
                   int sceneMode);

  int hovered = -1;
};
