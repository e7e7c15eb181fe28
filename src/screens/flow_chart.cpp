/*
 * Opens a route page over the game screen, follows the mouse over its back button and puts the old
 * picture back on closing. OpenFromGame takes two copies of the back buffer: one stays untouched
 * for Close, the other is painted by ShowPage and later serves as the source for redrawing the
 * button. Frame polls the opening fade, and WndProc ignores the mouse until that fade is over.
 * Close hands input back to the game, signals the waiter and frees the pictures, so the same
 * object can be opened again.
 */
#include "screens/flow_chart.h"

#include "screens/screen_drawing.h"
#include "state/script_variables.h"

CFlowChart::CFlowChart() : CMsgReceiver("CFlowChart") {
  CTask::name = "CFlowChart::EventProc";
  SetProc<&CFlowChart::Frame>(0);
}

CFlowChart::~CFlowChart() {
  // Close only sets the removal flags and does not take the task off the list itself, so the
  // object may still be listed here.
  if (deps_.tasks && deps_.tasks->Contains(this)) deps_.tasks->Remove(this);
  if (deps_.receivers) deps_.receivers->Forget(this);
}

int CFlowChart::Value(const char* name) const { return deps_.variables ? deps_.variables->Evaluate(name) : 0; }

int CFlowChart::IsAvailable() const {
  for (int i = 0; i < kFlowPageCount; ++i)
    if (Value(FlowChartPage(i).routeVariable) == 1) return 1;
  return 0;
}

int CFlowChart::ChoosePage() const {
  int page = 0;
  // The loop runs to the end so that a later page wins: with prologue_route and yuu_route2 both 1,
  // page goes 0, then 2.
  for (int i = 0; i < kFlowPageCount; ++i)
    if (Value(FlowChartPage(i).routeVariable) == 1) page = i;
  return page;
}

bool CFlowChart::OnBackButton(int x, int y) {
  // Right and bottom edges are outside: x runs from 65 to 169 and y from 560 to 594.
  return x >= kFlowBackX && x < kFlowBackX + kFlowBackWidth && y >= kFlowBackY && y < kFlowBackY + kFlowBackHeight;
}

int CFlowChart::OpenFromGame(CWaitLink& waiter) {
  // A refused call changes nothing and leaves the waiter unlinked.
  if (open_ || !IsAvailable()) return 0;
  if (deps_.enableCommand)
    for (int command : {kTitleCommand, kSaveCommand, kLoadCommand, kOptionsCommand}) deps_.enableCommand(command, false);
  if (deps_.gameReceiver) deps_.gameReceiver->disabled = 1;
  // Close leaves these flags set, so they are cleared before the task is listed again.
  removePending = 0;
  killRequested = 0;
  suspended = 0;
  if (deps_.receivers) deps_.receivers->AddReceiver(this, 0);
  if (deps_.tasks) deps_.tasks->Add(this, kPriorityScreen);
  frame_.Release();
  frameParts_.Release();
  frame_.Load("flow.bmp", deps_.pictures);
  frameParts_.Load("flow_parts.bmp", deps_.pictures);
  // The screen behind is only copied and cross-faded from; the work picture is drawn onto.
  CopyScreenPixels(kept_, deps_.backBuffer);
  CopyScreen(work_, deps_.backBuffer);
  open_ = true;
  backHovered_ = false;
  fadeWait_.Reset();
  // ShowPage needs the frame pictures loaded and work_ already sized by the copy above, and must
  // finish before the fade uses work_ as its target.
  ShowPage(ChoosePage());
  CrossFadeScreen(deps_.cross, deps_.backBuffer, &kept_, &work_, kFadeMs, fadeWait_);
  waiter.WaitFor(completion_);
  return 1;
}

void CFlowChart::ShowPage(int page) {
  page_ = page;
  const FlowPage& p = FlowChartPage(page);
  // Clears all twelve, since pages differ in length: after a page of 12 markers, one of 5 would
  // otherwise keep entries 5 to 11.
  for (int& v : visible_) v = 0;
  picture_.Release();
  markers_.Release();
  picture_.Load(p.picture, deps_.pictures);
  markers_.Load(p.markerPicture, deps_.pictures);
  for (int i = 0; i < p.markerCount && i < FlowPage::kMaxMarkers; ++i) visible_[i] = Value(p.markers[i].variable) == 1;
  if (frame_.HasPixels()) work_.Blt(0, 0, work_.Width(), work_.Height(), &frame_, 0, 0, 0);
  else work_.FillRect(0, 0, work_.Width(), work_.Height(), 0, 0, 0);
  DrawPictureRect(&work_, 0, 0, picture_.Width(), picture_.Height(), &picture_, 0, 0);
  DrawPictureRect(&work_, 0, 0, frameParts_.Width(), frameParts_.Height(), &frameParts_, 0, 0);
  for (int i = 0; i < p.markerCount && i < FlowPage::kMaxMarkers; ++i) {
    if (!visible_[i]) continue;
    const FlowMarker& m = p.markers[i];
    DrawPictureRect(&work_, m.x, m.y, m.width, m.height, &markers_, m.sourceX, m.sourceY);
  }
}

void CFlowChart::DrawBackButton() {
  CDirectDrawSurface* back = deps_.backBuffer;
  if (!back) return;
  // work_ holds the button without its highlight, so copying this area first erases an old
  // highlight.
  back->Blt(kFlowBackX, kFlowBackY, kFlowBackWidth, kFlowBackHeight, &work_, kFlowBackX, kFlowBackY, 0);
  if (backHovered_) {
    const FlowPage& p = FlowChartPage(page_);
    DrawPictureRect(back, kFlowBackX, kFlowBackY, kFlowBackWidth, kFlowBackHeight, &markers_, p.backSourceX,
                    p.backSourceY);
  }
  back->AddDirty(kFlowBackX, kFlowBackY, kFlowBackX + kFlowBackWidth, kFlowBackY + kFlowBackHeight);
}

int CFlowChart::Frame() {
  fadeWait_.Poll();
  return 0;
}

int CFlowChart::WndProc(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (!open_ || fadeWait_.waiting) return 0;
  const int x = GetXParam(lParam), y = GetYParam(lParam);
  switch (message) {
    case WM_MOUSEMOVE:
      if (OnBackButton(x, y) != backHovered_) {
        backHovered_ = !backHovered_;
        DrawBackButton();
      }
      return 0;
    case WM_LBUTTONUP:
      if (OnBackButton(x, y)) Close();
      return 1;
    case WM_RBUTTONUP:
      // The right button leaves the map as it leaves the other screens.
      Close();
      return 1;
    default: return 0;
  }
}

void CFlowChart::Close() {
  if (!open_) return;
  open_ = false;
  killRequested = 1;
  removePending = 1;
  completion_.Signal();
  if (deps_.enableCommand) {
    deps_.enableCommand(kTitleCommand, true);
    deps_.enableCommand(kOptionsCommand, true);
    // In a recollection, saving and loading stay greyed after the map closes.
    const bool recollection = deps_.inRecollection && deps_.inRecollection();
    deps_.enableCommand(kSaveCommand, !recollection);
    deps_.enableCommand(kLoadCommand, !recollection);
  }
  if (CDirectDrawSurface* back = deps_.backBuffer) {
    back->Blt(0, 0, kept_.Width(), kept_.Height(), &kept_, 0, 0, 0);
    back->AddDirty(0, 0, back->Width(), back->Height());
  }
  if (deps_.gameReceiver) deps_.gameReceiver->disabled = 0;
  // Must follow the restore above, which reads kept_.
  for (CDirectDrawSurface* s : {&kept_, &work_, &frame_, &frameParts_, &picture_, &markers_}) s->Release();
}
