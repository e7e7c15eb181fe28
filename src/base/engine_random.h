// The engine's pseudo-random generator, shared by the script command Rnd and the weather
// effects: s = s * 214013 + 2531011 (mod 2^32), each value (s >> 16) & 0x7FFF. The state is 1
// when the process starts and is never reseeded, so every run draws the same sequence.
#pragma once
#include <cstdint>

// The next value, 0 to 32767.
int EngineRandom();

// For tests and tools that need a known starting point; the engine itself never calls it.
uint32_t EngineRandomState();
void SetEngineRandomState(uint32_t state);
