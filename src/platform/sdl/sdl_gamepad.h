// Gamepads through SDL's game controller interface: every controller SDL knows (its own mapping
// database, $SDL_GAMECONTROLLERCONFIG, and $XDG_CONFIG_HOME/mirasol/gamecontrollerdb.txt when
// present), plugged in before the start or while the game runs, becomes window messages.
#pragma once

class IHost;

// Takes the controllers' events since the last call and posts their messages; opens the game
// controller subsystem on first use (nothing happens when it cannot be opened).
void PollSdlGamepads(IHost& host);
void StopSdlGamepads();
