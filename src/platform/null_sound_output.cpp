/*
 * Stands in for an audio card: a thread wakes about every 20 ms, has the device mix the frames
 * that real time has made due, and drops them.
 */
#include "platform/null_sound_output.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <vector>

#include "platform/sound_device.h"

namespace {

pthread_t g_thread;
// Not atomic, as the thread never reads it; start and stop must therefore not be called at the
// same time.
bool g_running = false;
std::atomic<bool> g_stop{false};
CSoundDeviceStandIn* g_device = nullptr;

uint64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void* Pull(void*) {
  std::vector<int16_t> scratch;
  const uint64_t start = NowNs();
  uint64_t mixed = 0;
  while (!g_stop) {
    timespec pause{0, 20 * 1000000L};
    nanosleep(&pause, nullptr);
    // Frames owed since the start, so that rounding never drifts.
    uint64_t due = (NowNs() - start) * CSoundDeviceStandIn::kRate / 1000000000ull;
    if (due <= mixed) continue;
    size_t frames = static_cast<size_t>(due - mixed);
    scratch.resize(frames * 2);
    g_device->Mix(scratch.data(), frames);
    mixed = due;
  }
  return nullptr;
}

}  // namespace

bool StartNullSoundOutput(CSoundDeviceStandIn& device) {
  if (g_running) return true;
  g_device = &device;
  g_stop = false;
  if (pthread_create(&g_thread, nullptr, Pull, nullptr) != 0) return false;
  g_running = true;
  return true;
}

void StopNullSoundOutput() {
  if (!g_running) return;
  g_stop = true;
  // The thread may still be inside Mix, so the device must stay alive, and g_device set, until the
  // join returns.
  pthread_join(g_thread, nullptr);
  g_running = false;
  g_device = nullptr;
}
