// Where a dialog opens: centred over the main window, or beside it.
#pragma once
#include "platform/host.h"

// The top-left corner that puts a width × height box's centre on the owner's centre (integer
// halves).
void CentreOver(const HostRect& owner, int width, int height, int& x, int& y);

// The top-left corner of a width × height box beside the owner, top edges level, inside a
// desktop of desktopWidth × desktopHeight: to the right of the owner where the box fits there,
// else to its left, else against the desktop's right edge (over the owner).
void PlaceBeside(const HostRect& owner, int width, int height, int desktopWidth, int desktopHeight, int& x, int& y);
