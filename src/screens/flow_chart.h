// The flow chart: the map of the route the player is on, with a marker on every scene already
// passed, opened from the game screen over a kept copy of the screen and closed with the back
// button, which gives the screen back exactly as it was.
#pragma once
#include <cstdint>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "graphics/surface.h"
#include "screens/flow_chart_pages.h"
#include "screens/screen_deps.h"

class CFlowChart : public CTask, public CMsgReceiver {
 public:
  static constexpr uint32_t kFadeMs = 500;
  // The menu commands greyed while the flow chart shows.
  static constexpr int kTitleCommand = 40088, kSaveCommand = 40102, kLoadCommand = 40103, kOptionsCommand = 40087;

  CFlowChart();
  ~CFlowChart() override;
  void SetDeps(const ScreenDeps& deps) { deps_ = deps; }

  // 1 when any route variable is 1.
  int IsAvailable() const;
  // The page of the last route variable (in page order) that is 1; the prologue when none is.
  int ChoosePage() const;
  // Opens over the current screen and links the waiter to the close. 0 when not available.
  int OpenFromGame(CWaitLink& waiter);
  void Close();

  int Frame();
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  bool IsOpen() const { return open_; }
  int Page() const { return page_; }
  bool BackHovered() const { return backHovered_; }
  // Markers of the shown page whose variable is 1.
  bool MarkerVisible(int i) const { return i >= 0 && i < FlowPage::kMaxMarkers && visible_[i] != 0; }
  bool WaitingForFade() const { return fadeWait_.waiting != 0; }
  static bool OnBackButton(int x, int y);

 private:
  int Value(const char* name) const;
  void ShowPage(int page);
  void DrawBackButton();

  ScreenDeps deps_;
  bool open_ = false;
  int page_ = 0;
  bool backHovered_ = false;
  int visible_[FlowPage::kMaxMarkers] = {};
  CDirectDrawSurface kept_, work_, frame_, frameParts_, picture_, markers_;
  CWaitLink fadeWait_;
  CWaitLink completion_;
};
