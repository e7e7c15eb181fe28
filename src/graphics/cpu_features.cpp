/*
 * Answers which vector paths may run, from two process-wide atomic flags. The MMX flag starts from
 * the processor's report and can be overwritten either way. The wide-vector flag can only veto:
 * HasAvx2 and HasSsse3 still need the processor's support.
 */
#include "graphics/cpu_features.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

bool ProcessorReportsMmx() {
#if defined(__x86_64__)
  return true;  // every x86-64 processor has it
#elif defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  return (d & (1u << 23)) != 0;
#else
  return false;
#endif
}

std::atomic<bool>& Flag() {
  static std::atomic<bool> flag{ProcessorReportsMmx()};
  return flag;
}

}  // namespace

void DetectCpuFeatures() { Flag().store(ProcessorReportsMmx()); }

bool IsMmxEnabled() { return Flag().load(std::memory_order_relaxed); }

void SetMmxEnabled(bool enabled) { Flag().store(enabled); }

namespace {
std::atomic<bool> g_wideVectors{true};

bool Supports(bool (*probe)()) { return g_wideVectors.load(std::memory_order_relaxed) && probe(); }
}  // namespace

bool HasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  // The static is initialised once, on the first call. Needing no capture, it lets the lambda
  // convert to the plain function pointer that Supports takes.
  return Supports([] { return avx2; });
#else
  return false;
#endif
}

bool HasSsse3() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  return Supports([] { return ssse3; });
#else
  return false;
#endif
}

void SetWideVectorsEnabled(bool enabled) { g_wideVectors.store(enabled); }
