// Build-time checks of the game's scripts against its tables and generated files: unknown
// commands, missing labels, pictures, sounds, variables, speakers and icons, names too long
// for their fields, pages too long for the message window. Problems are printed as
// "file:line: message"; the result is false when there was any.
#pragma once
#include "jobs.h"

bool CheckScripts(const OutputDirs& dirs);
