// Plays the story through the engine's own interpreter along every combination of choices,
// without pictures or sound: each path must reach the end marker of main.txt (and of
// special.txt, the extra story, when there is one) with an empty call stack and without a
// script error. Prints one line per path with the variables that decide the ending.
#pragma once
#include "jobs.h"

bool WalkStory(const OutputDirs& dirs, bool verbose);
