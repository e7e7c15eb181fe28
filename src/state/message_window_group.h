// The message-window part of the saved story state: three windows with their settings and
// pages, the eight window parts laid over the scene, and the current window. The text
// subsystem typesets, draws and reveals; this is only the record it works on.
#pragma once
#include <cstdint>

struct MessageCell {
  char text[3] = {};  // one or two cp932 bytes, terminated; "■" for an icon
  int width = 0, height = 0;
  int x = 0, y = 0;
  uint8_t r = 255, g = 255, b = 255;
  int iconFlag = 0;
  int iconIndex = -1;
};

struct RubyRecord {
  int firstCell = 0;
  char text[16] = {};
  int baseBytes = 0;
};

struct MessagePage {
  static constexpr int kMaxCells = 192;
  static constexpr int kMaxRubies = 16;
  static constexpr int kMaxRubyCells = 63;
  static constexpr int kVoiceChannels = 3;

  MessageCell cells[kMaxCells];
  int cellCount = 0;
  RubyRecord rubies[kMaxRubies];
  int rubyCount = 0;
  MessageCell rubyCells[kMaxRubyCells];
  int rubyCellCount = 0;
  char speakerName[32] = {};
  int speakerIndex = -1;
  char voices[kVoiceChannels][32] = {};
  int cellsAtLastKW = 0;
  int right = 0, bottom = 0;  // largest edges reached by typesetting

  void Clear() { *this = MessagePage{}; }
};

struct WindowSettings {
  uint8_t r = 255, g = 255, b = 255;
  int originX = 0, originY = 0;
  int charWidth = 21, charHeight = 21;
  char faceName[32] = "ＭＳ ゴシック";
  int frameFlag = 0;
  char framePicture[32] = {};
  uint8_t priority = 0;
};

struct WindowPart {
  int shown = 0;
  int enabled = 0;
  int blitMode = 2;
  int slot = -1;
  int x = 0, y = 0;
  int priority = 100;
};

struct MessageWindowGroup {
  static constexpr int kWindows = 3;
  static constexpr int kParts = 8;

  WindowSettings settings[kWindows];
  MessagePage pages[kWindows];
  WindowPart parts[kParts];
  int currentWindow = 0;

  // The start-of-game values (slots are assigned by whoever creates the part pictures).
  void Reset();
  MessagePage& CurrentPage() { return pages[CurrentIndex()]; }
  int CurrentIndex() const { return (currentWindow >= 0 && currentWindow < kWindows) ? currentWindow : 0; }
};
