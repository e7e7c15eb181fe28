// A sound output that plays to nowhere: a thread pulls the device's mix at the real rate and
// drops it, so that sounds take their real time (a voice ends when it would have been heard to
// end) when no audio device could be opened.
#pragma once

class CSoundDeviceStandIn;

bool StartNullSoundOutput(CSoundDeviceStandIn& device);
void StopNullSoundOutput();
