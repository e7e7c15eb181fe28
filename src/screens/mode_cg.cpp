/*
 * Shows a gallery page and, after a click on an entry, steps through that entry's pictures. Input
 * handlers mostly set the state, and Step acts on it once no fade or pan is awaited.
 * ShowNextPicture composes each picture off screen and fades to it; for a panning picture it also
 * stores the pan, which Step starts after the fade.
 */
#include "screens/mode_cg.h"

#include <algorithm>
#include <string>

#include "base/log.h"
#include "effects/transitions/scroll.h"
#include "screens/extra_tables.h"

CModeCg::CModeCg() : CThumbnailScreen("CModeCg", "cgview") {}

bool CModeCg::StartCg(CWaitLink* waiter) {
  if (!deps_.tasks || !deps_.screen || !deps_.tables) return false;
  Begin(waiter);
  pages.SetEntries(int(deps_.tables->cg.size()));
  LoadPicture(parts, "cg_scene_parts.bmp");
  viewedEntry = -1;
  panPending = 0;
  TakeClick();
  ShowPage(1);
  return true;
}

const ExtraCgEntry* CModeCg::Entry(int entry) const {
  if (!deps_.tables || entry < 0 || entry >= int(deps_.tables->cg.size())) return nullptr;
  return &deps_.tables->cg[size_t(entry)];
}

bool CModeCg::Unlocked(int entry) const {
  const ExtraCgEntry* e = Entry(entry);
  if (!e || !deps_.pictureSeen) return false;
  // One seen picture is enough to unlock the whole entry.
  for (const ExtraPicture& p : e->pictures)
    if (deps_.pictureSeen((std::string(p.name) + ".bmp").c_str())) return true;
  return false;
}

void CModeCg::View(int entry) {
  viewedEntry = entry;
  nextPicture = 0;
  state = kStateView;
  if (!ShowNextPicture()) ShowPage(pages.page);
}

bool CModeCg::ShowNextPicture() {
  const ExtraCgEntry* e = Entry(viewedEntry);
  if (!e || nextPicture >= int(e->pictures.size()) || !deps_.after) return false;
  // The counter moves on before loading, so a picture that fails to load shows as black and the
  // next click goes past it.
  const ExtraPicture& p = e->pictures[size_t(nextPicture++)];
  picture_.Release();
  LoadPicture(picture_, (std::string(p.name) + ".bmp").c_str());
  CDirectDrawSurface& after = *deps_.after;
  after.FillRect(0, 0, after.Width(), after.Height(), 0, 0, 0);
  if (picture_.HasPixels()) after.Blt(0, 0, after.Width(), after.Height(), &picture_, p.x, p.y, 0);
  // In mode 1 the entry's time is the length of the pan, and the lead-in fade is fixed; otherwise
  // it is the length of the fade. A negative time becomes 0, as -1 cast to uint32_t would be over
  // four billion milliseconds.
  if (p.mode == 1) {
    panFrom_[0] = p.x, panFrom_[1] = p.y, panTo_[0] = p.x2, panTo_[1] = p.y2;
    panMs_ = uint32_t(std::max(0, p.time));
    panPending = 1;
    CrossTo(&after, kPanLeadInMs);
  } else {
    CrossTo(&after, uint32_t(std::max(0, p.time)));
  }
  return true;
}

void CModeCg::StartPan() {
  // Cleared before the checks, so a pan that cannot start is dropped and not retried every frame.
  panPending = 0;
  if (!deps_.scroll || !picture_.HasPixels() || !deps_.screen) return;
  // The pan starts at the offset the cross-fade ended on, so the picture does not jump.
  deps_.scroll->Start(panMs_, panFrom_[0], panFrom_[1], panTo_[0], panTo_[1], deps_.screen, &picture_);
  deps_.scroll->SetSkippable(1);
  deps_.scroll->rightSkipEnabled = 1;
  deps_.scroll->LinkWaiter(waitLink);
}

void CModeCg::Step() {
  const int click = TakeClick();
  if (click == kLeftClick) OnLeftRelease();
  if (click == kRightClick) OnRightRelease();
  // A state set by a click above takes effect only when nothing is awaited.
  if (WaitingForTask()) return;
  switch (state) {
    case kStatePage: Redraw(); break;
    case kStateView:
      if (panPending) StartPan();
      break;
    case kStateViewEnd:
      viewedEntry = -1;
      picture_.Release();
      ShowPage(pages.page);
      break;
    case kStateBack: Leave(true); break;
    default: break;
  }
}

void CModeCg::OnLeftRelease() {
  if (state == kStateView) {
    if (!ShowNextPicture()) state = kStateViewEnd;
    return;
  }
  const int entry = PageClick();
  if (entry >= 0) View(entry);
}

// Out of a picture back to the page; on a page, out of the gallery.
void CModeCg::OnRightRelease() {
  if (state == kStateView) {
    // Drops a pan still waiting for its lead-in fade.
    panPending = 0;
    state = kStateViewEnd;
  } else if (state == kStatePage) {
    state = kStateBack;
  }
}
