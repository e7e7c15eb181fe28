// One-shot timers, the stand-in for the multimedia timer: a callback runs once, delayMs after it
// was armed, on the timer worker thread. Under the virtual clock nothing runs by itself: the
// timers come due as virtual time passes and run on the thread that calls FireVirtualTimers
// (the headless host's sound pump), in due order, so that runs are repeatable.
#pragma once
#include <cstdint>

using TimerCallback = void (*)(uint32_t timerId, void* context);

// Arms a one-shot timer; returns its id (never 0), or 0 on failure.
uint32_t TimerSetEvent(uint32_t delayMs, TimerCallback callback, void* context);
// Cancels a pending timer; true if it was still pending. Never waits for a running callback, so
// it may be called while holding a lock that the callback takes.
bool TimerKillEvent(uint32_t timerId);
// Waits until no callback with this context is running on the worker thread (call it without
// holding any lock the callback takes, before destroying the context). Returns at once on the
// worker thread itself.
void TimerWaitForContext(void* context);

// The timer period the system offers (1 ms).
uint32_t TimerResolution();

// Virtual clock: runs, in due order, every virtual timer due at or before nowMs (timers armed by
// those callbacks included). A timer armed during a callback counts its delay from the due time
// of that callback, so re-armed periods do not drift with the caller's step size.
void FireVirtualTimers(uint32_t nowMs);
// The due time of the earliest pending virtual timer; false when there is none.
bool NextVirtualTimerDue(uint32_t* dueMs);
// Number of pending timers (both kinds), for tests.
int PendingTimerCount();
