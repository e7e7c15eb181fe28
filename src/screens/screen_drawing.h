// Drawing steps the game screens share: text set character by character with fixed advances,
// pictures laid over with their transparency, and the cross-fade between two full pictures
// that is cut to an immediate change when asked.
#pragma once
#include <cstdint>

class CCrossTransition;
class CDirectDrawSurface;
class CFontDraw;
struct CWaitLink;

struct TextLook {
  int size = 24;  // width and height of a full-width character
  int style = 2;  // look code of the font object
  int r = 255, g = 255, b = 255;
  int wideAdvance = 26;    // pen advance after a double-byte character
  int narrowAdvance = 13;  // after a single-byte character
};

// Draws cp932 text one character at a time from (x, y). Anti-aliased edges blend with the
// target's pixels where its alpha plane is opaque.
void DrawTextCharacters(CFontDraw& font, CDirectDrawSurface* target, const char* text, int x, int y,
                        const TextLook& look);

// A screen's background: the picture from its top-left corner over the whole target, or black
// when there is none (it could not be loaded).
void DrawBackground(CDirectDrawSurface& into, CDirectDrawSurface* picture);

// A rectangle of a picture over the target: blended by the picture's alpha plane when it has
// one, else copied with the green colour key.
void DrawPictureRect(CDirectDrawSurface* target, int x, int y, int w, int h, CDirectDrawSurface* picture, int sx,
                     int sy);

// Fades the screen from `before` to `after` over durationMs with the given cross-fade object
// and links the waiter to it; with 0 ms the screen becomes `after` at once and nobody waits.
void CrossFadeScreen(CCrossTransition* cross, CDirectDrawSurface* screen, CDirectDrawSurface* before,
                     CDirectDrawSurface* after, uint32_t durationMs, CWaitLink& waiter);

// A copy of the source with an opaque alpha plane (made on first use in the source's format
// and size), for drawing text onto.
void CopyScreen(CDirectDrawSurface& into, CDirectDrawSurface* source);
// The same copy of the pixels only, for a picture that is only copied and cross-faded, never
// drawn onto: its alpha plane is left as it is (unwritten, it takes no memory).
void CopyScreenPixels(CDirectDrawSurface& into, CDirectDrawSurface* source);
