// Qt key codes to Windows virtual-key codes.
#pragma once

// -1 for keys the game does not know.
int VirtualKeyFromQt(int qtKey);
// The Qt key of a virtual-key code the game knows; 0 for others.
int QtKeyFromVirtualKey(int virtualKey);
