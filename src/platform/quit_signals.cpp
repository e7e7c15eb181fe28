/*
 * Turns termination signals into a flag for polling; nothing resets it, so it stays set.
 */
#include "platform/quit_signals.h"

#include <csignal>
#include <initializer_list>

namespace {
volatile std::sig_atomic_t g_quitSignal = 0;

void NoteQuitSignal(int) { g_quitSignal = 1; }
}  // namespace

void InstallQuitSignals() {
  struct sigaction action{};
  action.sa_handler = &NoteQuitSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and similar calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool QuitSignalReceived() { return g_quitSignal != 0; }
