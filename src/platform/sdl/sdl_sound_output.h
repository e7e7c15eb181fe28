// The real sound output: SDL2 audio pulling the device's mix in its callback.
#pragma once

#include <string>

class CSoundDeviceStandIn;

// Opens the default audio device at 44100 Hz, 16-bit stereo and starts pulling. False when no
// device can be opened: the game then runs silently.
bool StartSdlSoundOutput(CSoundDeviceStandIn& device);
void StopSdlSoundOutput();

// "SDL <version of the library in use>" for --version.
std::string SdlLibraryVersion();
