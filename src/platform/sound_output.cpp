/*
 * Forwards start and stop to installed function pointers; without them, starting returns false and
 * stopping does nothing.
 */
#include "platform/sound_output.h"

namespace {
SoundOutputStart g_start = nullptr;
SoundOutputStop g_stop = nullptr;
}  // namespace

void SetSoundOutput(SoundOutputStart start, SoundOutputStop stop) {
  g_start = start;
  g_stop = stop;
}

bool StartSoundOutput(CSoundDeviceStandIn& device) { return g_start && g_start(device); }

void StopSoundOutput() {
  if (g_stop) g_stop();
}
