/*
 * Edits the current window's page, keeps each part's picture in an image slot and paints those
 * pictures in priority order. The append calls change page cells only; pixels follow when
 * StartReveal draws the page into hidden_ and StepReveal or FinishReveal hands it to reveal_ with
 * the text layer, or when RebuildWindows or DrawCurrentPage draws the layer directly. shown_
 * holds, per window, how many cells the layer already shows, so a later reveal goes on from there.
 * StartReveal must come before StepReveal and FinishReveal, since it sets revealWindow_ and starts
 * reveal_. redraw is only raised here, never lowered.
 */
#include "text/message_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/pixel_format.h"
#include "persist/system_data.h"
#include "state/layer_set.h"
#include "state/script_state.h"
#include "text/font_draw.h"
#include "text/name_plates.h"
#include "text/page_text.h"

namespace {

constexpr int kWindowWidth = 800, kWindowHeight = 200;
constexpr int kBarWidth = 680, kBarHeight = 28;

int WindowIndex(const ScriptState& s) { return s.windows.CurrentIndex(); }

}  // namespace

void CMessageWindow::Append(ScriptState& state, const char* text) {
  const int w = WindowIndex(state);
  ::AppendText(state.windows.pages[w], state.windows.settings[w], text ? text : "", deps_.icons, deps_.options);
}

void CMessageWindow::AppendNumber(ScriptState& state, uint32_t value, bool full, bool comma) {
  const int w = WindowIndex(state);
  ::AppendText(state.windows.pages[w], state.windows.settings[w], FormatWinNumber(value, full, comma), deps_.icons,
               deps_.options);
}

void CMessageWindow::AppendRuby(ScriptState& state, const char* base, const char* ruby) {
  const int w = WindowIndex(state);
  ::AppendRuby(state.windows.pages[w], state.windows.settings[w], base, ruby, deps_.icons, deps_.options);
}

void CMessageWindow::NewLine(ScriptState& state) {
  // A line break is ordinary text to the page, so it takes the same path as Append.
  const int w = WindowIndex(state);
  ::AppendText(state.windows.pages[w], state.windows.settings[w], "\n", deps_.icons, deps_.options);
}

void CMessageWindow::Clear(ScriptState& state) {
  const int w = WindowIndex(state);
  // Only the layer is emptied; the page's cells are not touched here. With the count at 0 the next
  // StartReveal begins at cell 0 instead of taking erased cells for visible ones.
  shown_[w] = 0;
  if (CDirectDrawSurface* layer = PartSurface(state, kTextPart + w)) {
    // Black and transparent, with the pages given back until the next page is drawn.
    layer->DiscardPixels();
    if (!layer->alpha.Empty()) layer->alpha.Clear();
  }
  redraw = 1;
}

void CMessageWindow::ShowImage(ScriptState& state, const char* file) {
  WinImage(state, WindowIndex(state), file);
  redraw = 1;
}

void CMessageWindow::ClickWait(ScriptState& state) {
  const int w = WindowIndex(state);
  MessagePage& page = state.windows.pages[w];
  // Both counts are clamped, the old mark to the present cell count, so first stays valid if the
  // page shrank. With cellsAtLastKW 12 and cellCount 30 the entry starts at cell 12 and the mark
  // then moves to 30.
  const int first = std::clamp(page.cellsAtLastKW, 0, std::clamp(page.cellCount, 0, MessagePage::kMaxCells));
  if (deps_.backlog) deps_.backlog->PushEntry(page, first, state.windows.settings[w], w);
  page.cellsAtLastKW = std::clamp(page.cellCount, 0, MessagePage::kMaxCells);
}

// ---- window parts ----

CDirectDrawSurface* CMessageWindow::PartSurface(const ScriptState& state, int part) const {
  // Null for a part without a slot, a slot without a surface, or a surface without pixels; callers
  // test for it and leave that part out.
  if (!deps_.slots || part < 0 || part >= MessageWindowGroup::kParts) return nullptr;
  const int slot = state.windows.parts[part].slot;
  if (slot < 0) return nullptr;
  CDirectDrawSurface* s = deps_.slots->SlotSurface(slot);
  return s && s->HasPixels() ? s : nullptr;
}

void CMessageWindow::FillFrame(ScriptState& state, int window) {
  CDirectDrawSurface* frame = PartSurface(state, kFramePart + window);
  if (!frame || !deps_.options) return;
  const SystemData& o = *deps_.options;
  frame->FillRect(0, 0, frame->Width(), frame->Height(), std::clamp(o.windowColour[0], 0, 255),
                  std::clamp(o.windowColour[1], 0, 255), std::clamp(o.windowColour[2], 0, 255));
  if (frame->alpha.Empty()) frame->alpha.Create(frame->Width(), frame->Height());
  frame->alpha.Fill(std::clamp(o.windowOpacity, 0, 255));
}

void CMessageWindow::CreateWindowParts(ScriptState& state) {
  if (!deps_.slots) return;
  MessageWindowGroup& g = state.windows;
  const SystemData* o = deps_.options;
  for (int i = 0; i < MessageWindowGroup::kWindows; ++i) {
    g.parts[kFramePart + i].slot = deps_.slots->ColourSlot(kWindowWidth, kWindowHeight, o ? o->windowColour[0] : 0,
                                                           o ? o->windowColour[1] : 0, o ? o->windowColour[2] : 0);
    FillFrame(state, i);
  }
  // ColourSlot promises no particular alpha, so the plane is made when absent and zeroed, which
  // leaves the part transparent until something is drawn into it.
  auto transparent = [&](int part) {
    if (CDirectDrawSurface* s = PartSurface(state, part)) {
      if (s->alpha.Empty()) s->alpha.Create(s->Width(), s->Height());
      s->alpha.Clear();
    }
  };
  for (int i = 0; i < MessageWindowGroup::kWindows; ++i) {
    g.parts[kTextPart + i].slot = deps_.slots->ColourSlot(kWindowWidth, kWindowHeight, 0, 0, 0);
    transparent(kTextPart + i);
  }
  g.parts[kChoiceBarPart].slot = deps_.slots->ColourSlot(kBarWidth, kBarHeight, 255, 255, 255);
  if (CDirectDrawSurface* bar = PartSurface(state, kChoiceBarPart)) {
    if (bar->alpha.Empty()) bar->alpha.Create(bar->Width(), bar->Height());
    bar->alpha.Fill(128);
  }
  g.parts[kNamePlatePart].slot =
      deps_.slots->ColourSlot(CNamePlateTable::kWidth, CNamePlateTable::kHeight, 0, 0, 0);
  transparent(kNamePlatePart);
  for (int& s : shown_) s = 0;
  redraw = 1;
}

void CMessageWindow::WinImage(ScriptState& state, int window, const char* file) {
  if (!deps_.slots) return;
  WindowPart& frame = state.windows.parts[kFramePart + window];
  WindowPart& text = state.windows.parts[kTextPart + window];
  // Released before loading, so the old slot is free for the new picture even when all the others
  // are taken.
  if (frame.slot >= 0) deps_.slots->ReleaseSlot(frame.slot);
  frame.slot = deps_.slots->LoadImageSlot(file);
  CDirectDrawSurface* picture = PartSurface(state, kFramePart + window);
  // A picture without an alpha plane is laid over the scene as it is.
  bool hasAlpha = false;
  // A plane that is zero throughout counts as no alpha: blended, the picture would vanish, so it
  // gets mode 0. One non-zero value is enough for mode 2.
  if (picture && !picture->alpha.Empty()) {
    const size_t n = static_cast<size_t>(picture->alpha.width) * picture->alpha.height;
    for (size_t i = 0; i < n && !hasAlpha; ++i) hasAlpha = picture->alpha.pixels[i] != 0;
  }
  frame.blitMode = hasAlpha ? 2 : 0;
  // The text layer takes the picture's size, or 800 by 200 when there is no picture surface.
  const int w = picture ? picture->Width() : kWindowWidth;
  const int h = picture ? picture->Height() : kWindowHeight;
  if (text.slot >= 0) deps_.slots->ReleaseSlot(text.slot);
  text.slot = deps_.slots->ColourSlot(w, h, 128, 128, 128);
  if (CDirectDrawSurface* layer = PartSurface(state, kTextPart + window)) {
    if (layer->alpha.Empty()) layer->alpha.Create(layer->Width(), layer->Height());
    layer->alpha.Fill(128);
  }
}

void CMessageWindow::DrawPageInto(CDirectDrawSurface* target, const MessagePage& page, bool current, int alreadyRead) {
  PageDrawContext context;
  context.font = deps_.font;
  context.options = deps_.options;
  context.icons = deps_.iconPictures;
  context.alreadyRead = alreadyRead;
  DrawPage(target, page, 0, 0, current, context);
}

void CMessageWindow::RestorePartPictures(ScriptState& state) {
  for (int part : {kTextPart, kTextPart + 1, kTextPart + 2, kNamePlatePart})
    if (CDirectDrawSurface* s = PartSurface(state, part)) {
      if (s->alpha.Empty()) s->alpha.Create(s->Width(), s->Height());
      s->alpha.Clear();
    }
  // The layers are blank now, so the next reveal has to start at cell 0.
  for (int& s : shown_) s = 0;
}

void CMessageWindow::RebuildWindows(ScriptState& state, int alreadyRead) {
  MessageWindowGroup& g = state.windows;
  for (int i = 0; i < MessageWindowGroup::kWindows; ++i) {
    // A frame with a picture is left alone; filling it would paint the window colour over the
    // picture.
    if (!g.settings[i].framePicture[0]) FillFrame(state, i);
    if (CDirectDrawSurface* layer = PartSurface(state, kTextPart + i)) {
      DrawPageInto(layer, g.pages[i], i == g.CurrentIndex(), alreadyRead);
      // The whole page is on the layer, so a later StartReveal has only cells appended after this
      // to reveal.
      shown_[i] = std::clamp(g.pages[i].cellCount, 0, MessagePage::kMaxCells);
    }
  }
  if (CDirectDrawSurface* bar = PartSurface(state, kChoiceBarPart)) {
    if (bar->alpha.Empty()) bar->alpha.Create(bar->Width(), bar->Height());
    bar->alpha.Fill(128);
  }
  RefreshNamePlate(state);
  redraw = 1;
}

void CMessageWindow::ComposeWindowParts(CDirectDrawSurface* target, const ScriptState& state) {
  if (!target || !target->HasPixels()) return;
  const MessageWindowGroup& g = state.windows;
  // Higher priority first (underneath), ties by part number; a stable sort keeps the ties.
  int order[MessageWindowGroup::kParts];
  for (int i = 0; i < MessageWindowGroup::kParts; ++i) order[i] = i;
  // Larger numbers are drawn first: priorities 5, 1, 5 for parts 0, 1, 2 give the order 0, 2, 1,
  // with part 1 on top.
  std::stable_sort(order, order + MessageWindowGroup::kParts,
                   [&](int a, int b) { return g.parts[a].priority > g.parts[b].priority; });
  // Without options the frames count as switched on. The option hides frames only, so text, choice
  // bar and name plate still show.
  const bool framesOn = deps_.options ? deps_.options->windowShown != 0 : true;
  for (int part : order) {
    const WindowPart& p = g.parts[part];
    if (!p.shown || !p.enabled) continue;
    if (part < kTextPart && !framesOn) continue;
    CDirectDrawSurface* s = PartSurface(state, part);
    if (!s || s->FormatCode() != target->FormatCode()) continue;
    // Modes other than 0 and 1 are drawn as 2, whatever number the state holds.
    target->Blt(p.x, p.y, s->Width(), s->Height(), s, 0, 0, p.blitMode == 0 || p.blitMode == 1 ? p.blitMode : 2);
  }
}

void CMessageWindow::RefreshNamePlate(ScriptState& state) {
  CDirectDrawSurface* plate = PartSurface(state, kNamePlatePart);
  if (!plate) return;
  static const CNamePlateTable kEmpty;
  DrawNamePlate(plate, 0, 0, state.windows.CurrentPage().speakerName, deps_.namePlates ? *deps_.namePlates : kEmpty,
                deps_.nameChips);
  redraw = 1;
}

void CMessageWindow::DrawWaitMark(CDirectDrawSurface* target, uint32_t frameCounter) {
  if (!target || !deps_.winParts || !deps_.winParts->HasPixels()) return;
  // Counter 25 gives frame 2 and source x 448; at 30 the cycle is back at frame 0 and x 400.
  const int frame = static_cast<int>((frameCounter / 10) % 3);
  target->Blt(kWaitMarkX, kWaitMarkY, kWaitMarkSize, kWaitMarkSize, deps_.winParts, 400 + kWaitMarkSize * frame, 200, 2);
}

// ---- the reveal ----

void CMessageWindow::StartReveal(ScriptState& state, uint32_t now, int alreadyRead) {
  const int w = WindowIndex(state);
  // Remembered so that later steps stay with this window even if the script makes another one
  // current.
  revealWindow_ = w;
  // The text layer of the window that shows text is drawn: windows 1 and 2 start neither shown
  // nor enabled, and nothing else would ever enable them.
  state.windows.parts[kTextPart + w].shown = 1;
  state.windows.parts[kTextPart + w].enabled = 1;
  CDirectDrawSurface* layer = PartSurface(state, kTextPart + w);
  // hidden_ is kept between reveals and made again only when it has no pixels or the layer's size
  // or pixel format differs, as it can after ShowImage.
  if (layer && (!hidden_.HasPixels() || hidden_.Width() != layer->Width() || hidden_.Height() != layer->Height() ||
                hidden_.FormatCode() != layer->FormatCode())) {
    hidden_.Release();
    hidden_.CreateInFormat(layer->Width(), layer->Height(), CDirectDrawSurface::kCapsSystemMemory,
                           layer->FormatCode());
  }
  const MessagePage& page = state.windows.pages[w];
  if (hidden_.HasPixels()) DrawPageInto(&hidden_, page, true, alreadyRead);
  // Negative settings count as 0; a textSpeed of 3 gives 60.
  const int speed = deps_.options ? std::max(0, deps_.options->textSpeed) * 20 : 0;
  // A cleared layer (WinClear, a new picture) shows none of the page yet.
  reveal_.Start(page, std::min(shown_[w], std::clamp(page.cellCount, 0, MessagePage::kMaxCells)), speed, now);
  redraw = 1;
}

int CMessageWindow::StepReveal(ScriptState& state, uint32_t now) {
  CDirectDrawSurface* layer = PartSurface(state, kTextPart + revealWindow_);
  // hidden_ holds the finished page, layer the visible one. The count is stored after each step,
  // so StartReveal can take up an interrupted reveal where it stopped.
  const int done = reveal_.Step(state.windows.pages[revealWindow_], &hidden_, layer, now);
  shown_[revealWindow_] = reveal_.NextCell();
  redraw = 1;
  return done;
}

void CMessageWindow::FinishReveal(ScriptState& state) {
  CDirectDrawSurface* layer = PartSurface(state, kTextPart + revealWindow_);
  reveal_.Finish(state.windows.pages[revealWindow_], &hidden_, layer);
  shown_[revealWindow_] = reveal_.NextCell();
  redraw = 1;
}

void CMessageWindow::DrawCurrentPage(ScriptState& state, int alreadyRead) {
  const int w = WindowIndex(state);
  if (CDirectDrawSurface* layer = PartSurface(state, kTextPart + w)) {
    // Goes past hidden_ and reveal_ straight into the layer; the count then covers the whole page.
    DrawPageInto(layer, state.windows.pages[w], true, alreadyRead);
    shown_[w] = std::clamp(state.windows.pages[w].cellCount, 0, MessagePage::kMaxCells);
  }
  redraw = 1;
}
