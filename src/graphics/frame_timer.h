// The frame pacer: waits out the rest of each frame on the multimedia clock. The whole
// milliseconds of a frame are 65536000 / fps in 16.16 fixed point, the fraction carried from
// frame to frame, so at 30 frames per second the waits run 33, 33, 34, … A frame that is a
// little late keeps the schedule (the next frames do not sleep until it is met again); one
// 250 ms or more late restarts the schedule from now instead of racing to catch up.
#pragma once
#include <cstdint>

class CFrameTimer {
 public:
  CFrameTimer() = default;

  // 0 switches pacing off (Wait returns at once).
  void SetFps(uint32_t framesPerSecond);
  // Sleeps until the next frame time. Returns the milliseconds slept.
  uint32_t Wait();

  uint32_t fps = 60;
  uint32_t interval = 1092266;  // milliseconds × 65536 per frame
  uint32_t lastFrameTime = 0;   // ms
  uint32_t fraction = 0;        // the low 16 bits carry over

  static constexpr uint32_t kRestartLateness = 250;
};
