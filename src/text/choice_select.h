// The choices of a branch: text choices listed on the current message page (hit rectangles,
// hover, keys) and picture choices picked by the colour of a mask picture under the pointer.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/surface.h"
#include "text/choice_mask.h"

class CArchive;
class CIconTable;
struct ScriptState;
struct SystemData;

struct ChoiceRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int state = 0;  // 0 unused, 1 shown but not selectable (no label), 2 selectable
};

struct ChoiceColour {
  uint8_t r = 0, g = 0, b = 0;
  int number = -1;
};

// A horizontal strip of the screen that lights while the pointer is in it.
struct HoverStrip {
  int top = 0, bottom = 0;  // inclusive rows
};

class CSelect {
 public:
  static constexpr int kTextChoices = 5;
  static constexpr int kColours = 16;
  static constexpr int kMinimumRight = 452;

  void Reset();
  // SltRun: the page of the current window is cleared and holds the choice texts, one a line;
  // the hit rectangles follow the cells. Returns the number of choices listed.
  int LayoutTextChoices(ScriptState& state, const CIconTable* icons, const SystemData* system);
  // SltMaskRun: the picture records' colours. Returns the number registered.
  int RegisterMaskColours(const ScriptState& state);

  // The selectable choice whose rectangle holds (x, y), relative to the text layer; −1.
  int HitTextChoice(int x, int y) const;
  // 0 with the rectangle of a selectable choice, −1 otherwise.
  int GetChoiceRect(int n, ChoiceRect& out) const;
  // Up (−1) or Down (+1) from the hovered choice to the previous or next selectable one,
  // wrapping; from none, choice 0 (or the first selectable). −1 when none is selectable.
  int StepChoice(int hovered, int direction) const;
  int FirstSelectable() const;
  // The choice whose registered colour is the mask pixel at (x, y) in screen coordinates; −1.
  int HitMaskChoice(int x, int y) const;

  // SltMaskSet: the mask picture and the hover strip picture "hit.BMP".
  int LoadMask(const char* name, CArchive* pictures);
  // The hover strips of the known choice masks ("sel2_mask.bmp", "sel3_mask.bmp"); none else.
  const std::vector<HoverStrip>& Strips() const { return strips_; }
  // The strip holding row y, or −1.
  int StripAt(int y) const;
  CDirectDrawSurface& HitPicture() { return hit_; }

  ChoiceRect rects[kTextChoices];
  ChoiceColour colours[kColours];
  int count = 0;
  int colourCount = 0;

 private:
  CChoiceMask mask_;
  CDirectDrawSurface hit_;
  std::vector<HoverStrip> strips_;
};
