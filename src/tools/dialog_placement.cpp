#include "tools/dialog_placement.h"

void CentreOver(const HostRect& owner, int width, int height, int& x, int& y) {
  x = owner.left + (owner.right - owner.left) / 2 - width / 2;
  y = owner.top + (owner.bottom - owner.top) / 2 - height / 2;
}
