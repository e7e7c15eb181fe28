// The 1024-step sine and cosine tables (values × 1024) read by the rotating blits. The
// application's effect tables hold the same tables; callers that have them pass them in,
// others get an identical copy built here from the same formula.
#pragma once
#include <cstdint>

struct TrigTables {
  const int16_t* sine = nullptr;    // 1024 entries
  const int16_t* cosine = nullptr;  // 1024 entries
};

// trunc(1024 · sin(j · 0.006135923151542565)) and the same with cos, j = 0 … 1023.
const TrigTables& BuiltInTrigTables();
