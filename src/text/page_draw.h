// Drawing a typeset page into a surface with alpha through the font object, in the looks the
// reader chose (shadow, anti-aliasing, outline, bold, speaker and read-text colours), with
// icons scaled to the text size and ruby above its base.
#pragma once
#include <map>
#include <memory>

#include "state/message_window_group.h"

class CArchive;
class CDirectDrawSurface;
class CFontDraw;
class CIconTable;
struct SystemData;

// Icon pictures by icon-table index; null when the icon has no picture.
class IIconPictures {
 public:
  virtual ~IIconPictures() = default;
  virtual CDirectDrawSurface* Icon(int index) = 0;
};

// Loads each icon's picture from the picture archive once and keeps it.
class CIconPictures : public IIconPictures {
 public:
  CIconPictures(const CIconTable* table, CArchive* pictures) : table_(table), archive_(pictures) {}
  CDirectDrawSurface* Icon(int index) override;
  void Clear() { loaded_.clear(); }

 private:
  const CIconTable* table_;
  CArchive* archive_;
  std::map<int, std::unique_ptr<CDirectDrawSurface>> loaded_;
};

struct PageDrawContext {
  CFontDraw* font = nullptr;
  const SystemData* options = nullptr;  // looks, colours, face
  IIconPictures* icons = nullptr;
  int alreadyRead = 0;                  // the text of the current page was read before
};

// The look code of the reader's options: 4 anti-aliased and outlined, 2, 3 or 0.
int TextStyleFor(const SystemData& options);

// Clears target to transparent and draws the page's cells at (x + dx, y + dy); cells that do
// not lie wholly inside the target are skipped. current selects the read-text colour rule.
void DrawPage(CDirectDrawSurface* target, const MessagePage& page, int dx, int dy, bool current,
              const PageDrawContext& context);
