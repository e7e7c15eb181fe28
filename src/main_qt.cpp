// mirasol: the runtime with the Qt window and SDL sound, and the headless host for --headless.
#include "app/entry.h"
#include "platform/qt/qt_host.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_sound_output.h"
#include "platform/sound_output.h"

namespace {
IHost* CreateQtHost(int& argc, char** argv) {
  QtHost* host = new QtHost(argc, argv);
  host->SetExtraInput(&PollSdlGamepads);
  return host;
}
void DestroyQtHost(IHost* host) {
  StopSdlGamepads();
  delete host;
}
std::vector<std::string> HostLibraryVersions() { return {QtLibraryVersion(), SdlLibraryVersion()}; }
}  // namespace

int main(int argc, char** argv) {
  static const RealHostFactory factory{&CreateQtHost, &DestroyQtHost, &HostLibraryVersions};
  SetSoundOutput(&StartSdlSoundOutput, &StopSdlSoundOutput);
  return MirasolMain(argc, argv, &factory);
}
