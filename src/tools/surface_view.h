// The surface view (dialog 108): one picture of the engine shown as it is in memory, with its
// name, size and pixel format. A picture larger than the view is shown reduced by a whole factor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"

class CDirectDrawSurface;

// The surface's pixels as 24-bit blue, green, red, every step-th pixel of every step-th row
// (step ≥ 1); empty for a surface without pixels. width and height receive the picture's size.
std::vector<uint8_t> SurfaceToBgr(const CDirectDrawSurface& surface, int step, int& width, int& height);

class CSurfaceView : public IDialogLogic {
 public:
  enum ControlId { kPicture = 1200, kInfo = 1201, kClose = 2 };
  static constexpr int kViewWidth = 800;
  static constexpr int kViewHeight = 600;

  // The surface may be null (nothing to show); title names it (cp932).
  CSurfaceView(const CDirectDrawSurface* surface, std::string title) : surface_(surface), title_(std::move(title)) {}

  static DialogTemplate Template();

  void OnInit(IDialogView& view) override;
  void OnCommand(int id) override;
  void OnClose() override;

 private:
  const CDirectDrawSurface* surface_;
  std::string title_;
  IDialogView* view_ = nullptr;
};
