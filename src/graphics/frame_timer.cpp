/*
 * Sleeps off what is left of each frame, measured against the schedule in lastFrameTime.
 */
#include "graphics/frame_timer.h"

#include "platform/clock.h"

void CFrameTimer::SetFps(uint32_t framesPerSecond) {
  fps = framesPerSecond;
  interval = fps ? 65536000u / fps : 0;
}

uint32_t CFrameTimer::Wait() {
  const uint32_t now = TimeGetTime();
  if (fps == 0) return 0;
  fraction = (fraction & 0xFFFF) + interval;
  const uint32_t wait = fraction >> 16;
  const uint32_t elapsed = now - lastFrameTime;
  if (elapsed < wait) {
    Sleep(wait - elapsed);
    lastFrameTime += wait;
    return wait - elapsed;
  }
  uint32_t late = elapsed - wait;
  if (late >= kRestartLateness) late = 0;
  // With last 1000, wait 33 and now 1040, late is 7 and the schedule continues from 1033.
  lastFrameTime = now - late;
  return 0;
}
