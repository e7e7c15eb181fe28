// Diagnostics for authors: a mistake in the game's data (a missing picture, an unknown command,
// a label that is not there, ...) is written to the log as "file:line: message", naming the
// script statement that caused it, and also to standard error when that is switched on
// (mirasol --log, and always in the debug configuration). Nothing here changes what the game
// does or shows to the player.
#pragma once

// Standard error gets every diagnostic from now on (default: off).
void SetDiagnosticsToStderr(bool on);
bool DiagnosticsToStderr();

// The script statement that runs now; the interpreter sets it before each statement, so that a
// diagnostic raised while the statement is carried out (or by a task it started) names it.
void SetDiagnosticSource(const char* file, int line);
const char* DiagnosticFile();
int DiagnosticLine();

// A diagnostic about the running statement. The message is cp932 like every engine text; it is
// written to standard error as UTF-8.
void Diagnose(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A diagnostic about a place in another file (a row of a table); line 0 names only the file.
void DiagnoseAt(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
