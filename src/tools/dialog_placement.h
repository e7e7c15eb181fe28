// Where a dialog opens: centred over the main window.
#pragma once
#include "platform/host.h"

// The top-left corner that puts a width × height box's centre on the owner's centre (integer
// halves).
void CentreOver(const HostRect& owner, int width, int height, int& x, int& y);
