/*
 * Takes the process from its arguments to its exit code. Usage errors, help and version are
 * answered before any host exists. After that the paths are fixed, the working directory is
 * changed, a headless or real host is made and set, and CGameApp runs inside a scope of its own
 * while that host is alive. The exit code is 2 for unusable arguments or input, 3 when a scripted
 * or headless run finds another copy running, and 1 for other reported failures.
 */
#include "app/entry.h"

#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/installed_game.h"
#include "base/diagnostics.h"
#include "base/log.h"
#include "tools/debug_settings.h"
#include "graphics/display_format.h"
#include "platform/clock.h"
#include "platform/heap_settings.h"
#include "platform/headless/headless_host.h"
#include "platform/input_driver.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/quit_signals.h"
#include "res/resources.h"
#include "resources/data_keys.h"
#include "resources/library_versions.h"

namespace {

// The input script of --input, for either host.
std::unique_ptr<InputScriptDriver> MakeInputDriver(const CommandLine& cl, bool& ok) {
  // A driver is returned even after an error, so the caller has to look at ok before using it.
  std::vector<InputCommand> script;
  ok = true;
  if (!cl.input.empty()) {
    std::string text, error;
    if (!ReadWholeFile(cl.input, text)) {
      std::fprintf(stderr, "mirasol: cannot read the input file %s\n", cl.input.c_str());
      ok = false;
    } else if (!ParseInputScript(text, script, error)) {
      std::fprintf(stderr, "mirasol: %s: %s\n", cl.input.c_str(), error.c_str());
      ok = false;
    }
  }
  if (!cl.dump.empty() && !DirectoryExists(cl.dump) && !MakeDirectory(cl.dump)) {
    std::fprintf(stderr, "mirasol: cannot make the dump folder %s\n", cl.dump.c_str());
    ok = false;
  }
  // False only for a run with a frame limit and no script, such as --frames 100 alone. A limit of
  // 0 counts as a limit too.
  bool quitAtEnd = !cl.input.empty() || cl.frames < 0;
  return std::make_unique<InputScriptDriver>(std::move(script), cl.dump, cl.frames, quitAtEnd);
}

}  // namespace
int MirasolMain(int argc, char** argv, const RealHostFactory* realHostFactory) {
  UseSteadyHeapSettings();
  CommandLine cl = ParseCommandLine(argc, argv);
  // A bad option comes before everything else, so even --help then prints the error and ends with
  // 2.
  if (!cl.error.empty()) {
    std::fprintf(stderr, "mirasol: %s\n%s", cl.error.c_str(), CommandLineHelp());
    return 2;
  }
  for (const std::string& argument : cl.ignored)
    std::fprintf(stderr, "mirasol: ignoring the unknown argument %s\n", argument.c_str());
  if (cl.help) {
    std::fputs(CommandLineHelp(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf(IsDebugConfiguration() ? "mirasol %s (debug configuration)\n" : "mirasol %s\n", kMirasolVersion);
    std::vector<std::string> libraries;
    if (realHostFactory && realHostFactory->libraryVersions) libraries = realHostFactory->libraryVersions();
    for (const std::string& library : MediaLibraryVersions()) libraries.push_back(library);
    for (const std::string& library : libraries) std::printf("  %s\n", library.c_str());
    return 0;
  }
  // Without a factory there is no window to open. Forcing headless here is what keeps createHost
  // below from being reached through a null pointer.
  if (!realHostFactory) cl.headless = true;
  SetDiagnosticsToStderr(cl.log);
  if (cl.archiveKeyGiven) {
    if (!IsValidDataKey(cl.archiveKey)) {
      std::fprintf(stderr, "mirasol: the archive key must be printable ASCII, at most 259 characters\n");
      return 2;
    }
    GetDataKeys().archiveIndex = cl.archiveKey;
  }
  // The dump folder and the input file are named relative to where the command was given.
  if (!cl.dump.empty() && cl.dump[0] != '/') cl.dump = JoinPath(CurrentDirectory(), cl.dump);
  if (!cl.input.empty() && cl.input[0] != '/') cl.input = JoinPath(CurrentDirectory(), cl.input);
  if (!cl.audioOut.empty() && cl.audioOut[0] != '/') cl.audioOut = JoinPath(CurrentDirectory(), cl.audioOut);
  // Must follow the three lines above. Given in /home/a, "--dump out --dir game" means
  // /home/a/out; after the change of directory it would have become /home/a/game/out.
  if (!cl.dir.empty() && !ChangeDirectory(cl.dir)) {
    std::fprintf(stderr, "mirasol: cannot change into %s\n", cl.dir.c_str());
    return 1;
  }
  // Started away from any game: the installed demo, when there is one.
  if (cl.dir.empty() && !FileExists("Script.arc")) {
    const std::string installed = InstalledGameFolder();
    // When no installed game is found the run goes on in the current directory, and only a folder
    // that was found but cannot be entered ends it.
    if (!installed.empty() && !ChangeDirectory(installed)) {
      std::fprintf(stderr, "mirasol: cannot change into %s\n", installed.c_str());
      return 1;
    }
  }

  std::unique_ptr<InputScriptDriver> driver;
  // A plain windowed run gets no driver, so the pointer handed to SetInputDriver below is null.
  if (cl.headless || !cl.input.empty()) {
    bool ok = false;
    driver = MakeInputDriver(cl, ok);
    if (!ok) return 2;
  }
  std::unique_ptr<HeadlessHost> headless;
  IHost* realHost = nullptr;
  if (cl.headless) {
    headless = std::make_unique<HeadlessHost>();
    // The clock is switched before the application is made, so nothing in it ever sees real time
    // in a headless run.
    UseVirtualClock(0);
    SetHost(headless.get());
  } else {
    realHost = realHostFactory->createHost(argc, argv);
    if (!realHost) {
      std::fprintf(stderr, "mirasol: cannot open a window (try --headless)\n");
      return 1;
    }
    SetHost(realHost);
  }
  GetHost()->SetInputDriver(driver.get());
  // Installed once the host exists, so that they are ours and not the toolkit's.
  InstallQuitSignals();

  SetDisplayFormatCode(cl.useDib ? 0 : cl.pixelFormat);
  int exitCode = 0;
  {
    // The inner scope destroys the application before the host is taken away below, because its
    // methods reach the host through GetHost().
    CGameApp app(cl);
    if (!app.CheckSingleInstance()) {
      // The real window ends silently; a scripted or headless run says why it did nothing, so
      // that a test never passes without having run.
      if (app.AnotherCopyRunning() && (cl.headless || !cl.input.empty())) {
        std::fprintf(stderr, "another copy of the game is running\n");
        exitCode = 3;
      } else if (!app.AnotherCopyRunning()) {
        // The check failed for some reason other than a second copy. A second copy in a plain
        // windowed run leaves the code at 0.
        exitCode = 1;
      }
    } else if (app.LookUpInstallation()) {
      // Set only for the run itself; the destructor clears it again.
      g_app = &app;
      app.Run(800, 600, 2048, cl.useDib ? 1 : 0);
      if (app.startupFailed) exitCode = 1;
    }
    // A failed script fails the run, but a more specific code that is already set is kept.
    if (exitCode == 0 && driver && driver->Failed()) exitCode = 1;
  }
  // GetHost() is emptied first, so that nobody can be handed a host that is being destroyed.
  SetHost(nullptr);
  headless.reset();
  if (realHost) realHostFactory->destroyHost(realHost);
  return exitCode;
}
