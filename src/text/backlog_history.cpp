/*
 * Shows the stored entries as a scrollable screen while the game underneath is held still. Opening
 * makes the surfaces, saves the back buffer and suspends the game's task and receiver; closing
 * undoes this. Messages note the mouse, a held part or a requested voice, move the position or
 * close the screen, and two per-frame steps act on the rest, input before drawing. A moved
 * position asks for a new layout, and a layout asks for a redraw. Entry pictures are cached by
 * ring slot, so scrolling redraws few of them.
 */
#include "text/backlog_history.h"

#include <algorithm>
#include <cstring>

#include "audio/sound_manager.h"
#include "persist/system_data.h"
#include "text/backlog_ring.h"
#include "text/name_plates.h"
#include "text/page_draw.h"

namespace {

constexpr int kVoiceMarkSize = 20;
constexpr int kVoiceMarkX = 40, kVoiceMarkLitY = 232, kVoiceMarkIdleY = 252;
constexpr int kPressedSourceX = 20;
constexpr int kTextOffsetVoice = 30, kTextOffsetPlain = 3;
constexpr int kPlateOffset = 34;
constexpr int kEntryGap = 20, kEntryBottomRoom = 10;
constexpr int kVoiceVolumeStep = -70;  // hundredths of a decibel per level
constexpr int kStreamedSound = 2;

// Scroll-bar pieces: screen y and source row in WIN_PARTS.BMP.
struct BarButton {
  int part, y, sourceY;
};
constexpr BarButton kButtons[] = {{CHistory::kUpFive, 0, 232},
                                  {CHistory::kUpOne, 20, 252},
                                  {CHistory::kDownOne, 560, 272},
                                  {CHistory::kDownFive, 580, 292}};
constexpr int kThumbCapTopY = 312, kThumbBodyY = 314, kThumbCapBottomY = 315, kThumbCap = 2;

// Returns true at once when the surface already has this size and format, leaving its old pixels
// in place, so callers must draw over them. Otherwise it is made anew in system memory.
bool CreateLike(CDirectDrawSurface& s, int w, int h, const CDirectDrawSurface& like) {
  if (s.HasPixels() && s.Width() == w && s.Height() == h && s.FormatCode() == like.FormatCode()) return true;
  s.Release();
  return s.CreateInFormat(w, h, CDirectDrawSurface::kCapsSystemMemory, like.FormatCode()) == 0;
}

}  // namespace

CHistory::CHistory() : CMsgReceiver("CHistory") {
  for (int& v : viewSlot_) v = -1;
  CTask::name = "CHistory::EventProc";
  SetProc<&CHistory::InputFrame>(0);
  SetProc<&CHistory::DrawFrame>(1);
  suspended = 1;
}

CHistory::~CHistory() {
  // Gone with the application: nothing is handed back (the objects the callbacks reach may be
  // gone already); the lists only forget it.
  if (deps_.receivers) deps_.receivers->Forget(this);
  if (deps_.tasks) deps_.tasks->Remove(this);
}

void CHistory::SetDeps(const HistoryDeps& deps) {
  deps_ = deps;
  voice_.Bind(deps_.sound, deps_.tasks, deps_.receivers);
  voice_.SetArchive(deps_.voices);
}

int CHistory::Count() const { return deps_.ring ? deps_.ring->Count() : 0; }

void CHistory::Clear() {
  // The entries the view points at are about to go.
  if (open_) Close();
  if (deps_.ring) deps_.ring->Clear();
}

// Returns 0 when already open, empty or without a usable back buffer. The steps that can fail,
// making the surfaces and adding the receiver, come before the game is paused, so a failed start
// leaves it running.
int CHistory::OpenBacklog() {
  if (open_ || Count() == 0) return 0;
  CDirectDrawSurface* back = deps_.backBuffer;
  if (!back || !back->HasPixels()) return 0;
  bool made = CreateLike(savedBackBuffer_, back->Width(), back->Height(), *back) &&
              CreateLike(scene_, kScreenWidth, kScreenHeight, *back);
  for (CDirectDrawSurface& v : views_) made = made && CreateLike(v, kEntryWidth, kEntryHeight, *back);
  // Without its receiver nothing could close the backlog again.
  if (!made || (deps_.receivers && !deps_.receivers->AddReceiver(this, 0))) {
    ReleaseSurfaces();
    return 0;
  }

  CMsgReceiver::disabled = 0;
  if (deps_.tasks && !deps_.tasks->Contains(this)) deps_.tasks->Add(this, kPriorityNormal);
  CTask::suspended = 0;
  CTask::killRequested = 0;
  if (deps_.gameTask) {
    // The old flag is kept rather than assumed to be 0, so a task that was already suspended is
    // still suspended after Close.
    gameWasSuspended_ = deps_.gameTask->suspended;
    deps_.gameTask->suspended = 1;
  }
  if (deps_.gameReceiver) {
    gameWasDisabled_ = deps_.gameReceiver->disabled;
    deps_.gameReceiver->disabled = 1;
  }
  if (deps_.pauseGame) deps_.pauseGame(true);

  savedBackBuffer_.Blt(0, 0, back->Width(), back->Height(), back, 0, 0, 0);
  CDirectDrawSurface* scene = deps_.scenePicture;
  // The prepared scene is used only when its format equals the back buffer's; otherwise the back
  // buffer as it stands becomes the backdrop.
  if (scene && scene->HasPixels() && scene->FormatCode() == back->FormatCode())
    scene_.Blt(0, 0, kScreenWidth, kScreenHeight, scene, 0, 0, 0);
  else
    scene_.Blt(0, 0, kScreenWidth, kScreenHeight, back, 0, 0, 0);

  count_ = Count();
  position_ = count_ - 1;
  // An empty backlog was turned away above, so this does not divide by 0. With 20 entries, each
  // one moves the thumb by 516 / 20 = 25.8 pixels.
  thumbLength_ = kTrackLength / count_;
  laidOut_ = 0;
  for (int& v : viewSlot_) v = -1;
  pagesDrawn_ = 0;
  pressed_ = kNone;
  requestedSlot_ = -1;
  playingSlot_ = -1;
  voicePlaying_ = 0;
  if (deps_.pauseWeather) deps_.pauseWeather(true);
  open_ = true;
  layoutDirty_ = drawDirty_ = true;
  return 1;
}

void CHistory::Close() {
  if (!open_) return;
  // Cleared first, so a callback below that calls Close or Clear does not run the closing a second
  // time.
  open_ = false;
  CDirectDrawSurface* back = deps_.backBuffer;
  if (back && back->HasPixels() && savedBackBuffer_.HasPixels()) {
    back->Blt(0, 0, back->Width(), back->Height(), &savedBackBuffer_, 0, 0, 0);
    back->AddDirty(0, 0, back->Width(), back->Height());
  }
  voice_.StopAndRelease();
  voicePlaying_ = 0;
  ReleaseSurfaces();
  laidOut_ = 0;
  pressed_ = kNone;

  if (deps_.pauseGame) deps_.pauseGame(false);
  // Restored after the callback, so the values saved at opening have the last word.
  if (deps_.gameTask) deps_.gameTask->suspended = gameWasSuspended_;
  if (deps_.gameReceiver) deps_.gameReceiver->disabled = gameWasDisabled_;
  if (deps_.pauseWeather) deps_.pauseWeather(false);
  // Removed at once (safe inside the task list's own run); the receiver leaves the list when
  // the dispatch that may be running now ends.
  if (deps_.tasks) deps_.tasks->Remove(this);
  CTask::suspended = 1;
  if (deps_.receivers && deps_.receivers->Contains(this)) CMsgReceiver::removePending = 1;
}

void CHistory::ReleaseSurfaces() {
  for (CDirectDrawSurface& v : views_) v.Release();
  // A surface without pixels must not count as holding a slot, or LayOut would keep it instead of
  // drawing the entry.
  for (int& v : viewSlot_) v = -1;
  scene_.Release();
  savedBackBuffer_.Release();
}

int CHistory::ThumbTop() const { return kTrackTop + static_cast<int>(position_ * thumbLength_); }

void CHistory::SetPosition(int position) {
  // The inner max keeps the upper bound from falling below the lower one when count_ is 0. Callers
  // may overshoot: five up from position 3 gives 0.
  position = std::clamp(position, 0, std::max(0, count_ - 1));
  if (position != position_) {
    position_ = position;
    layoutDirty_ = drawDirty_ = true;
  }
}

// Tests the buttons first, then the thumb, then the track around it. The 4 added to the length
// stands for the thumb's two end caps. With the thumb at 530 and a length of 25.8, rows 531 to 559
// hit the thumb, and 41 to 530 count as the track above it.
int CHistory::HitTestBar(int x, int y, int thumbTop, double thumbLength) {
  if (x >= 781 && x <= 799) {
    if (y >= 1 && y <= 19) return kUpFive;
    if (y >= 581 && y <= 599) return kDownFive;
    if (y >= 21 && y <= 39) return kUpOne;
    if (y >= 561 && y <= 579) return kDownOne;
  }
  if (x > kBarX) {
    if (y > thumbTop && y < thumbTop + thumbLength + 4) return kThumb;
    if (y >= 41 && y <= 559) return y <= thumbTop ? kPageAbove : kPageBelow;
  }
  return kNone;
}

int CHistory::HitTest(int x, int y, int* entry) const {
  if (!open_) return kNone;
  if (int part = HitTestBar(x, y, ThumbTop(), thumbLength_)) return part;
  for (int i = 0; i < laidOut_; ++i) {
    const HistoryLayout& l = layout_[i];
    if (!l.visible || !l.voice[0]) continue;
    const int top = l.y + l.plateOffset;
    if (x >= l.x + 9 && x <= l.x + 27 && y >= top + 9 && y <= top + 27) {
      if (entry) *entry = i;
      return kVoiceMark;
    }
  }
  return kNone;
}

int CHistory::WndProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!open_) return 0;
  switch (message) {
    case WM_MOUSEMOVE:
      mouseX_ = GetXParam(lParam), mouseY_ = GetYParam(lParam);
      return 0;
    case WM_LBUTTONDOWN: {
      mouseX_ = GetXParam(lParam), mouseY_ = GetYParam(lParam);
      int entry = -1;
      const int part = HitTest(mouseX_, mouseY_, &entry);
      if (part == kVoiceMark && entry >= 0) {
        requestedSlot_ = layout_[entry].slot;
        // The name is copied because layout_ may be rebuilt before the voice is started.
        std::memcpy(requestedVoice_, layout_[entry].voice, sizeof requestedVoice_);
      } else if (part != kNone) {
        pressed_ = part;
        drawDirty_ = true;
      }
      return 0;
    }
    case WM_LBUTTONUP:
      mouseX_ = GetXParam(lParam), mouseY_ = GetYParam(lParam);
      if (pressed_ != kNone) {
        pressed_ = kNone;
        drawDirty_ = true;
      }
      return 0;
    case WM_RBUTTONUP:
      Close();
      return 1;
    case WM_KEYUP:
      if (wParam == static_cast<WPARAM>(VK_PRIOR)) {
        if (position_ > 0) SetPosition(position_ - 1);
        return 1;
      }
      if (wParam == static_cast<WPARAM>(VK_NEXT)) {
        if (position_ >= count_ - 1) Close();
        else SetPosition(position_ + 1);
        return 1;
      }
      return 0;
    case WM_MOUSEWHEEL: {
      // Just the sign counts: one message moves one entry, however large the delta.
      const int delta = GetWheelDelta(wParam);
      if (delta > 0) {
        if (position_ > 0) SetPosition(position_ - 1);
      } else if (delta < 0) {
        if (position_ >= count_ - 1) Close();
        else SetPosition(position_ + 1);
      }
      return 1;
    }
    default:
      return 0;
  }
}

void CHistory::StepHeldPart() {
  if (pressed_ == kNone) return;
  // With a thumb length of 25.8, a cursor at row 310 gives 262 / 25.8 = 10.15, so position 10,
  // whose thumb starts at row 298.
  if (pressed_ == kThumb) {
    // The thumb follows the cursor along the track even when the cursor leaves the bar sideways.
    if (mouseY_ >= 41 && mouseY_ <= 559 && thumbLength_ > 0)
      SetPosition(static_cast<int>((mouseY_ - 48) / thumbLength_));
    return;
  }
  // A held button or track area acts once per frame, and only while the cursor is over it. Paging
  // stops by itself: once the thumb has moved under the cursor, the hit test reports kThumb
  // instead of the pressed part.
  if (HitTestBar(mouseX_, mouseY_, ThumbTop(), thumbLength_) != pressed_) return;
  switch (pressed_) {
    case kUpFive: SetPosition(position_ - 5); break;
    case kDownFive: SetPosition(position_ + 5); break;
    case kUpOne:
    case kPageAbove: SetPosition(position_ - 1); break;
    case kDownOne:
    case kPageBelow: SetPosition(position_ + 1); break;
    default: break;
  }
}

void CHistory::PlayRequestedVoice() {
  if (requestedSlot_ < 0) return;
  const int slot = requestedSlot_;
  // Cleared before playing, so one click makes one attempt even if loading fails.
  requestedSlot_ = -1;
  voice_.StopNow();
  int level = 0, mute = 0;
  if (deps_.options) {
    level = std::clamp(deps_.options->voiceVolume, 0, 100);
    mute = deps_.options->voiceMute || deps_.options->allMute;
  }
  // A higher level is quieter: 0 gives 0, 50 gives -3500 (35 dB down) and 100 gives -7000.
  voice_.configuredVolume = level * kVoiceVolumeStep;
  voice_.buffer.SetVolume(voice_.configuredVolume);
  voice_.buffer.SetMute(mute);
  voicePlaying_ = voice_.LoadPlay(kStreamedSound, requestedVoice_, 0) == 0 ? 1 : 0;
  playingSlot_ = voicePlaying_ ? slot : -1;
  drawDirty_ = true;
}

int CHistory::InputFrame() {
  if (!open_) return 0;
  PlayRequestedVoice();
  // The mark goes when the voice's last sample has been played.
  if (voicePlaying_ && !voice_.buffer.IsSounding()) {
    voicePlaying_ = 0;
    playingSlot_ = -1;
    drawDirty_ = true;
  }
  StepHeldPart();
  return 0;
}

int CHistory::DrawFrame() {
  if (!open_) return 0;
  if (deps_.pendingActions) deps_.pendingActions();
  // A pending action may have closed the backlog (a screen of its own took over).
  if (!open_) return 0;
  // Layout comes first because it sets drawDirty_, so a scroll is laid out and drawn in the same
  // frame.
  if (layoutDirty_) LayOut();
  if (drawDirty_) Draw();
  return 0;
}

void CHistory::LayOut() {
  layoutDirty_ = false;
  drawDirty_ = true;
  for (HistoryLayout& l : layout_) l = HistoryLayout{};
  laidOut_ = 0;
  if (!deps_.ring) return;
  // Pictures drawn for another state of the ring show nothing of this one.
  if (deps_.ring->Serial() != viewSerial_) {
    for (int& v : viewSlot_) v = -1;
    viewSerial_ = deps_.ring->Serial();
  }

  const int n = std::min(kViews, count_ - position_);
  int total = 0;
  for (int i = 0; i < n; ++i) {
    const int slot = deps_.ring->SlotOf(position_ + i);
    const BacklogEntry& e = deps_.ring->Slot(slot);
    HistoryLayout& l = layout_[i];
    l.slot = slot;
    for (const auto& v : e.page.voices)
      if (v[0]) {
        std::memcpy(l.voice, v, sizeof l.voice);
        l.voice[sizeof l.voice - 1] = 0;
        break;
      }
    int offset = l.voice[0] ? kTextOffsetVoice : kTextOffsetPlain;
    if (e.page.speakerName[0]) {
      offset += kPlateOffset;
      l.plateOffset = kPlateOffset;
    }
    l.textOffset = offset;
    l.x = 0;
    l.y = total;
    l.width = kEntryWidth;
    // For a first entry with a voice, a speaker and a page bottom of 60, the offset is 30 + 34 =
    // 64 and the height 64 + 60 + 10 = 134, so the next entry starts at row 154.
    l.height = offset + e.page.bottom + kEntryBottomRoom;
    l.visible = 1;
    laidOut_ = i + 1;
    total += l.height + kEntryGap;
    if (total > kScreenHeight) break;
  }

  // Scrolling by one entry keeps seven of the eight pictures: only entries new to the view are
  // drawn, into surfaces that hold none of the entries shown now.
  bool kept[kViews] = {};
  // Reusable pictures are claimed before new ones are drawn; drawing in this loop could overwrite
  // a surface that a later entry still needs. Going from slots 10-17 to 11-18, the surface that
  // held 10 receives 18.
  for (int i = 0; i < laidOut_; ++i)
    for (int v = 0; v < kViews; ++v)
      if (viewSlot_[v] == layout_[i].slot && !kept[v]) {
        layout_[i].view = v;
        kept[v] = true;
        break;
      }
  PageDrawContext context;
  context.font = deps_.font;
  context.options = deps_.options;
  context.icons = deps_.icons;
  for (int i = 0; i < laidOut_; ++i) {
    HistoryLayout& l = layout_[i];
    if (l.view >= 0) continue;
    int v = 0;
    while (kept[v]) ++v;  // laidOut_ ≤ kViews, so a free one exists
    kept[v] = true;
    l.view = v;
    const BacklogEntry& e = deps_.ring->Slot(l.slot);
    // The page clears the whole surface first, so the plate comes after it.
    DrawPage(&views_[v], e.page, 8, l.textOffset, false, context);
    if (l.plateOffset && deps_.namePlates)
      DrawNamePlate(&views_[v], 0, 0, e.page.speakerName, *deps_.namePlates, deps_.nameChips);
    viewSlot_[v] = l.slot;
    ++pagesDrawn_;
  }
}

void CHistory::DrawPiece(int dx, int dy, int w, int h, int sx, int sy) {
  CDirectDrawSurface* parts = deps_.winParts;
  if (!parts || !parts->HasPixels()) return;
  if (!parts->alpha.Empty())
    deps_.backBuffer->InnerAlphaBlt(dx, dy, w, h, parts, sx, sy);
  else
    deps_.backBuffer->Blt(dx, dy, w, h, parts, sx, sy, 1);
}

void CHistory::DrawScrollBar() {
  for (const BarButton& b : kButtons)
    DrawPiece(kBarX, b.y, kBarWidth, kBarWidth, pressed_ == b.part ? kPressedSourceX : 0, b.sourceY);
  const int sx = pressed_ == kThumb ? kPressedSourceX : 0;
  const int top = ThumbTop();
  // The body is one source row repeated. A length of 25.8 gives 26 rows, 30 with both caps, so a
  // thumb at 530 ends where the button at 560 begins.
  const int body = static_cast<int>(thumbLength_) + 1;
  DrawPiece(kBarX, top, kBarWidth, kThumbCap, sx, kThumbCapTopY);
  for (int j = 0; j < body; ++j) DrawPiece(kBarX, top + kThumbCap + j, kBarWidth, 1, sx, kThumbBodyY);
  DrawPiece(kBarX, top + kThumbCap + body, kBarWidth, kThumbCap, sx, kThumbCapBottomY);
}

void CHistory::Draw() {
  drawDirty_ = false;
  CDirectDrawSurface* back = deps_.backBuffer;
  if (!back || !back->HasPixels()) return;
  // Each redraw starts from the untouched scene copy, since the tint applied next would otherwise
  // build up on the back buffer.
  back->Blt(0, 0, kScreenWidth, kScreenHeight, &scene_, 0, 0, 0);
  if (deps_.options) {
    const SystemData& o = *deps_.options;
    back->TintAll(std::clamp(o.windowOpacity, 0, 255), std::clamp(o.windowColour[0], 0, 255),
                  std::clamp(o.windowColour[1], 0, 255), std::clamp(o.windowColour[2], 0, 255));
  }
  for (int i = 0; i < laidOut_; ++i) {
    const HistoryLayout& l = layout_[i];
    if (!l.visible) continue;
    if (l.voice[0]) {
      // Compared by ring slot, not by place on the screen, so the lit mark stays with its entry
      // while scrolling.
      const bool lit = voicePlaying_ && playingSlot_ == l.slot;
      DrawPiece(l.x + 8, l.y + l.plateOffset + 8, kVoiceMarkSize, kVoiceMarkSize, kVoiceMarkX,
                lit ? kVoiceMarkLitY : kVoiceMarkIdleY);
    }
    if (l.view >= 0) back->InnerAlphaBlt(l.x, l.y, kEntryWidth, kEntryHeight, &views_[l.view], 0, 0);
  }
  // Drawn last because the entries are 800 pixels wide and reach over the bar's columns, 780 to
  // 799.
  DrawScrollBar();
  back->AddDirty(0, 0, kScreenWidth, kScreenHeight);
}
