// SIGTERM, SIGINT and SIGHUP as a request to end: the handler only notes the signal, and the
// frame loop ends the game in its regular order (settings and read marks written) at the next
// frame, without asking.
#pragma once

void InstallQuitSignals();
// True once one of the signals has arrived.
bool QuitSignalReceived();
