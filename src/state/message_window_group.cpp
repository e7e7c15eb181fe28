/*
 * Sets windows, pages and parts to their defaults, then adjusts single parts by their fixed index.
 */
#include "state/message_window_group.h"

void MessageWindowGroup::Reset() {
  for (WindowSettings& s : settings) s = WindowSettings{};
  for (MessagePage& p : pages) p.Clear();
  for (int i = 0; i < kParts; ++i) parts[i] = WindowPart{};
  for (int i = 0; i < 3; ++i) {
    parts[i].enabled = 1;  // frames: enabled, shown by WinFrame
    parts[i].x = 0;
    parts[i].y = 400;
    parts[3 + i].x = 46;  // text layers
    parts[3 + i].y = 432;
  }
  // Of the three text layers only the first starts shown and enabled; parts 4 and 5 stay off.
  parts[3].shown = parts[3].enabled = 1;
  parts[6].enabled = 1;  // choice bar
  parts[6].priority = -1;
  parts[7].shown = parts[7].enabled = 1;  // name plate
  parts[7].x = 24;
  parts[7].y = 410;
  currentWindow = 0;
}
