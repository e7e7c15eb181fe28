/*
 * Connects an SDL audio device to the software mixer: SDL's audio thread calls Pull, which has the
 * mixer fill SDL's buffer. Starting and stopping keep the device and the subsystem paired, so a
 * failed open leaves nothing initialised.
 */
#include "platform/sdl/sdl_sound_output.h"

#include <SDL.h>

#include "platform/sound_device.h"

namespace {
SDL_AudioDeviceID g_device = 0;
bool g_initialised = false;

void Pull(void* userdata, Uint8* stream, int len) {
  auto* device = static_cast<CSoundDeviceStandIn*>(userdata);
  // A stereo frame of 16-bit samples takes 4 bytes, so a 4096-byte request is 1024 frames.
  device->Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
}
}  // namespace

bool StartSdlSoundOutput(CSoundDeviceStandIn& device) {
  if (g_device) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  g_initialised = true;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  // About 23 ms per callback: short enough for prompt starts, long enough not to underrun.
  want.samples = 1024;
  want.callback = Pull;
  // SDL keeps this raw pointer, so the device must outlive the output until StopSdlSoundOutput
  // returns.
  want.userdata = &device;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts if the hardware wants another format.
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!g_device) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_initialised = false;
    return false;
  }
  // SDL opens devices paused; no callback runs until this call.
  SDL_PauseAudioDevice(g_device, 0);
  return true;
}

void StopSdlSoundOutput() {
  if (g_device) {
    // Closing comes before quitting the subsystem and ends the callbacks that use the mixer.
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
  }
  if (g_initialised) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_initialised = false;
  }
}

std::string SdlLibraryVersion() {
  SDL_version linked;
  SDL_GetVersion(&linked);
  return "SDL " + std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
         std::to_string(linked.patch);
}
