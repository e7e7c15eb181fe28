// Circle: the new picture appears through a mask built from the precomputed per-pixel tables,
// in 4 × 4 blocks: a disc growing from the centre ("Inside") or a sweep around the centre.
#pragma once
#include <cstdint>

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
// The circle's view of the application's effect tables for a run in the mode: the ramp and the
// mode's table, made now if they are not yet (empty while the effect tables are not built).
CircleTables CircleTablesFrom(const CEffectTables& tables, bool radialMode);

class CCircleTransition : public CTransition {
 public:
  // Reads the application's effect tables when a run starts (they may be built after the
  // object is made); only the tables a run needs are asked for.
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

  const CEffectTables* source_ = nullptr;
  CircleTables tables_;
  CGrayMap mask_;
  bool radial_ = true;
};
