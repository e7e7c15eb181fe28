/*
 * Hit-tests and draws a bar of buttons from one fixed table. HitTest and Draw both ask Offered, so
 * a button left out of the drawing cannot be hit either.
 */
#include "script/system_buttons.h"

#include "graphics/surface.h"

namespace {
// Each hit range leaves out the first drawn column: save covers x 32 to 111 but is hit from 33.
constexpr SystemButton kButtons[CSystemButtons::kCount] = {
    {533, 534, 612, 320, 5},   // backlog
    {32, 33, 111, 0, 8},       // save
    {156, 157, 235, 80, 9},    // load
    {404, 405, 483, 160, 10},  // auto
    {282, 283, 361, 240, 11},  // skip
};
}  // namespace

const SystemButton& CSystemButtons::Button(int i) { return kButtons[i]; }

bool CSystemButtons::Offered(const SystemButton& b, int sceneMode) {
  return sceneMode == 0 || (b.action != 8 && b.action != 9);
}

int CSystemButtons::HitTest(int x, int y, int sceneMode) {
  if (y < kHitTop || y > kHitBottom) return -1;
  for (int i = 0; i < kCount; ++i) {
    const SystemButton& b = kButtons[i];
    if (x < b.hitLeft || x > b.hitRight) continue;
    // The hit ranges do not overlap, so a button that is not offered can end the search at once.
    return Offered(b, sceneMode) ? i : -1;
  }
  return -1;
}

void CSystemButtons::Draw(CDirectDrawSurface* target, CDirectDrawSurface* winParts, int hovered, bool autoOn,
                          int sceneMode) {
  if (!target || !winParts || !winParts->HasPixels()) return;
  for (int i = 0; i < kCount; ++i) {
    const SystemButton& b = kButtons[i];
    if (!Offered(b, sceneMode)) continue;
    bool lit = i == hovered || (b.action == 10 && autoOn);
    target->InnerAlphaBlt(b.screenX, kScreenY, kWidth, kHeight, winParts, b.sourceX, lit ? kLitRow : kNormalRow);
  }
}
