#include <gtest/gtest.h>

#include "effects/effect_tables.h"
#include "effects/transitions/screen_effects.h"
#include "effects/transitions/transition_set.h"
#include "harness.h"

using namespace trans_test;

namespace {

constexpr int kW = 40, kH = 24;

struct EffectFixture {
  EffectFixture() : screen(MakeSolid(kFormat8888, kW, kH, {0, 0, 0})), source(MakeCoded(kW, kH)) {
    tables.BuildComputed(kW, kH);
    set = std::make_unique<CTransitionSet>(h.env, &tables, kW, kH);
  }
  SceneTransitionRequest Request(const char* kind, std::vector<std::string> args) {
    SceneTransitionRequest r;
    r.kind = kind;
    r.args = std::move(args);
    r.screen = screen.get();
    r.newPicture = source.get();
    return r;
  }
  bool ShowsSource() {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (!(Fields(*screen, x, y) == Coded(x, y))) return false;
    return true;
  }

  Harness h;
  CEffectTables tables;
  std::unique_ptr<CDirectDrawSurface> screen, source;
  std::unique_ptr<CTransitionSet> set;
};

}  // namespace

TEST(ShakeEffect, SeventeenStepsOfAtLeast45MsEndingUnshifted) {
  EffectFixture f;
  Waiter w;
  ASSERT_EQ(f.set->StartEffect(f.Request("Shake", {"X", "1"}), w.link), SceneTransitionResult::kStarted);
  CShakeEffect& shake = f.set->Shake();
  int lastStep = 0;
  uint32_t stepStart = 0, ms = 0;
  int stepsSeen = 1;
  f.h.FrameAt(0);
  // Step 0 moves the picture 20 pixels right with a black strip at the left.
  EXPECT_EQ(shake.OffsetX(), 20);
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, 20, kH, {0, 0, 0}));
  EXPECT_EQ(Fields(*f.screen, 25, 3), Coded(5, 3));
  while (shake.IsRunning() && ms < 5000) {
    ms += 33;
    f.h.FrameAt(ms);
    EXPECT_EQ(shake.OffsetY(), 0);
    EXPECT_EQ(std::abs(shake.OffsetX()), CShakeEffect::Amplitude(lastStep));
    if (lastStep > 0 && lastStep < 16) {
      EXPECT_EQ(shake.OffsetX() < 0, lastStep % 2 == 1);
    }
    if (shake.Step() != lastStep) {
      EXPECT_GE(ms - stepStart, 45u) << "step " << lastStep;
      EXPECT_EQ(shake.Step(), lastStep + 1);
      lastStep = shake.Step();
      stepStart = ms;
      ++stepsSeen;
    }
  }
  EXPECT_FALSE(shake.IsRunning());
  EXPECT_EQ(stepsSeen, 17);
  EXPECT_GE(ms - stepStart, 45u);
  EXPECT_TRUE(f.ShowsSource());
  EXPECT_FALSE(w.StillWaiting());
}

TEST(ShakeEffect, BothAxesAndRepeats) {
  EffectFixture f;
  Waiter w;
  f.set->StartEffect(f.Request("Shake", {"both", "2"}), w.link);
  CShakeEffect& shake = f.set->Shake();
  EXPECT_EQ(shake.RepeatsLeft(), 2);
  f.h.FrameAt(0);
  EXPECT_EQ(shake.OffsetY(), 20);
  EXPECT_EQ(std::abs(shake.OffsetX()), 20);
  uint32_t ms = 0;
  while (shake.IsRunning() && ms < 10000) f.h.FrameAt(ms += 33);
  // Two cycles of 17 steps of two frames each.
  EXPECT_GE(ms, 2u * 17 * 45);
  EXPECT_LE(ms, 2u * 17 * 66 + 66);
  EXPECT_TRUE(f.ShowsSource());
}

TEST(RotateEffect, OneStepPerMillisecondEndingUnturned) {
  for (const char* way : {"Other", "WatchR"}) {
    SCOPED_TRACE(way);
    EffectFixture f;
    Waiter w;
    ASSERT_EQ(f.set->StartEffect(f.Request("Rotate", {way, "1024"}), w.link),
              SceneTransitionResult::kStarted);
    CRotateEffect& rotate = f.set->Rotate();
    EXPECT_EQ(rotate.stepTime, 1);
    EXPECT_EQ(rotate.stepIncrement, 1);
    f.h.FrameAt(256);
    EXPECT_EQ(rotate.CurrentAngle(), std::string(way) == "WatchR" ? 768 : 256);
    EXPECT_FALSE(f.ShowsSource());
    f.h.FrameAt(1022);
    EXPECT_TRUE(rotate.IsRunning());
    f.h.FrameAt(1023);
    EXPECT_FALSE(rotate.IsRunning());
    EXPECT_TRUE(f.ShowsSource());
  }
}

TEST(ScreenEffects, StartsThatDescribeNothingDoNotHoldTheScript) {
  struct Case {
    const char* kind;
    std::vector<std::string> args;
  } cases[] = {{"Blur", {"OFF", "1024", "1024", "128", "500"}}, {"Spin", {"1", "2"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EffectFixture f;
    Waiter w;
    EXPECT_EQ(f.set->StartEffect(f.Request(c.kind, c.args), w.link), SceneTransitionResult::kShownAtOnce);
    EXPECT_FALSE(w.StillWaiting());
    EXPECT_FALSE(f.set->AnyRunning());
  }
}

TEST(ScreenEffects, ClickEndsEachEffect) {
  struct Case {
    const char* kind;
    std::vector<std::string> args;
    bool endsOnSource;  // Rotate shows the unturned picture; the others keep their frame
  } cases[] = {
      {"Water", {"200", "5000"}, false},
      {"Rotate", {"", "5000"}, true},
      {"Shake", {"Y", "3"}, false},
      {"Blur", {"ON", "1024", "3072", "128", "5000"}, false},
      {"Blur2", {"x", "128", "1000"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EffectFixture f;
    Waiter w;
    ASSERT_EQ(f.set->StartEffect(f.Request(c.kind, c.args), w.link), SceneTransitionResult::kStarted);
    CTransition* t = f.set->FindEffect(FindEffectKind(c.kind));
    ASSERT_NE(t, nullptr);
    f.h.FrameAt(600);
    ASSERT_TRUE(t->IsRunning());
    ASSERT_FALSE(f.ShowsSource());
    std::vector<Rgb> frame;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) frame.push_back(Fields(*f.screen, x, y));
    f.h.Send(WM_LBUTTONUP);
    f.h.FrameAt(633);
    EXPECT_FALSE(t->IsRunning());
    EXPECT_FALSE(w.StillWaiting());
    if (c.endsOnSource) {
      EXPECT_TRUE(f.ShowsSource());
    } else {
      size_t i = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(Fields(*f.screen, x, y), frame[i++]) << x << "," << y;
    }
  }
}

TEST(Blur2Effect, SmearsSidewaysByATenth) {
  EffectFixture f;
  Waiter w;
  ASSERT_EQ(f.set->StartEffect(f.Request("Blur2", {"x", "64", "100"}), w.link),
            SceneTransitionResult::kStarted);
  CBlur2Effect& blur2 = f.set->Blur2();
  EXPECT_EQ(blur2.stepTime, 25);  // 1000 ms over 40 columns
  f.h.FrameAt(10);
  EXPECT_TRUE(f.ShowsSource());
  f.h.FrameAt(25);  // e = 1, phase 0: r = P1, s = P0, p = P2, all still the source
  EXPECT_EQ(blur2.Reach(), 1);
  auto mix = [](int a, int c) { return (a * (256 - 64) + c * 64) >> 8; };
  for (int x = 1; x < kW; ++x) {
    // r(x − 1) = mix(src(x − 1), src(x)); p(x) = mix(r(x), src(x − 1)) for x ≥ 1.
    const int y = 5;
    const Rgb sx = Coded(x, y), sl = Coded(x - 1, y);
    Rgb r = x < kW - 1 ? Rgb{mix(sx.r, Coded(x + 1, y).r), mix(sx.g, Coded(x + 1, y).g), mix(sx.b, Coded(x + 1, y).b)} : sx;
    const Rgb want{mix(r.r, sl.r), mix(r.g, sl.g), mix(r.b, sl.b)};
    ASSERT_EQ(Fields(*f.screen, x, y), want) << x;
  }
  EXPECT_EQ(Fields(*f.screen, 0, 5), Coded(0, 5));
  f.h.FrameAt(99);
  EXPECT_TRUE(blur2.IsRunning());
  f.h.FrameAt(100);  // e = 4 = 40 / 10
  EXPECT_FALSE(blur2.IsRunning());
}

TEST(BlurEffect, RunsFromStartToEndScale) {
  EffectFixture f;
  Waiter w;
  ASSERT_EQ(f.set->StartEffect(f.Request("Blur", {"OFF", "2048", "1024", "100", "1024"}), w.link),
            SceneTransitionResult::kStarted);
  CBlurEffect& blur = f.set->Blur();
  f.h.FrameAt(0);
  EXPECT_TRUE(f.ShowsSource());
  f.h.FrameAt(512);
  EXPECT_EQ(blur.CurrentScale(), 1536.0f);
  EXPECT_FALSE(f.ShowsSource());
  f.h.FrameAt(1023);
  EXPECT_TRUE(blur.IsRunning());
  f.h.FrameAt(1024);
  EXPECT_FALSE(blur.IsRunning());
}

TEST(BlurEffect, DibHelpers) {
  CDIB a, c, out;
  a.Create(4, 2, 1, 24);
  c.Create(4, 2, 1, 24);
  out.Create(4, 2, 1, 24);
  for (int i = 0; i < 12; ++i) {
    a.Pixel(0, 0)[i] = static_cast<uint8_t>(20 * i);
    c.Pixel(0, 0)[i] = static_cast<uint8_t>(250 - 10 * i);
  }
  MixDib(out, 0, 0, a, 0, 0, c, 0, 0, 4, 1, 64);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(out.Pixel(0, 0)[i], (20 * i * 192 + (250 - 10 * i) * 64) >> 8);
  CDIB turned;
  turned.Create(4, 2, 1, 24);
  RotateDib(turned, a, 0, 1024.0f);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(turned.Pixel(0, 0)[i], a.Pixel(0, 0)[i]);
}
