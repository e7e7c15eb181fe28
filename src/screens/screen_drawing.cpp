/*
 * Draws text, pictures and whole-screen copies onto surfaces for the game screens. CopyScreen
 * builds on CopyScreenPixels and adds the opaque alpha plane that text needs, while
 * CrossFadeScreen either hands two full pictures to the cross-fade object or copies the final one
 * at once. Apart from the wait that a fade links, the functions keep no state of their own between
 * calls.
 */
#include "screens/screen_drawing.h"

#include <string>

#include "effects/transitions/fades.h"
#include "graphics/surface.h"
#include "platform/encoding.h"
#include "text/font_draw.h"

void DrawTextCharacters(CFontDraw& font, CDirectDrawSurface* target, const char* text, int x, int y,
                        const TextLook& look) {
  if (!target || !target->HasPixels() || !text) return;
  font.SetWeight(0);
  font.SetStyle(look.style);
  font.SetColor(look.r, look.g, look.b);
  font.SetSize(look.size, look.size);
  int pen = x;
  for (const char* p = text; *p;) {
    // A lead byte just before the terminator is taken as one byte; taking two would carry p past
    // the end of the string.
    const bool wide = IsCp932LeadByte(static_cast<unsigned char>(*p)) && p[1] != 0;
    const std::string character(p, wide ? 2 : 1);
    // A space only moves the pen; with the default advances, "A B" puts A at x and B at x + 26.
    if (character != " ") {
      font.SetPos(pen, y);
      font.DrawString(target, character.c_str());
    }
    pen += wide ? look.wideAdvance : look.narrowAdvance;
    p += wide ? 2 : 1;
  }
}

void DrawPictureRect(CDirectDrawSurface* target, int x, int y, int w, int h, CDirectDrawSurface* picture, int sx,
                     int sy) {
  if (!target || !picture || !picture->HasPixels()) return;
  if (picture->hasAlpha && !picture->alpha.Empty()) target->InnerAlphaBlt(x, y, w, h, picture, sx, sy);
  else target->Blt(x, y, w, h, picture, sx, sy, 1);
}

void CrossFadeScreen(CCrossTransition* cross, CDirectDrawSurface* screen, CDirectDrawSurface* before,
                     CDirectDrawSurface* after, uint32_t durationMs, CWaitLink& waiter) {
  if (!screen || !after) return;
  // Without a fade object or a starting picture the change is immediate too, and the waiter stays
  // unlinked.
  if (durationMs == 0 || !cross || !before) {
    CopyWholeSurface(screen, after);
    screen->AddDirty(0, 0, screen->Width(), screen->Height());
    return;
  }
  cross->Start(screen, before, after, durationMs);
  cross->LinkWaiter(waiter);
}

void DrawBackground(CDirectDrawSurface& into, CDirectDrawSurface* picture) {
  if (picture && picture->HasPixels())
    into.Blt(0, 0, into.Width(), into.Height(), picture, 0, 0, 0);
  else
    into.FillRect(0, 0, into.Width(), into.Height(), 0, 0, 0);
}

void CopyScreenPixels(CDirectDrawSurface& into, CDirectDrawSurface* source) {
  if (!source || !source->HasPixels()) return;
  // A surface of another size or format is released so that the next step creates it anew; a
  // matching one is reused.
  if (into.HasPixels() && (into.Width() != source->Width() || into.Height() != source->Height() ||
                           into.FormatCode() != source->FormatCode()))
    into.Release();
  if (!into.HasPixels()) into.CreateInFormat(source->Width(), source->Height(), CDirectDrawSurface::kCapsSystemMemory,
                                             source->FormatCode());
  into.Blt(0, 0, source->Width(), source->Height(), source, 0, 0, 0);
}

void CopyScreen(CDirectDrawSurface& into, CDirectDrawSurface* source) {
  if (!source || !source->HasPixels()) return;
  CopyScreenPixels(into, source);
  if (into.alpha.Empty()) into.alpha.Create(into.Width(), into.Height());
  into.alpha.Fill(255);
}
