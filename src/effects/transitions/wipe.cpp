#include "effects/transitions/wipe.h"

#include <algorithm>

#include "effects/transitions/fades.h"
#include "effects/transitions/work_surface.h"
#include "graphics/surface.h"

CWipeTransition::CWipeTransition(const TransitionEnv* env) : CTransition("CWipeTransition", env) {}

CWipeTransition::~CWipeTransition() = default;

int CWipeTransition::Start(CDirectDrawSurface* screenSurface, CDirectDrawSurface* before,
                           CDirectDrawSurface* after, bool columns, bool hardEdge,
                           uint32_t durationMs) {
  work_.reset();
  if (!screenSurface || !screenSurface->HasPixels()) return 0;
  auto work = MakeSurfaceLike(screenSurface, true);
  if (!work) {
    CopyWholeSurface(screenSurface, after);
    return 0;
  }
  CopyWholeSurface(work.get(), before);
  work_ = std::move(work);
  columns_ = columns;
  hardEdge_ = hardEdge;
  Begin(screenSurface, before, after, durationMs);
  side_ = columns ? screenSurface->Width() : screenSurface->Height();
  bands_ = BandCount(side_);
  SetTiming(StepTiming::ForUnits(duration, bands_));
  last_ = 0;
  return 1;
}

// Strip at `position` with k band steps behind the front: Waip shows its first k + 1 lines of
// the new picture, Blind shows the whole strip at level 16k + 15.
void CWipeTransition::DrawStrip(int position, int k) {
  const int w = screen->Width(), h = screen->Height();
  if (hardEdge_) {
    const int lines = k + 1;
    if (columns_)
      work_->Blt(position, 0, lines, h, newPicture, position, 0, 0);
    else
      work_->Blt(0, position, w, lines, newPicture, 0, position, 0);
  } else {
    const int level = kStripLines * k + 15;
    if (columns_)
      work_->BlendConst(position, 0, kStripLines, h, oldPicture, newPicture, position, 0, level);
    else
      work_->BlendConst(0, position, w, kStripLines, oldPicture, newPicture, 0, position, level);
  }
}

bool CWipeTransition::DrawStep(uint32_t now) {
  if (!work_ || !screen || !newPicture || (!hardEdge_ && !oldPicture)) return true;
  const int64_t steps = StepsAt(now);
  if (steps == 0) {
    CopyWholeSurface(screen, oldPicture);
    return false;
  }
  const int c = static_cast<int>(Timing().Progress(steps, bands_));
  // Band steps last+1 … c touch the strips j = p − k (k = 0 … 15); what a strip shows depends
  // only on the largest k it has reached, so each touched strip is drawn once, at
  // k = min(15, c − j), which gives the same picture as drawing every band step in turn.
  if (c > last_) {
    const int first = std::max(0, last_ + 1 - (kStripLines - 1));
    for (int j = first; j <= c; ++j) {
      const int position = kStripLines * j;
      if (position >= side_) break;
      DrawStrip(position, std::min(kStripLines - 1, c - j));
    }
  }
  CopyWholeSurface(screen, work_.get());
  last_ = c;
  return c >= bands_;
}

void CWipeTransition::DrawEnd() {
  CopyWholeSurface(screen, newPicture);
  work_.reset();
}
