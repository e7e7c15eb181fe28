// Qt key codes to Windows virtual-key codes.
#pragma once

// -1 for keys the game does not know.
int VirtualKeyFromQt(int qtKey);
