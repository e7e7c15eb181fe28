/*
 * Turns a typeset page into pixels on a text layer that carries its own alpha plane. DrawPage
 * clears the layer, settles one text colour and look for the page, then walks the base cells and
 * after them the ruby cells. Text cells go to DrawCharacter, which sets up the shared font object
 * anew for each pass; icon cells fetch their picture through the context's icon source and go to
 * DrawIcon. The cells must have been placed by typesetting before, as their stored positions are
 * used as they are.
 */
#include "text/page_draw.h"

#include <algorithm>

#include "graphics/surface.h"
#include "persist/system_data.h"
#include "text/font_draw.h"
#include "text/icon_table.h"
#include "text/page_text.h"

CDirectDrawSurface* CIconPictures::Icon(int index) {
  auto it = loaded_.find(index);
  if (it != loaded_.end()) return it->second.get();
  const IconEntry* entry = table_ ? table_->Entry(index) : nullptr;
  std::unique_ptr<CDirectDrawSurface> surface;
  if (entry && entry->file[0]) {
    surface = std::make_unique<CDirectDrawSurface>();
    if (surface->Load(entry->file, archive_) != 0) surface.reset();
  }
  // A failed load is stored as null too, so a missing picture costs one attempt and not one per
  // frame. The returned pointer belongs to loaded_ and dies with Clear.
  return (loaded_[index] = std::move(surface)).get();
}

int TextStyleFor(const SystemData& o) {
  if (o.antiAlias && o.outline) return CFontDraw::kOutlinedAntiAliased;
  if (o.antiAlias) return CFontDraw::kAntiAliased;
  if (o.outline) return CFontDraw::kOutlined;
  return CFontDraw::kPlain;
}

namespace {

bool Inside(const CDirectDrawSurface* t, int x, int y, int w, int h) {
  return x >= 0 && y >= 0 && x + w <= t->Width() && y + h <= t->Height();
}

// The scaled alpha blit mixes the icon's colour in but leaves the target's alpha plane alone;
// a text layer is itself laid over the scene by its alpha, so the icon's coverage is added to
// that plane too (over, with the same nearest-neighbour sampling), or the icon would not show.
void DrawIcon(CDirectDrawSurface* target, CDirectDrawSurface* icon, int x, int y, int scale) {
  if (icon->alpha.Empty() || icon->FormatCode() != target->FormatCode()) return;
  // When the colour blit reports failure the alpha stays as it was; raising it would show the
  // black of the cleared layer.
  if (target->BltScaledAlpha(x, y, icon, scale) != 0) return;
  // A scale of 1024 is full size, and the division rounds down.
  const int dw = static_cast<int>(static_cast<long long>(icon->Width()) * scale / 1024);
  const int dh = static_cast<int>(static_cast<long long>(icon->Height()) * scale / 1024);
  if (dw <= 0 || dh <= 0) return;
  // Source steps in 16.16 fixed point, rounded down so that the last sample stays inside the icon:
  // 25 pixels drawn as 12 give a step of 136533, and column 11 reads source column 22.
  const long long stepX = (static_cast<long long>(icon->Width()) << 16) / dw;
  const long long stepY = (static_cast<long long>(icon->Height()) << 16) / dh;
  for (int yy = std::max(y, 0); yy < std::min(y + dh, target->Height()); ++yy) {
    const uint8_t* a = icon->alpha.Row(static_cast<int>(((yy - y) * stepY) >> 16));
    uint8_t* out = target->alpha.Row(yy);
    for (int xx = std::max(x, 0); xx < std::min(x + dw, target->Width()); ++xx) {
      const int s = a[((xx - x) * stepX) >> 16];
      // Coverage 128 over an alpha of 100 gives 128 + 100 * 127 / 255 = 177. The sum cannot pass
      // 255, so the cast loses nothing.
      out[xx] = static_cast<uint8_t>(s + out[xx] * (255 - s) / 255);
    }
  }
}

void DrawCharacter(CFontDraw& font, CDirectDrawSurface* target, const MessageCell& cell, int x, int y,
                   int r, int g, int b, int shadowOffset, const SystemData& o, int style) {
  // The shadow goes first so that the character covers it, and it is drawn without the outline
  // even when the style has one.
  if (o.shadow) {
    font.SetStyle(o.antiAlias ? CFontDraw::kAntiAliased : CFontDraw::kPlain);
    font.SetColor(0, 0, 0);
    font.SetSize(cell.width, cell.height);
    font.SetPos(x + shadowOffset, y + shadowOffset);
    font.SetFace(o.fontFace);
    font.DrawString(target, cell.text);
  }
  font.SetStyle(style);
  font.SetColor(r, g, b);
  font.SetSize(cell.width, cell.height);
  font.SetPos(x, y);
  font.SetFace(o.fontFace);
  font.DrawString(target, cell.text);
}

}  // namespace

void DrawPage(CDirectDrawSurface* target, const MessagePage& page, int dx, int dy, bool current,
              const PageDrawContext& context) {
  if (!target || !target->HasPixels()) return;
  const int count = page.cellCount < 0 ? 0 : (page.cellCount > MessagePage::kMaxCells ? MessagePage::kMaxCells : page.cellCount);
  const int rubies = page.rubyCellCount < 0 ? 0 : (page.rubyCellCount > MessagePage::kMaxRubyCells ? MessagePage::kMaxRubyCells : page.rubyCellCount);
  if (target->alpha.Empty()) target->alpha.Create(target->Width(), target->Height());
  if (count == 0 && rubies == 0) {
    // Nothing will be drawn: black and transparent with the pages given back, so that the
    // layers of windows without text take no memory.
    target->DiscardPixels();
    target->alpha.Clear();
  } else {
    target->FillRect(0, 0, target->Width(), target->Height(), 0, 0, 0);
    target->alpha.Fill(0);
  }
  // Tested after the clearing, so a page without font or options still ends up blank and does not
  // keep old text.
  if (!context.font || !context.options) return;
  CFontDraw& font = *context.font;
  const SystemData& o = *context.options;
  font.SetWeight(10 * (o.bold ? 1 : 0));
  const int style = TextStyleFor(o);

  int r = 255, g = 255, b = 255;
  if (o.speakerColoursOn && page.speakerIndex >= 0 && page.speakerIndex < SystemData::kSpeakers) {
    // Red sits in the low byte: 0x00FF8040 gives r 64, g 128, b 255.
    const uint32_t c = static_cast<uint32_t>(o.speakerColours[page.speakerIndex]);
    r = c & 255;
    g = (c >> 8) & 255;
    b = (c >> 16) & 255;
  }
  // Comes after the speaker's colour and so overrides it for text already read.
  if (current && context.alreadyRead && o.readColourOn) {
    r = o.readColour[0];
    g = o.readColour[1];
    b = o.readColour[2];
  }

  for (int i = 0; i < count; ++i) {
    const MessageCell& cell = page.cells[i];
    if (page_text::IsLineBreak(cell) || !cell.text[0]) continue;
    const int x = cell.x + dx, y = cell.y + dy;
    // This also drops the cells typesetting left at kUnplaced, which lie far to the left of the
    // target.
    if (!Inside(target, x, y, cell.width, cell.height)) continue;
    if (cell.iconFlag) {
      CDirectDrawSurface* icon = context.icons && cell.iconIndex >= 0 ? context.icons->Icon(cell.iconIndex) : nullptr;
      // A cell 25 wide gives scale 1024, a picture at its own size; a cell 20 wide gives 819,
      // which draws a picture of 25 pixels 19 wide.
      if (icon && icon->HasPixels()) DrawIcon(target, icon, x, y, cell.width * 1024 / 25);
      // Leaves the loop body even without a picture, so the placeholder character in the cell's
      // text is never drawn.
      continue;
    }
    DrawCharacter(font, target, cell, x, y, r, g, b, 2, o, style);
  }
  for (int i = 0; i < rubies; ++i) {
    const MessageCell& cell = page.rubyCells[i];
    const int x = cell.x + dx, y = cell.y + dy;
    if (!cell.text[0] || !Inside(target, x, y, cell.width, cell.height)) continue;
    DrawCharacter(font, target, cell, x, y, 255, 255, 255, 1, o, style);
  }
}
