// A display initialised against a fake host, with its own surface manager and main window.
#pragma once
#include <gtest/gtest.h>

#include "app/krv_window.h"
#include "fake_host.h"
#include "graphics/display_format.h"
#include "graphics/draw.h"

namespace display_test {

class DisplayTest : public testing::Test {
 protected:
  void TearDown() override { SetDisplayFormatCode(previousFormat_); }

  // A fresh display in the given display format.
  CDraw& Start(int format, int useDib = 0, int startFullScreen = 0) {
    SetDisplayFormatCode(format);
    draw_.reset();
    manager_ = std::make_unique<CDirectDrawManager>();
    draw_ = std::make_unique<CDraw>(*manager_);
    draw_->Init(&window, 800, 600, startFullScreen, CDirectDrawSurface::kCapsSystemMemory, useDib);
    return *draw_;
  }
  CDraw& Draw() { return *draw_; }
  CDirectDrawManager& Manager() { return *manager_; }
  int Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return window.Receivers().Dispatch(window.Handle(), message, wParam, lParam);
  }

  ScopedHost scoped;
  FakeHost& host = scoped.host;
  CKRVWindow window;

 private:
  int previousFormat_ = GetDisplayFormatCode();
  std::unique_ptr<CDirectDrawManager> manager_;
  std::unique_ptr<CDraw> draw_;
};

}  // namespace display_test
