/*
 * A single shared state drives the sequence, so a draw by one caller moves it for the others.
 */
#include "base/engine_random.h"

namespace {
uint32_t g_state = 1;
}

int EngineRandom() {
  // Unsigned arithmetic wraps modulo 2^32. From state 1 the new state is 2745024 and the value 41.
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}

uint32_t EngineRandomState() { return g_state; }
void SetEngineRandomState(uint32_t state) { g_state = state; }
