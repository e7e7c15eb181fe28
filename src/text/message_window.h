// The message windows at run time: carries out the window commands on the pages of the
// saved state, keeps the window parts' pictures (frames, text layers, choice bar, name plate)
// in their image slots, reveals pages character by character into the text layers, and
// composes the parts over a picture. The interpreter reaches it through CMessageWindowHook;
// the game screen drives the reveal and the composition.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/surface.h"
#include "state/message_window_group.h"
#include "text/page_draw.h"
#include "text/page_reveal.h"

class CFontDraw;
class CIconTable;
class CNamePlateTable;
struct ScriptState;
struct SystemData;

// The image slots the window parts live in (the slot table belongs to the game screen).
class IImageSlots {
 public:
  virtual ~IImageSlots() = default;
  // A width × height box of the colour (with any alpha plane; the window sets what it needs);
  // −1 when no slot is free.
  virtual int ColourSlot(int width, int height, int r, int g, int b) = 0;
  // The picture from the picture archive; −1 when no slot is free.
  virtual int LoadImageSlot(const char* name) = 0;
  virtual void ReleaseSlot(int slot) = 0;
  virtual CDirectDrawSurface* SlotSurface(int slot) = 0;
};

// Told of the text of every click wait, for the backlog: the page holds the new cells from
// firstCell on (count at the previous KW).
class IBacklogSink {
 public:
  virtual ~IBacklogSink() = default;
  virtual void PushEntry(const MessagePage& page, int firstCell, const WindowSettings& settings, int window) = 0;
};

struct MessageWindowDeps {
  CFontDraw* font = nullptr;
  SystemData* options = nullptr;     // the reader's settings
  const CIconTable* icons = nullptr;
  IIconPictures* iconPictures = nullptr;
  IImageSlots* slots = nullptr;
  const CNamePlateTable* namePlates = nullptr;
  CDirectDrawSurface* nameChips = nullptr;  // NAMECHIP.BMP
  CDirectDrawSurface* winParts = nullptr;   // WIN_PARTS.BMP
  IBacklogSink* backlog = nullptr;
};

class CMessageWindow {
 public:
  static constexpr int kFramePart = 0;      // + window
  static constexpr int kTextPart = 3;       // + window
  static constexpr int kChoiceBarPart = 6;
  static constexpr int kNamePlatePart = 7;
  static constexpr int kWaitMarkX = 732, kWaitMarkY = 570, kWaitMarkSize = 24;

  explicit CMessageWindow(const MessageWindowDeps& deps = {}) : deps_(deps) {}
  void SetDeps(const MessageWindowDeps& deps) { deps_ = deps; }
  const MessageWindowDeps& Deps() const { return deps_; }

  // ---- text and window commands on the current window's page ----
  // The interpreter reaches these through CMessageWindowHook.
  void Append(ScriptState& state, const char* text);
  // WinNumber: the value in digits, full-width when full, grouped by three when comma.
  void AppendNumber(ScriptState& state, uint32_t value, bool full, bool comma);
  // WinRubi: base text with its ruby.
  void AppendRuby(ScriptState& state, const char* base, const char* ruby);
  // CR
  void NewLine(ScriptState& state);
  // KW: the backlog is told of the cells since the previous click wait.
  void ClickWait(ScriptState& state);
  // WinClear: the current text layer emptied.
  void Clear(ScriptState& state);
  // WinImage: the current frame from a picture.
  void ShowImage(ScriptState& state, const char* file);

  // ---- window parts ----
  // Start-of-game pictures: frames, text layers, choice bar, name plate, in that slot order.
  void CreateWindowParts(ScriptState& state);
  // Frames in the window colour and opacity (unless a WinImage picture holds them), the
  // choice bar's alpha, every text layer redrawn from its page, the name plate.
  void RebuildWindows(ScriptState& state, int alreadyRead = 0);
  // After a load, once the slot pictures were made again from their records: the text layers
  // and the name plate are transparent again, nothing of the pages counts as shown.
  void RestorePartPictures(ScriptState& state);
  // Parts that are shown and enabled (frames only with the window-display option), in
  // priority order, over target.
  void ComposeWindowParts(CDirectDrawSurface* target, const ScriptState& state);
  // The plate part shows the speaker of the current window's page.
  void RefreshNamePlate(ScriptState& state);
  // The wait mark's frame for a game-loop frame counter (three frames of 10 each).
  void DrawWaitMark(CDirectDrawSurface* target, uint32_t frameCounter);

  // ---- the reveal ----
  // After KW, TW or a speaker: the current text layer shown, the page drawn into the hidden
  // surface, the reveal started from the cells shown so far.
  void StartReveal(ScriptState& state, uint32_t now, int alreadyRead);
  // 1 when the page is complete.
  int StepReveal(ScriptState& state, uint32_t now);
  void FinishReveal(ScriptState& state);
  // Draws the current window's whole page into its text layer (the reveal is over).
  void DrawCurrentPage(ScriptState& state, int alreadyRead);
  int ShownCells(int window) const { return window >= 0 && window < 3 ? shown_[window] : 0; }

  // Set by TW: milliseconds of a timed text wait, −1 for an untimed one.
  int textWaitMs = -1;
  // Something the parts show changed since the game screen last composed them.
  int redraw = 0;

 private:
  CDirectDrawSurface* PartSurface(const ScriptState& state, int part) const;
  void FillFrame(ScriptState& state, int window);
  void DrawPageInto(CDirectDrawSurface* target, const MessagePage& page, bool current, int alreadyRead);
  void WinImage(ScriptState& state, int window, const char* file);

  MessageWindowDeps deps_;
  CDirectDrawSurface hidden_;
  CPageReveal reveal_;
  int revealWindow_ = 0;
  int shown_[MessageWindowGroup::kWindows] = {};
};
