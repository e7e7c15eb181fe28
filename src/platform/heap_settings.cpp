#include "platform/heap_settings.h"

#include <malloc.h>

namespace {
// glibc's initial figures, which it would otherwise raise: blocks from 128 KiB on are mapped,
// and more than 128 KiB free at the heap's top is returned.
constexpr int kMappedFrom = 128 * 1024;
constexpr int kTrimAbove = 128 * 1024;
// One heap for every thread. Each thread that allocates (Qt's X event and D-Bus threads, the
// audio library's callback, the game's own) would otherwise get a heap of its own, whose free
// pages beside live blocks stay with it; those threads allocate little and briefly, so sharing
// the main heap's lock costs nothing measurable.
constexpr int kArenas = 1;
}  // namespace

void UseSteadyHeapSettings() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  // Setting either figure switches glibc's sliding threshold off.
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
  mallopt(M_TRIM_THRESHOLD, kTrimAbove);
  mallopt(M_ARENA_MAX, kArenas);
#endif
}
