// The two 256 × 256 channel blend tables used by every 8-bit channel blend, and the transposed
// source table used by the effects. For a channel value v and a weight a:
//   src[v][a] = floor(v·a / 255)
//   dst[v][a] = floor(v·(255 − a) / 255), plus 1 when src[v][a] + that ≠ v
// so that src[x][a] + dst[x][a] == x and src[s][a] + dst[d][a] never exceeds 255.
#pragma once
#include <cstdint>

struct BlendTables {
  uint8_t src[256][256];
  uint8_t dst[256][256];
  uint8_t srcByAlpha[256][256];  // srcByAlpha[a][v] == src[v][a]
};

// Built on first use (or by an explicit early call at start-up); never changed afterwards.
const BlendTables& GetBlendTables();
inline void BuildBlendTables() { (void)GetBlendTables(); }

// out = src[s][a] + dst[d][a]
inline uint8_t TableBlend(const BlendTables& t, uint8_t s, uint8_t d, uint8_t a) {
  return static_cast<uint8_t>(t.src[s][a] + t.dst[d][a]);
}
