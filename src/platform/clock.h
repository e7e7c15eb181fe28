// The multimedia clock: milliseconds as an unsigned 32-bit value that wraps. Every timed thing
// reads TimeGetTime(); nothing reads std::chrono directly. The clock is real, or virtual in the
// headless host, where Sleep advances it so that runs are fast and repeatable.
#pragma once
#include <cstdint>

uint32_t TimeGetTime();
void Sleep(uint32_t ms);

// Switches the process to the virtual clock, starting at startMs. Used by the headless host and
// by tests; not reversible within a test except by UseRealClock().
void UseVirtualClock(uint32_t startMs = 0);
void UseRealClock();
bool IsVirtualClock();
// Moves the virtual clock forward (no effect on the real clock).
void AdvanceVirtualClock(uint32_t ms);

// Called on the virtual clock whenever it moves, with the new time (the headless host's sound
// mix and one-shot timers follow virtual time through it). Only one listener.
using ClockListener = void (*)(uint32_t nowMs, void* context);
void SetVirtualClockListener(ClockListener listener, void* context);
