/*
 * Translates key codes between Qt and Windows in both directions. The reverse lookup runs
 * candidate keys through the forward function, so the pairs of named keys are written down only
 * once.
 */
#include "platform/qt/qt_key_map.h"

#include <Qt>

#include "platform/messages.h"

int VirtualKeyFromQt(int k) {
  // These three ranges run without gaps in both code sets, so an offset is enough: Key_C lies 2
  // past Key_A and gives 'C'.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Insert: return VK_INSERT;
    default: return -1;
  }
}

int QtKeyFromVirtualKey(int vk) {
  // A key added to the switch above must be listed here too, or its reverse lookup returns 0.
  // Key_Enter is absent because it shares VK_RETURN with Key_Return, which is the one given back.
  static const int keys[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space, Qt::Key_Control, Qt::Key_Shift,
                             Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Delete,
                             Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_Tab,
                             Qt::Key_Backspace, Qt::Key_Insert};
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= VK_F1 && vk < VK_F1 + 12) return Qt::Key_F1 + (vk - VK_F1);
  for (int k : keys)
    if (VirtualKeyFromQt(k) == vk) return k;
  return 0;
}
