/*
 * Turns a surface in memory into a plain 24-bit picture and puts it in a dialog with a line of
 * facts about it. OnInit picks the smallest whole reduction that fits the view, SurfaceToBgr
 * converts and thins the pixels by that step, and the result goes to the picture control. The view
 * pointer is kept from OnInit, so the command and close handlers depend on OnInit having run
 * first.
 */
#include "tools/surface_view.h"

#include "graphics/surface.h"
#include "platform/frame_convert.h"
#include "platform/messages.h"

std::vector<uint8_t> SurfaceToBgr(const CDirectDrawSurface& surface, int step, int& width, int& height) {
  width = height = 0;
  if (!surface.HasPixels() || surface.Width() <= 0 || surface.Height() <= 0) return {};
  if (step < 1) step = 1;
  PresentFrame frame;
  frame.pixels = surface.memory;
  frame.formatCode = surface.FormatCode();
  frame.pitch = surface.Pitch();
  frame.width = surface.Width();
  frame.height = surface.Height();
  frame.dirty = HostRect{0, 0, frame.width, frame.height};
  std::vector<uint32_t> rgb(static_cast<size_t>(frame.width) * frame.height);
  CopyFrameToRgb32(frame, rgb.data(), frame.width, frame.height);
  // Rounded up, because the loops below also take the first pixel of a partial last step: 5 pixels
  // at step 2 give columns 0, 2 and 4, so 3. The buffer must hold exactly what the loops write.
  width = (frame.width + step - 1) / step;
  height = (frame.height + step - 1) / step;
  std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
  uint8_t* out = bgr.data();
  for (int y = 0; y < frame.height; y += step) {
    const uint32_t* row = rgb.data() + static_cast<size_t>(y) * frame.width;
    for (int x = 0; x < frame.width; x += step) {
      // The low byte goes out first, which gives the blue, green, red order.
      const uint32_t p = row[x];
      *out++ = static_cast<uint8_t>(p);
      *out++ = static_cast<uint8_t>(p >> 8);
      *out++ = static_cast<uint8_t>(p >> 16);
    }
  }
  return bgr;
}

DialogTemplate CSurfaceView::Template() {
  DialogTemplate t;
  t.id = 108;
  t.caption = "サーフェイス";
  t.width = kViewWidth + 16;
  t.height = kViewHeight + 72;
  auto add = [&](int id, DialogControlKind kind, const char* text, int x, int y, int w, int h) {
    t.controls.push_back(MakeDialogControl(id, kind, text, x, y, w, h));
  };
  add(kPicture, DialogControlKind::kPicture, "", 8, 8, kViewWidth, kViewHeight);
  add(kInfo, DialogControlKind::kLabel, "", 8, kViewHeight + 16, kViewWidth - 100, 40);
  add(kClose, DialogControlKind::kButton, "閉じる", kViewWidth - 72, kViewHeight + 24, 80, 28);
  return t;
}

void CSurfaceView::OnInit(IDialogView& view) {
  view_ = &view;
  view.SetCaption(("サーフェイス - " + title_).c_str());
  view.SetFocus(kClose);
  if (!surface_ || !surface_->HasPixels()) {
    view.SetPicture(kPicture, nullptr, 0, 0);
    view.SetText(kInfo, (title_ + ": サーフェイスがありません").c_str());
    return;
  }
  // Both sides must fit after rounding up: 1920x1080 fails at step 1 (1920) and step 2 (960), and
  // passes at step 3 as 640x360.
  int step = 1;
  while ((surface_->Width() + step - 1) / step > kViewWidth || (surface_->Height() + step - 1) / step > kViewHeight) ++step;
  int width = 0, height = 0;
  const std::vector<uint8_t> bgr = SurfaceToBgr(*surface_, step, width, height);
  view.SetPicture(kPicture, bgr.data(), width, height);
  std::string info = title_ + "  " + std::to_string(surface_->Width()) + "x" + std::to_string(surface_->Height()) +
                     "  形式 " + std::to_string(surface_->FormatCode());
  // The source name is added only when the title does not already contain it.
  if (!surface_->sourceName.empty() && title_.find(surface_->sourceName) == std::string::npos) info += "  " + surface_->sourceName;
  if (step > 1) info += "  (1/" + std::to_string(step) + " に縮小)";
  view.SetText(kInfo, info.c_str());
}

void CSurfaceView::OnCommand(int id) {
  if (id == kClose) view_->EndDialog(IDCANCEL);
}

void CSurfaceView::OnClose() { view_->EndDialog(IDCANCEL); }
