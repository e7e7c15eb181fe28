/*
 * Hands out milliseconds from the monotonic system clock or from an atomic counter, as a flag
 * decides on each call. In virtual mode Sleep does not wait but advances the counter. The listener
 * runs inside that call, on the caller's thread.
 */
#include "platform/clock.h"

#include <time.h>

#include <atomic>

namespace {
std::atomic<bool> g_virtual{false};
std::atomic<uint32_t> g_virtualNow{0};
ClockListener g_listener = nullptr;
void* g_listenerContext = nullptr;

// <chrono> is not used anywhere: its headers do not build with the cp932 execution charset.
uint32_t RealMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
}
}  // namespace

uint32_t TimeGetTime() { return g_virtual ? g_virtualNow.load() : RealMilliseconds(); }

void Sleep(uint32_t ms) {
  if (g_virtual) {
    AdvanceVirtualClock(ms);
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep writes the unslept time back into ts, so an interrupted sleep resumes with the
  // remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void UseVirtualClock(uint32_t startMs) {
  g_virtualNow = startMs;
  g_virtual = true;
}

void UseRealClock() { g_virtual = false; }

bool IsVirtualClock() { return g_virtual; }

void AdvanceVirtualClock(uint32_t ms) {
  if (!g_virtual) return;
  // fetch_add returns the old count, so ms is added again to get the new time.
  uint32_t now = g_virtualNow.fetch_add(ms) + ms;
  if (g_listener) g_listener(now, g_listenerContext);
}

void SetVirtualClockListener(ClockListener listener, void* context) {
  g_listener = listener;
  g_listenerContext = context;
}
