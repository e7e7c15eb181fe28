// The scale a window starts at: on a high-density screen the 800 x 600 picture would be tiny at
// one device pixel per pixel, so the window opens at the whole-number scale that suits the
// screen's density (2 on a 4K monitor) and still fits its free area. Whole numbers keep the sharp
// look sharp.
#pragma once

struct ScreenMetrics {
  int availableWidth = 0, availableHeight = 0;  // the screen's free area, in device pixels
  double devicePixelsPerInch = 0;               // 0 when the screen does not say
  int screenHeight = 0;                         // the whole screen, in device pixels
  int decorationHeight = 0;                     // menu bar and title bar, in device pixels
};

// 1, 2, 3, ...: the larger of the density's scale (device pixels per inch over 96, rounded) and
// the screen's height over 1080, lowered until the window fits.
int InitialPictureScale(const ScreenMetrics& screen);
