/*
 * Keeps real and virtual one-shot timers in one map under one mutex. A detached worker sleeps
 * until the earliest real timer is due, while FireVirtualTimers runs the virtual ones on its
 * caller's thread. Both remove a timer before running it and release the mutex around the
 * callback, so callbacks can arm and cancel timers themselves.
 */
#include "platform/timer.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <map>

#include "platform/clock.h"

namespace {

struct Timer {
  uint64_t due;  // real: CLOCK_MONOTONIC ns; virtual: a reading of the virtual clock
  TimerCallback callback;
  void* context;
  bool isVirtual;
};

// Everything below is guarded by g_mutex. The worker thread starts on the first real timer.
pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_wake;
pthread_cond_t g_idle;
bool g_condsReady = false;
bool g_workerStarted = false;
uint32_t g_nextId = 1;
// Never destroyed: the detached worker may still look at it while the process exits.
std::map<uint32_t, Timer>& g_timers = *new std::map<uint32_t, Timer>;
void* g_runningContext = nullptr;
bool g_running = false;
pthread_t g_worker;

// While a virtual callback runs: its due time, which new timers count from.
bool g_inVirtualDispatch = false;
uint32_t g_dispatchDue = 0;

// Virtual due times are readings of the 32-bit virtual clock, compared by their signed distance
// to a reference time, so that they order correctly across the wrap.
int32_t Distance(uint64_t due, uint32_t reference) { return static_cast<int32_t>(static_cast<uint32_t>(due) - reference); }

// The earliest virtual timer seen from `reference`, or 0.
uint32_t EarliestVirtual(uint32_t reference) {
  uint32_t best = 0;
  int32_t bestDistance = 0;
  for (auto& [id, t] : g_timers) {
    if (!t.isVirtual) continue;
    int32_t d = Distance(t.due, reference);
    // The strict comparison lets the lowest id win among equal due times, as the map is walked in
    // id order.
    if (best == 0 || d < bestDistance) {
      best = id;
      bestDistance = d;
    }
  }
  return best;
}

struct Guard {
  Guard() { pthread_mutex_lock(&g_mutex); }
  ~Guard() { pthread_mutex_unlock(&g_mutex); }
};

// Called with g_mutex held. g_wake must use the monotonic clock because the worker's deadlines are
// readings of it; by default timed waits follow the wall clock.
void InitConds() {
  if (g_condsReady) return;
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&g_wake, &attr);
  pthread_condattr_destroy(&attr);
  pthread_cond_init(&g_idle, nullptr);
  g_condsReady = true;
}

uint64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void* WorkerMain(void*) {
  pthread_mutex_lock(&g_mutex);
  for (;;) {
    uint64_t earliest = UINT64_MAX;
    uint32_t earliestId = 0;
    for (auto& [id, t] : g_timers) {
      if (!t.isVirtual && t.due < earliest) {
        earliest = t.due;
        earliestId = id;
      }
    }
    if (earliestId == 0) {
      pthread_cond_wait(&g_wake, &g_mutex);
      continue;
    }
    uint64_t now = NowNs();
    if (earliest > now) {
      timespec until{static_cast<time_t>(earliest / 1000000000ull), static_cast<long>(earliest % 1000000000ull)};
      pthread_cond_timedwait(&g_wake, &g_mutex, &until);
      // Searches again after any wake-up: an earlier timer may have been armed, this one
      // cancelled, or the wake-up spurious.
      continue;
    }
    // Copied out because the entry goes before the callback runs; from then on TimerKillEvent
    // returns false for this id.
    Timer t = g_timers[earliestId];
    g_timers.erase(earliestId);
    g_running = true;
    g_runningContext = t.context;
    pthread_mutex_unlock(&g_mutex);
    t.callback(earliestId, t.context);
    pthread_mutex_lock(&g_mutex);
    g_running = false;
    g_runningContext = nullptr;
    // Broadcast, because several threads may be waiting for different contexts.
    pthread_cond_broadcast(&g_idle);
  }
  return nullptr;
}

}  // namespace

uint32_t TimerSetEvent(uint32_t delayMs, TimerCallback callback, void* context) {
  if (!callback) return 0;
  Guard guard;
  InitConds();
  Timer t{0, callback, context, IsVirtualClock()};
  if (t.isVirtual) {
    // A callback due at 100 that re-arms with 20 gets 120, even if the clock already reads 150.
    uint32_t base = g_inVirtualDispatch ? g_dispatchDue : TimeGetTime();
    t.due = static_cast<uint32_t>(base + delayMs);
  } else {
    if (!g_workerStarted) {
      pthread_attr_t attr;
      pthread_attr_init(&attr);
      pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
      // The new thread blocks on g_mutex, held here, so g_worker is set before any callback can
      // compare against it.
      int rc = pthread_create(&g_worker, &attr, WorkerMain, nullptr);
      pthread_attr_destroy(&attr);
      if (rc != 0) return 0;
      g_workerStarted = true;
    }
    t.due = NowNs() + static_cast<uint64_t>(delayMs) * 1000000ull;
  }
  uint32_t id = g_nextId++;
  // Skips 0 when the counter wraps, since 0 means failure or no timer.
  if (g_nextId == 0) g_nextId = 1;
  g_timers[id] = t;
  if (!t.isVirtual) pthread_cond_signal(&g_wake);
  return id;
}

bool TimerKillEvent(uint32_t timerId) {
  Guard guard;
  return g_timers.erase(timerId) > 0;
}

void TimerWaitForContext(void* context) {
  Guard guard;
  // The worker would wait forever for its own callback. Pending timers are not waited for, so
  // cancel them first.
  if (!g_workerStarted || pthread_equal(pthread_self(), g_worker)) return;
  while (g_running && g_runningContext == context) pthread_cond_wait(&g_idle, &g_mutex);
}

uint32_t TimerResolution() { return 1; }

void FireVirtualTimers(uint32_t nowMs) {
  pthread_mutex_lock(&g_mutex);
  for (;;) {
    // Searching afresh each round picks up timers the last callback armed or cancelled. With nowMs
    // at 150, a 20 ms timer first due at 100 runs for 100, 120 and 140.
    uint32_t id = EarliestVirtual(nowMs);
    if (id == 0 || Distance(g_timers[id].due, nowMs) > 0) break;
    Timer t = g_timers[id];
    g_timers.erase(id);
    // Saved and restored so that a callback may itself call FireVirtualTimers without losing the
    // outer due time.
    bool outer = g_inVirtualDispatch;
    uint32_t outerDue = g_dispatchDue;
    g_inVirtualDispatch = true;
    g_dispatchDue = static_cast<uint32_t>(t.due);
    pthread_mutex_unlock(&g_mutex);
    t.callback(id, t.context);
    pthread_mutex_lock(&g_mutex);
    g_inVirtualDispatch = outer;
    g_dispatchDue = outerDue;
  }
  pthread_mutex_unlock(&g_mutex);
}

bool NextVirtualTimerDue(uint32_t* dueMs) {
  Guard guard;
  uint32_t id = EarliestVirtual(TimeGetTime());
  if (id == 0) return false;
  if (dueMs) *dueMs = static_cast<uint32_t>(g_timers[id].due);
  return true;
}

int PendingTimerCount() {
  Guard guard;
  return static_cast<int>(g_timers.size());
}
