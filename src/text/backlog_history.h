// The backlog screen: while open it shows the stored entries over the scene washed in the
// window colour, each with its speaker's name plate and a mark that replays its voice, and a
// scroll bar on the right. It takes the reader's input from the game screen, which stays paused
// until the backlog closes, and gives the screen back as it found it.
#pragma once
#include <cstdint>
#include <functional>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "audio/sound_channel.h"
#include "graphics/surface.h"
#include "text/backlog.h"

class CArchive;
class CBacklogRing;
class CFontDraw;
class CNamePlateTable;
class CSoundManager;
class IIconPictures;
struct SystemData;

struct HistoryDeps {
  CBacklogRing* ring = nullptr;
  CDirectDrawSurface* backBuffer = nullptr;
  CDirectDrawSurface* scenePicture = nullptr;  // the shown layers without the windows
  CDirectDrawSurface* winParts = nullptr;      // WIN_PARTS.BMP: voice marks and scroll bar
  CDirectDrawSurface* nameChips = nullptr;     // NAMECHIP.BMP
  const CNamePlateTable* namePlates = nullptr;
  CFontDraw* font = nullptr;
  const SystemData* options = nullptr;         // window colour and opacity, looks, voice level
  IIconPictures* icons = nullptr;
  CTaskManager* tasks = nullptr;
  CMsgReceiverList* receivers = nullptr;
  CArchive* voices = nullptr;                  // the voice archive
  CSoundManager* sound = nullptr;
  // The game screen, paused while the backlog is open.
  CTask* gameTask = nullptr;
  CMsgReceiver* gameReceiver = nullptr;
  // Called with true on opening and false on closing: what else stops with the game screen
  // (the message window's drawing task).
  std::function<void(bool paused)> pauseGame;
  // Rain, snow and leaves.
  std::function<void(bool paused)> pauseWeather;
  // Every frame while open: the game screen's pending actions.
  std::function<void()> pendingActions;
};

// One laid-out entry of the view.
struct HistoryLayout {
  int slot = -1;  // ring slot
  int x = 0, y = 0, width = 0, height = 0;
  int visible = 0;
  char voice[32] = {};
  int plateOffset = 0;  // 34 with a speaker, else 0
  int textOffset = 0;   // where the page is drawn inside the entry surface
  int view = -1;        // the entry surface that holds it
};

class CHistory : public CTask, public CMsgReceiver, public IBacklog {
 public:
  static constexpr int kViews = 8;
  static constexpr int kEntryWidth = 800, kEntryHeight = 200;
  static constexpr int kScreenWidth = 800, kScreenHeight = 600;
  static constexpr int kBarX = 780, kBarWidth = 20;
  static constexpr double kTrackLength = 516.0;
  static constexpr int kTrackTop = 40;
  // Parts of the scroll bar (and the voice mark) under the mouse.
  enum Part { kNone = 0, kUpFive = 1, kUpOne = 2, kDownFive = 3, kDownOne = 4, kThumb = 5,
              kPageAbove = 6, kPageBelow = 7, kVoiceMark = 8 };

  CHistory();
  ~CHistory() override;
  // Destroy it before the task manager and the receiver list it is given.
  void SetDeps(const HistoryDeps& deps);

  // IBacklog
  int Count() const override;
  int OpenBacklog() override;
  bool IsOpen() const override { return open_; }
  void Clear() override;
  void Close();

  // Phase 0: the voice request, the held scroll-bar part. Phase 1: pending actions, layout and
  // drawing when something changed.
  int InputFrame();
  int DrawFrame();
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The scroll-bar part at a screen position for a thumb at thumbTop of thumbLength (1–7, or 0).
  static int HitTestBar(int x, int y, int thumbTop, double thumbLength);
  // Bar parts, then the voice marks of the laid-out entries (8, with the entry's index).
  int HitTest(int x, int y, int* entry = nullptr) const;

  int Position() const { return position_; }
  double ThumbLength() const { return thumbLength_; }
  int ThumbTop() const;
  int PressedPart() const { return pressed_; }
  const HistoryLayout& Layout(int i) const { return layout_[i]; }
  int LaidOut() const { return laidOut_; }
  int PlayingSlot() const { return voicePlaying_ ? playingSlot_ : -1; }
  // The surface of the i-th laid-out entry, and the eight surfaces themselves.
  CDirectDrawSurface& EntrySurface(int i) { return views_[layout_[i].view < 0 ? 0 : layout_[i].view]; }
  CDirectDrawSurface& ViewSurface(int v) { return views_[v]; }
  // Entry pictures drawn since opening (a scrolled view draws only the entries new to it).
  int PagesDrawn() const { return pagesDrawn_; }
  CSoundChannel& VoiceChannel() { return voice_; }

 private:
  void SetPosition(int position);
  void ReleaseSurfaces();
  void LayOut();
  void Draw();
  void DrawPiece(int dx, int dy, int w, int h, int sx, int sy);
  void DrawScrollBar();
  void PlayRequestedVoice();
  void StepHeldPart();

  HistoryDeps deps_;
  bool open_ = false;
  int count_ = 0;
  int position_ = 0;
  double thumbLength_ = 0;
  CDirectDrawSurface scene_;
  CDirectDrawSurface savedBackBuffer_;
  CDirectDrawSurface views_[kViews];
  int viewSlot_[kViews];  // ring slot drawn in each surface, −1 for none
  uint32_t viewSerial_ = 0;
  int pagesDrawn_ = 0;
  HistoryLayout layout_[kViews];
  int laidOut_ = 0;
  int pressed_ = kNone;
  int mouseX_ = 0, mouseY_ = 0;
  bool layoutDirty_ = false;
  bool drawDirty_ = false;
  // A voice mark was clicked: played in the next frame.
  int requestedSlot_ = -1;
  char requestedVoice_[32] = {};
  int playingSlot_ = -1;
  int voicePlaying_ = 0;
  CSoundChannel voice_;
  int gameWasSuspended_ = 0;
  int gameWasDisabled_ = 0;
};
