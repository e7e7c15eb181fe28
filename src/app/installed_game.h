// The demo game that `cmake --install` put beside the program (share/games/mirasol/), for a
// mirasol started without --dir away from any game.
#pragma once
#include <string>

// The installed game's folder (it holds Script.arc): the one relative to the running program,
// else the one of the configured install prefix; empty when there is none.
std::string InstalledGameFolder();
