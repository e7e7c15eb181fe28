/*
 * Runs a room of track buttons that choose the looping background music. WndProc only updates the
 * hovered, pressed and playing fields, and Step redraws the screen from them each frame through
 * Compose. Letting go of the left button starts a track or leaves by the back button. Leaving puts
 * the extras' own music on before the waiter is released.
 */
#include "screens/mode_bgm.h"

#include <string>

#include "screens/extra_tables.h"
#include "screens/screen_drawing.h"

// A track button's id minus 2 is its entry in the track table, so ids 2 to 12 play entries 0 to
// 10.
const CModeBgm::Button CModeBgm::kButtons[kTracks + 1] = {
    {2, 60, 425, false, 96, 140, true, false, 0, 0, 365, 45, 60, 95},
    {3, 60, 330, false, 155, 205, false, false, 0, 45, 270, 50, 60, 155},
    {4, 60, 260, false, 215, 265, false, false, 0, 95, 200, 50, 60, 215},
    {5, 60, 310, true, 275, 320, false, false, 0, 145, 251, 45, 60, 275},
    {6, 60, 345, false, 336, 384, true, true, 0, 190, 285, 50, 60, 335},
    {7, 420, 675, false, 215, 260, false, false, 0, 240, 255, 45, 420, 215},
    {8, 420, 615, false, 275, 320, false, false, 0, 285, 195, 45, 420, 275},
    {9, 420, 544, true, 330, 380, false, false, 0, 330, 125, 50, 420, 330},
    {10, 420, 635, false, 395, 445, false, false, 0, 380, 215, 50, 420, 395},
    {11, 400, 620, false, 455, 500, false, false, 0, 430, 220, 45, 400, 455},
    {12, 195, 630, true, 515, 560, false, false, 0, 475, 436, 45, 195, 515},
    // Back: 66 ≤ x < 170, 561 ≤ y ≤ 594.
    {kBackButton, 65, 170, false, 561, 594, true, true, 270, 45, 105, 35, 65, 560},
};

CModeBgm::CModeBgm() : CExtrasScreen("CModeBgm") {}

bool CModeBgm::StartBgm(CWaitLink* waiter) {
  if (!deps_.tasks || !deps_.screen) return false;
  Begin(waiter);
  LoadPicture(background, "bgm.bmp");
  LoadPicture(parts, "bgm_parts.bmp");
  // Set before the fade, so the picture faded in already shows the button under the cursor lit.
  hovered = HitTest(cursorX, cursorY);
  pressed = 0;
  playing = -1;
  state = kStateRoom;
  FadeIn();
  return true;
}

int CModeBgm::HitTest(int x, int y) {
  for (const Button& b : kButtons) {
    // The left edge is always outside: for button 2, (61, 96) hits, while (60, 100) and (61, 140)
    // miss.
    bool inX = x > b.left && (b.rightInclusive ? x <= b.right : x < b.right);
    bool inY = (b.topInclusive ? y >= b.top : y > b.top) && (b.bottomInclusive ? y <= b.bottom : y < b.bottom);
    if (inX && inY) return b.id;
  }
  return 0;
}

void CModeBgm::Compose(CDirectDrawSurface& into) {
  DrawBackground(into, &background);
  if (!parts.HasPixels()) return;
  for (const Button& b : kButtons) {
    bool isPlaying = b.id >= kFirstTrackButton && b.id - kFirstTrackButton == playing;
    if (b.id != hovered && !isPlaying) continue;
    int cellX = b.cellX;
    // The table's cellX counts only for the back button; a track takes column 0 when playing or
    // held down, and column 436 when merely hovered.
    if (b.id != kBackButton) cellX = isPlaying || pressed ? kPlayingCellX : kLitCellX;
    into.InnerAlphaBlt(b.x, b.y, b.w, b.h, &parts, cellX, b.cellY);
  }
}

void CModeBgm::Step() {
  if (state == kStateRoom) Redraw();
}

void CModeBgm::Release(int button) {
  if (button == kBackButton) return End();
  // Stops a release outside the buttons, where HitTest gave 0.
  if (button < kFirstTrackButton) return;
  int entry = button - kFirstTrackButton;
  // The table may hold fewer than eleven tracks, leaving the later buttons without effect.
  // Choosing the track already playing does not restart it.
  if (!deps_.tables || entry >= int(deps_.tables->tracks.size()) || entry == playing) return;
  const ExtraTrack& track = deps_.tables->tracks[size_t(entry)];
  if (!track.name[0]) return;
  if (deps_.playMusic) deps_.playMusic((std::string(track.name) + ".ogg").c_str());
  playing = entry;
}

void CModeBgm::End() {
  if (deps_.playMusic) deps_.playMusic(kExtrasMusic);
  playing = -1;
  Leave(true);
}

int CModeBgm::WndProc(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (!Running() || WaitingForTask() || state != kStateRoom) return 0;
  switch (FollowButtons(message, lParam, hovered, pressed, HitTest)) {
    case kLeftReleased: Release(hovered); break;
    case kRightReleased: End(); break;
    default: break;
  }
  return 0;
}
