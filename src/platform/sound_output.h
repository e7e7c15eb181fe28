// The real sound output, when the program has one (the windowed executable installs SDL's).
#pragma once

class CSoundDeviceStandIn;

using SoundOutputStart = bool (*)(CSoundDeviceStandIn& device);
using SoundOutputStop = void (*)();

void SetSoundOutput(SoundOutputStart start, SoundOutputStop stop);
// False when there is no output or no audio device: the game then runs silently.
bool StartSoundOutput(CSoundDeviceStandIn& device);
void StopSoundOutput();
