/*
 * Animates leaves whose sheet, cell timing and drawn size follow from one type number. Start loads
 * the sheets and fixes the kind before the common start creates particles, each of which picks one
 * of that kind's three sheets. Move then advances drift, turn and cell, and Draw blits the current
 * cell from the owning effect's sheets.
 */
#include "effects/weather/leaf.h"

#include <algorithm>

#include "effects/effect_tables.h"
#include "base/engine_random.h"

const char* const CLeafEffect::kSheetNames[kSheets] = {
    "sakura00.bmp",   "sakura01.bmp",   "sakura02.bmp", "midoriha00.bmp", "midoriha01.bmp",
    "midoriha02.bmp", "chaha00.bmp",    "chaha01.bmp",  "chaha02.bmp"};

const LeafCellLayout& LeafLayout(int type) {
  static const LeafCellLayout layouts[CLeafEffect::kSheets] = {
      {48, 48, 6, 500},  {48, 48, 8, 50}, {48, 48, 8, 50},
      {80, 64, 6, 500},  {80, 80, 8, 50}, {112, 48, 8, 50},
      {80, 64, 6, 500},  {80, 80, 8, 50}, {112, 48, 8, 50},
  };
  return layouts[std::clamp(type, 0, CLeafEffect::kSheets - 1)];
}

CFallingObject::CFallingObject(CWeatherEffect& owner, int leafKind)
    : CWeatherParticle(owner, "fallingobject") {
  // Set first, since the number of cells depends on it. Kind 1 gives 3, 4 or 5, the middle row of
  // the layouts.
  type = 3 * std::clamp(leafKind, 0, 2) + EngineRandom() % 3;
  cell = EngineRandom() % LeafLayout(type).cells;
  tick = EngineRandom() % 3;
  spin = EngineRandom() % 10;
  angle = EngineRandom() & 1023;
}

int CFallingObject::SpriteScale() const {
  int size = static_cast<int>(screen.scale) / 12;
  if (size == 0) size = 2;
  // Dividing by the cell width evens out the sheets' different cells: scale 200 gives size 16, and
  // on a 48-pixel cell 16 × 1024 / 48 = 341.
  return size * 1024 / LeafLayout(type).cellWidth;
}

void CFallingObject::Move() {
  Drift(0.0006f);
  const LeafCellLayout& layout = LeafLayout(type);
  ++tick;
  angle = (angle + spin) % 1024;
  // The comparison is strict, so a cell with ticksPerCell 50 lasts 51 moves.
  if (tick > layout.ticksPerCell) {
    tick = 0;
    cell = (cell + 1) % layout.cells;
  }
}

void CFallingObject::Draw() {
  CDirectDrawSurface* target = owner_.backBuffer;
  CLeafEffect& leaves = static_cast<CLeafEffect&>(owner_);
  CDirectDrawSurface& sheet = leaves.sheets[type];
  if (!visible || !target || !sheet.HasPixels()) return;
  const LeafCellLayout& layout = LeafLayout(type);
  const CEffectTables& tables = GetEffectTables();
  const TrigTables trig = tables.Built() ? tables.Trig() : BuiltInTrigTables();
  target->BltRotatedSpriteCell(screen.x, screen.y, &sheet, cell * layout.cellWidth, layout.cellWidth,
                               layout.cellHeight, angle, SpriteScale(), owner_.MaskFor(position.z),
                               trig);
}

void CLeafEffect::Start(int startCount, CDirectDrawSurface* target, const CGrayMap* weatherMask,
                        float depthThreshold, int leafKind) {
  if (running) return;
  // NewParticle reads kind_ during StartCommon, so it must be set before that call.
  kind_ = std::clamp(leafKind, 0, 2);
  for (int i = 0; i < kSheets; ++i) {
    sheets[i].Release();
    sheets[i].Load(kSheetNames[i], archive_);
  }
  StartCommon(startCount, target, weatherMask, depthThreshold);
}

void CLeafEffect::ReleasePictures() {
  for (CDirectDrawSurface& s : sheets) s.Release();
}
