#include "effects/transitions/circle.h"

#include <algorithm>
#include <cstring>

#include "effects/effect_tables.h"
#include "effects/transitions/fades.h"
#include "graphics/surface.h"

CircleTables CircleTablesFrom(const CEffectTables& tables, bool radialMode) {
  CircleTables t;
  if (!tables.Built()) return t;
  if (radialMode)
    t.radial = tables.Radial();
  else
    t.angle = tables.Angle();
  t.ramp = tables.Ramp();
  t.width = tables.width;
  t.height = tables.height;
  return t.Complete(radialMode) ? t : CircleTables();
}

CCircleTransition::CCircleTransition(const TransitionEnv* env, const CEffectTables* tables)
    : CTransition("CCircleTransition", env), source_(tables) {}

CCircleTransition::CCircleTransition(const TransitionEnv* env, const CircleTables& tables)
    : CTransition("CCircleTransition", env), tables_(tables) {}

int CCircleTransition::Start(CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
                             CDirectDrawSurface* after, bool radial, uint32_t durationMs) {
  // The effect tables never change once made; a restart that finds none keeps the tables the
  // running frames read.
  if (source_) {
    const CircleTables now = CircleTablesFrom(*source_, radial);
    if (now.Complete(radial) || !IsRunning()) tables_ = now;
  }
  if (!tables_.Complete(radial) || !screenSurface || !screenSurface->HasPixels()) {
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  const int w = screenSurface->Width(), h = screenSurface->Height();
  // The mask lives as long as the object; it is only remade for a screen of another size.
  if (mask_.width != w || mask_.height != h) {
    mask_.Release();
    if (mask_.Create(w, h) != 0) {
      CopyWholeSurface(screenSurface, after);
      return 0;
    }
  }
  radial_ = radial;
  Begin(screenSurface, before, after, durationMs);
  return 1;
}

int CCircleTransition::Position(uint32_t elapsed, uint32_t durationMs, bool radial) {
  const uint32_t d = durationMs == 0 ? 1 : durationMs;
  const int b = static_cast<int>(((elapsed * 1024u) / d) & 0x3FFFFFu);
  if (radial) return std::min(b, 1023);
  return b < 1536 ? b - 512 : 1023;
}

void CCircleTransition::BuildMask(int b) {
  const int16_t* table = radial_ ? tables_.radial : tables_.angle;
  const int w = mask_.width, h = mask_.height;
  for (int y = 0; y < h; y += 4) {
    const int rows = std::min(4, h - y);
    for (int x = 0; x < w; x += 4) {
      const int t = (x < tables_.width && y < tables_.height)
                        ? table[static_cast<size_t>(y) * tables_.width + x]
                        : 0;
      const int e = std::clamp(b + t, 0, 1023);
      const uint8_t v = tables_.ramp[static_cast<size_t>(e) * 1024];
      const int cols = std::min(4, w - x);
      for (int r = 0; r < rows; ++r) std::memset(mask_.Row(y + r) + x, v, static_cast<size_t>(cols));
    }
  }
}

bool CCircleTransition::DrawStep(uint32_t now) {
  const int b = Position(now - startTime, duration, radial_);
  BuildMask(b);
  if (screen && oldPicture && newPicture) screen->CrossFadeMask(oldPicture, newPicture, &mask_);
  return b == 1023;
}

// The last regular frame already shows the whole new picture; copying it also makes a skip
// end on the new picture instead of on a half-open mask.
void CCircleTransition::DrawEnd() { CopyWholeSurface(screen, newPicture); }
