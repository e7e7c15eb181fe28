#include "effects/transitions/circle.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "effects/effect_tables.h"
#include "effects/transitions/fades.h"
#include "graphics/surface.h"

CircleBlockTables CircleBlockTablesFrom(const CEffectTables& tables, bool radialMode) {
  constexpr int kStep = CircleBlockTables::kBlock;
  CircleBlockTables t;
  if (!tables.Built()) return t;
  t.columns = tables.SampleColumns(kStep);
  t.rows = tables.SampleRows(kStep);
  t.corners.resize(static_cast<size_t>(t.columns) * t.rows);
  t.ramp.resize(CEffectTables::kRampRows);
  if (!tables.SamplePixels(radialMode ? CEffectTables::kRadial : CEffectTables::kAngle, kStep,
                           t.corners.data()) ||
      !tables.SampleRampColumn(t.ramp.data()))
    return CircleBlockTables();
  t.width = tables.width;
  t.height = tables.height;
  return t;
}

CircleBlockTables CircleBlockTablesFrom(const CircleTables& tables, bool radialMode) {
  constexpr int kStep = CircleBlockTables::kBlock;
  CircleBlockTables t;
  if (!tables.Complete(radialMode)) return t;
  const int16_t* table = radialMode ? tables.radial : tables.angle;
  t.columns = (tables.width + kStep - 1) / kStep;
  t.rows = (tables.height + kStep - 1) / kStep;
  t.corners.resize(static_cast<size_t>(t.columns) * t.rows);
  for (int j = 0; j < t.rows; ++j)
    for (int i = 0; i < t.columns; ++i)
      t.corners[static_cast<size_t>(j) * t.columns + i] =
          table[static_cast<size_t>(j) * kStep * tables.width + static_cast<size_t>(i) * kStep];
  t.ramp.resize(1024);
  for (int k = 0; k < 1024; ++k) t.ramp[k] = tables.ramp[static_cast<size_t>(k) * 1024];
  t.width = tables.width;
  t.height = tables.height;
  return t;
}

CCircleTransition::CCircleTransition(const TransitionEnv* env, const CEffectTables* tables)
    : CTransition("CCircleTransition", env), source_(tables) {}

CCircleTransition::CCircleTransition(const TransitionEnv* env, const CircleTables& tables)
    : CTransition("CCircleTransition", env), fixed_(tables) {}

// Taken again only when the effect tables have been built for another screen since.
const CircleBlockTables* CCircleTransition::BlockTables(bool radial) {
  CircleBlockTables& mode = modes_[radial ? 1 : 0];
  if (source_) {
    if (!source_->Built()) return nullptr;
    if (!mode.Made() || mode.width != source_->width || mode.height != source_->height) {
      // Replaced only by complete tables: a running frame may be reading these.
      CircleBlockTables fresh = CircleBlockTablesFrom(*source_, radial);
      if (!fresh.Made()) return nullptr;
      mode = std::move(fresh);
    }
  } else if (!mode.Made()) {
    mode = CircleBlockTablesFrom(fixed_, radial);
  }
  return mode.Made() ? &mode : nullptr;
}

int CCircleTransition::Start(CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
                             CDirectDrawSurface* after, bool radial, uint32_t durationMs) {
  // A restart that finds no tables keeps the tables and mask the running frames read.
  const CircleBlockTables* tables = BlockTables(radial);
  if (!tables || !screenSurface || !screenSurface->HasPixels()) {
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  const int w = screenSurface->Width(), h = screenSurface->Height();
  if (mask_.width != w || mask_.height != h) {
    mask_.Release();
    if (mask_.Create(w, h) != 0) {
      mask_.Release();
      CopyWholeSurface(screenSurface, after);
      return 0;
    }
    // The fresh pages are touched here rather than in the first frame.
    mask_.Fill(0);
  }
  running_ = tables;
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
  constexpr int kStep = CircleBlockTables::kBlock;
  const CircleBlockTables& t = *running_;
  const int w = mask_.width, h = mask_.height;
  for (int y = 0; y < h; y += kStep) {
    const int rows = std::min(kStep, h - y);
    const int16_t* corners = t.corners.data() + static_cast<size_t>(y / kStep) * t.columns;
    for (int x = 0; x < w; x += kStep) {
      const int c = (x < t.width && y < t.height) ? corners[x / kStep] : 0;
      const int e = std::clamp(b + c, 0, 1023);
      const uint8_t v = t.ramp[e];
      const int cols = std::min(kStep, w - x);
      for (int r = 0; r < rows; ++r) std::memset(mask_.Row(y + r) + x, v, static_cast<size_t>(cols));
    }
  }
}

bool CCircleTransition::DrawStep(uint32_t now) {
  if (!running_ || mask_.Empty()) return true;  // a failed restart left no mask
  const int b = Position(now - startTime, duration, radial_);
  BuildMask(b);
  if (screen && oldPicture && newPicture) screen->CrossFadeMask(oldPicture, newPicture, &mask_);
  return b == 1023;
}

// The last regular frame already shows the whole new picture; copying it also makes a skip
// end on the new picture instead of on a half-open mask. The mask is made again by the next run.
void CCircleTransition::DrawEnd() {
  CopyWholeSurface(screen, newPicture);
  mask_.Release();
}
