// Circle: the new picture appears through a mask built from the precomputed per-pixel tables,
// in 4 × 4 blocks: a disc growing from the centre ("Inside") or a sweep around the centre.
#pragma once
#include <cstdint>
#include <vector>

#include "resources/gray_map.h"
#include "effects/transitions/transition.h"

// The per-pixel tables the mask is built from (owned by the effect tables).
struct CircleTables {
  const int16_t* angle = nullptr;   // width × height, entries 0 … 1023
  const int16_t* radial = nullptr;  // width × height, entries 0 … 1023
  const uint8_t* ramp = nullptr;    // 1024 rows of 1024 bytes
  int width = 0;
  int height = 0;
  // Whether a run in the mode can be drawn: the ramp and the mode's own table.
  bool Complete(bool radialMode) const {
    return (radialMode ? radial : angle) && ramp && width > 0 && height > 0;
  }
};

class CEffectTables;

// What a run reads of the tables: the mode's per-pixel entry at the corner of every 4 × 4 block
// and the first byte of every ramp row. A few tens of kB where the whole tables are megabytes.
struct CircleBlockTables {
  static constexpr int kBlock = 4;
  std::vector<int16_t> corners;  // columns × rows, row after row
  std::vector<uint8_t> ramp;     // 1024 values, or empty when not made
  int columns = 0, rows = 0;
  int width = 0, height = 0;     // the size of the tables they are taken from
  bool Made() const { return !ramp.empty(); }
};
// The mode's block tables from the application's effect tables, without making the whole
// tables (nothing while the effect tables are not built).
CircleBlockTables CircleBlockTablesFrom(const CEffectTables& tables, bool radialMode);
// The same from fixed whole tables (nothing when the mode's table or the ramp is missing).
CircleBlockTables CircleBlockTablesFrom(const CircleTables& tables, bool radialMode);

class CCircleTransition : public CTransition {
 public:
  // Reads the application's effect tables when a run in a mode first starts (they may be built
  // after the object is made) and keeps the few entries the mode reads; the effect tables
  // themselves are not made whole for it.
  CCircleTransition(const TransitionEnv* env, const CEffectTables* tables);
  // Fixed tables that outlive the object.
  CCircleTransition(const TransitionEnv* env, const CircleTables& tables);

  // radial: "Inside". 1 started; 0 when the tables are missing (the new picture is shown).
  int Start(CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
            CDirectDrawSurface* after, bool radial, uint32_t durationMs);

  // The sweep position b for an elapsed time (32-bit arithmetic, low 22 bits, then limited
  // as the mode requires).
  static int Position(uint32_t elapsed, uint32_t durationMs, bool radial);
  const CGrayMap& Mask() const { return mask_; }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  void BuildMask(int b);
  // The mode's block tables, taken on first use; null when they cannot be had.
  const CircleBlockTables* BlockTables(bool radial);

  const CEffectTables* source_ = nullptr;
  CircleTables fixed_;
  CircleBlockTables modes_[2];  // [radial]
  const CircleBlockTables* running_ = nullptr;
  CGrayMap mask_;  // made for a run, given back when it ends
  bool radial_ = true;
};
