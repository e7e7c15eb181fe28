#include <gtest/gtest.h>

#include <functional>

#include "effects/transitions/circle.h"
#include "effects/transitions/distortions.h"
#include "effects/transitions/mask_transitions.h"
#include "effects/transitions/fades.h"
#include "effects/transitions/pattern.h"
#include "effects/transitions/scroll.h"
#include "effects/transitions/wipe.h"
#include "harness.h"

using namespace trans_test;

namespace {

constexpr int kW = 32, kH = 20;
const Rgb kOld{200, 100, 0};
const Rgb kNew{0, 64, 255};

// One of every kind, started over 1000 ms on the same pictures.
struct Kinds {
  explicit Kinds(Harness& h)
      : tables(kW, kH),
        screen(MakeSolid(kFormat8888, kW, kH, {0, 0, 0})),
        before(MakeSolid(kFormat8888, kW, kH, kOld)),
        after(MakeSolid(kFormat8888, kW, kH, kNew)),
        wide(MakeSolid(kFormat8888, 2 * kW, kH, kOld)),
        cross(&h.env), cross2(&h.env), noise(&h.env), waip(&h.env), blind(&h.env),
        circle(&h.env, tables.tables), pattern(&h.env), scroll(&h.env), scroll2(&h.env),
        alphaC(&h.env), imageCross(&h.env), imageBlind(&h.env), imageCross2(&h.env),
        raster(&h.env), water(&h.env, kW, kH), whirl(&h.env, kW, kH), zoom(&h.env, false),
        zoomR(&h.env, true) {
    wide->FillRect(kW, 0, kW, kH, kNew.r, kNew.g, kNew.b);
    // Mask pictures: a horizontal gradient of the screen's size.
    h.env.loadMask = [](const char*, CGrayMap& into) {
      into.Create(kW, kH);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) into.Row(y)[x] = static_cast<uint8_t>(x * 8);
      return true;
    };
  }

  struct Kind {
    const char* name;
    CTransition* object;
    std::function<int()> start;
    Rgb final;
  };
  std::vector<Kind> All() {
    CDirectDrawSurface *s = screen.get(), *o = before.get(), *n = after.get(), *w = wide.get();
    return {
        {"Cross", &cross, [=, this] { return cross.Start(s, o, n, 1000); }, kNew},
        {"Cross2", &cross2, [=, this] { return cross2.Start(s, n, 1000); }, {255, 255, 255}},
        {"NoiseC", &noise, [=, this] { return noise.Start(s, o, n, 1000); }, kNew},
        {"Waip", &waip, [=, this] { return waip.Start(s, o, n, true, true, 1000); }, kNew},
        {"Blind", &blind, [=, this] { return blind.Start(s, o, n, false, false, 1000); }, kNew},
        {"Circle", &circle, [=, this] { return circle.Start(s, o, n, true, 1000); }, kNew},
        {"CircleAngular", &circle, [=, this] { return circle.Start(s, o, n, false, 1000); }, kNew},
        {"Pattern", &pattern, [=, this] { return pattern.Start(1000, "pat", 8, 8, 8, s, n); }, {9, 9, 9}},
        {"Scroll", &scroll, [=, this] { return scroll.Start(1000, 0, 0, kW, 0, s, w); }, kNew},
        {"Scroll2", &scroll2,
         [=, this] { return scroll2.Start(1000, 0, 0, kW, 0, s, w, 0, 0, nullptr); }, kNew},
        {"AlphaC", &alphaC, [=, this] { return alphaC.Start(1000, "m", 0, 1024, true, s, o, n); }, kNew},
        {"ImageCross", &imageCross, [=, this] { return imageCross.Start(1000, "m", s, o, n); }, kNew},
        {"ImageBlind", &imageBlind, [=, this] { return imageBlind.Start(1000, "m", true, s, o, n); }, kNew},
        {"ImageCross2", &imageCross2, [=, this] { return imageCross2.Start(1000, "m", 2, s, o, n); }, kNew},
        {"Raster", &raster, [=, this] { return raster.Start(1000, s, o, n); }, kNew},
        {"Water", &water, [=, this] { return water.Start(1000, s, o, n); }, kNew},
        {"Whirl", &whirl, [=, this] { return whirl.Start(1000, s, o, n); }, kNew},
        {"Zoom", &zoom, [=, this] { return zoom.Start(0, 1024, 1000, s, o, n); }, kNew},
        {"ZoomR", &zoomR, [=, this] { return zoomR.Start(0, 1024, 1000, s, o, n); }, kNew},
    };
  }

  OwnedCircleTables tables;
  std::unique_ptr<CDirectDrawSurface> screen, before, after, wide;
  CCrossTransition cross;
  CCross2Transition cross2;
  CNoiseTransition noise;
  CWipeTransition waip, blind;
  CCircleTransition circle;
  CPatternTransition pattern;
  CScrollTransition scroll;
  CScroll2Transition scroll2;
  CAlphaCTransition alphaC;
  CImageCrossTransition imageCross;
  CImageBlindTransition imageBlind;
  CImageCross2Transition imageCross2;
  CRasterTransition raster;
  CWaterTransition water;
  CWhirlTransition whirl;
  CZoomTransition zoom, zoomR;
};

}  // namespace

TEST(TransitionSkip, ClickEndsEveryKindOnTheNextFrame) {
  Harness h;
  // An opaque pattern whose every frame is one grey.
  h.env.loadPicture = [](const char*, int format, CDirectDrawSurface& into) {
    into.CreateInFormat(64, 8, CDirectDrawSurface::kCapsSystemMemory, format);
    into.FillRect(0, 0, 64, 8, 9, 9, 9);
    into.alpha.Fill(255);
    return true;
  };
  Kinds kinds(h);
  int ends = 0;
  h.env.onEnd = [&] { ++ends; };
  for (auto& k : kinds.All()) {
    SCOPED_TRACE(k.name);
    const uint32_t t0 = h.Now();
    Waiter w;
    kinds.screen->Blt(0, 0, kW, kH, kinds.before.get(), 0, 0, 0);
    ASSERT_EQ(k.start(), 1);
    k.object->LinkWaiter(w.link);
    k.object->SetSkippable(1);
    h.FrameAt(t0 + 100);
    ASSERT_TRUE(k.object->IsRunning());
    ASSERT_FALSE(RegionIs(*kinds.screen, 0, 0, kW, kH, k.final));
    h.Send(WM_LBUTTONUP);
    EXPECT_TRUE(w.StillWaiting());
    h.FrameAt(t0 + 133);
    EXPECT_FALSE(k.object->IsRunning());
    EXPECT_EQ(k.object->skipped, 1);
    EXPECT_FALSE(w.StillWaiting());
    EXPECT_TRUE(RegionIs(*kinds.screen, 0, 0, kW, kH, k.final));
    EXPECT_FALSE(h.tasks.Contains(k.object));
    EXPECT_EQ(k.object->removePending, 1);  // the receiver list drops it at its next dispatch
  }
  EXPECT_EQ(ends, 19);
}

TEST(TransitionSkip, WhichMessagesSkip) {
  struct Case {
    const char* name;
    int skippable;
    int rightEnabled;
    UINT message;
    WPARAM wParam;
    bool crossSkips;   // the cross-fade accepts the right button when enabled
    bool cross2Skips;  // the white fade never does
  } cases[] = {
      {"left release", 1, 0, WM_LBUTTONUP, 0, true, true},
      {"left press", 1, 0, WM_LBUTTONDOWN, 0, false, false},
      {"Enter release", 1, 0, WM_KEYUP, VK_RETURN, true, true},
      {"Enter press", 1, 0, WM_KEYDOWN, VK_RETURN, false, false},
      {"other key release", 1, 0, WM_KEYUP, 0x41, false, false},
      {"right release, not enabled", 1, 0, WM_RBUTTONUP, 0, false, false},
      {"right release, enabled", 1, 1, WM_RBUTTONUP, 0, true, false},
      {"not skippable: left", 0, 0, WM_LBUTTONUP, 0, false, false},
      {"not skippable: Enter", 0, 0, WM_KEYUP, VK_RETURN, false, false},
      {"not skippable: right", 0, 1, WM_RBUTTONUP, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    Kinds kinds(h);
    kinds.cross.Start(kinds.screen.get(), kinds.before.get(), kinds.after.get(), 1000);
    kinds.cross2.Start(kinds.screen.get(), kinds.after.get(), 1000);
    EXPECT_EQ(kinds.cross.rightSkipEnabled, 0);
    for (CTransition* t : {static_cast<CTransition*>(&kinds.cross), static_cast<CTransition*>(&kinds.cross2)}) {
      t->SetSkippable(c.skippable);
      t->rightSkipEnabled = c.rightEnabled;
    }
    h.Send(c.message, c.wParam);
    EXPECT_EQ(kinds.cross.skipRequested, c.crossSkips ? 1 : 0);
    EXPECT_EQ(kinds.cross.rightSkipped, c.crossSkips && c.message == WM_RBUTTONUP ? 1 : 0);
    EXPECT_EQ(kinds.cross2.skipRequested, c.cross2Skips ? 1 : 0);
    h.FrameAt(300);
    EXPECT_EQ(kinds.cross.IsRunning(), !c.crossSkips);
  }
}

TEST(TransitionSkip, IdleTransitionsIgnoreClicks) {
  Harness h;
  Kinds kinds(h);
  kinds.cross.SetSkippable(1);
  h.receivers.AddReceiver(&kinds.cross, 0);
  h.Send(WM_LBUTTONUP);
  EXPECT_EQ(kinds.cross.skipRequested, 0);
  // A restart clears what a previous run left behind.
  kinds.cross.skipRequested = 1;
  kinds.cross.rightSkipped = 1;
  kinds.cross.rightSkipEnabled = 1;
  kinds.cross.Start(kinds.screen.get(), kinds.before.get(), kinds.after.get(), 1000);
  EXPECT_EQ(kinds.cross.skipRequested, 0);
  EXPECT_EQ(kinds.cross.rightSkipped, 0);
  EXPECT_EQ(kinds.cross.rightSkipEnabled, 0);
}
