// How a transition turns elapsed milliseconds into steps, and steps into progress.
#pragma once
#include <algorithm>
#include <cstdint>

struct StepTiming {
  int stepTime = 1;       // ms per step, at least 1
  int stepIncrement = 1;  // progress units per step, at least 1

  // For a transition that advances through `units` units (256 fade levels, 66 wipe bands,
  // 500 scroll pixels ...) in `duration` ms. duration 0 counts as 1; units below 1 count as 1.
  static StepTiming ForUnits(uint32_t duration, int units) {
    const int64_t d = std::max<int64_t>(1, duration);
    const int64_t n = std::max<int64_t>(1, units);
    StepTiming t;
    t.stepTime = static_cast<int>(std::clamp<int64_t>(d / n, 1, INT32_MAX));
    t.stepIncrement = static_cast<int>(std::clamp<int64_t>(n / d, 1, INT32_MAX));
    return t;
  }

  // The fades: one level every max(1, D >> 8) ms, max(1, 256 / D) levels per step.
  static StepTiming ForLevels(uint32_t duration) {
    const uint32_t d = std::max<uint32_t>(1, duration);
    StepTiming t;
    t.stepTime = static_cast<int>(std::max<uint32_t>(1, d >> 8));
    t.stepIncrement = static_cast<int>(std::max<uint32_t>(1, 256 / d));
    return t;
  }

  // Whole steps since `start` (unsigned wrap-safe).
  int64_t Steps(uint32_t start, uint32_t now) const {
    return static_cast<int64_t>(static_cast<uint32_t>(now - start) / static_cast<uint32_t>(stepTime));
  }

  // Progress after `steps` steps, limited to `limit`.
  int64_t Progress(int64_t steps, int64_t limit) const {
    return std::min<int64_t>(limit, steps * stepIncrement);
  }
};
