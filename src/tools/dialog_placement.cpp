/*
 * Computes top-left corners from the owner's rectangle without touching a window.
 */
#include "tools/dialog_placement.h"

#include <algorithm>

void CentreOver(const HostRect& owner, int width, int height, int& x, int& y) {
  x = owner.left + (owner.right - owner.left) / 2 - width / 2;
  y = owner.top + (owner.bottom - owner.top) / 2 - height / 2;
}

void PlaceBeside(const HostRect& owner, int width, int height, int desktopWidth, int desktopHeight, int& x, int& y) {
  if (owner.right + width <= desktopWidth) {
    x = owner.right;
  } else if (owner.left - width >= 0) {
    x = owner.left - width;
  } else {
    x = std::max(0, desktopWidth - width);
  }
  // The inner max keeps the upper bound at 0 or more, since std::clamp needs ordered bounds when
  // the box is taller than the desktop.
  y = std::clamp(owner.top, 0, std::max(0, desktopHeight - height));
}
