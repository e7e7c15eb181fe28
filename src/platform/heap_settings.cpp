#include "platform/heap_settings.h"

#include <malloc.h>

namespace {
// glibc's initial figures, which it would otherwise raise: blocks from 128 KiB on are mapped,
// and more than 128 KiB free at the heap's top is returned.
constexpr int kMappedFrom = 128 * 1024;
constexpr int kTrimAbove = 128 * 1024;
}  // namespace

void UseSteadyHeapSettings() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  // Setting either figure switches glibc's sliding threshold off.
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
  mallopt(M_TRIM_THRESHOLD, kTrimAbove);
#endif
}
